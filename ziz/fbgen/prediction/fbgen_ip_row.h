#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cvtl_bits.h"

// The bytes of one IP instance, or of a library or a mask of the same shape, gathered frame after frame into one run.
// An IP is a few bytes wide, but in this form it is compared and predicted eight bytes at a time.
//
// In front of the run there is room for the frames that row history looks back to, and behind it zeros up to a whole
// word. All operands of an operation must have been made with the same sizes.
class FBGEN_IP_ROW {
 public:
  FBGEN_IP_ROW(std::uint32_t width, std::uint32_t height, std::uint32_t history_distance)
      : m_width(width),
        m_height(height),
        m_history(std::size_t{history_distance} * width),
        m_size(cvtl_round_up(std::size_t{width} * height, WORD)),
        m_bytes(m_history + m_size) {}

  // From and to the bytes at `start` of a row's frames.
  void gather(std::uint8_t* const* frames, std::uint32_t start) {
    for (std::uint32_t frame = 0; frame < m_height; ++frame) {
      copy(frames[frame] + start, line(frame), m_width);
    }
  }
  void scatter(std::uint8_t* const* frames, std::uint32_t start) const {
    for (std::uint32_t frame = 0; frame < m_height; ++frame) {
      copy(line(frame), frames[frame] + start, m_width);
    }
  }
  // The frame before the first, for a history distance of 1.
  void gather_history(const std::uint8_t* frame, std::uint32_t start) { copy(frame + start, m_bytes.data(), m_width); }

  // From and to a library, in which the frames are `lib_width` apart.
  void read_library(std::span<const std::uint8_t> library, std::size_t lib_width) {
    for (std::uint32_t frame = 0; frame < m_height; ++frame) {
      copy(library.data() + frame * lib_width, line(frame), m_width);
    }
  }
  void write_library(std::span<std::uint8_t> library, std::size_t lib_width) const {
    for (std::uint32_t frame = 0; frame < m_height; ++frame) {
      copy(line(frame), library.data() + frame * lib_width, m_width);
    }
  }

  // The bytes of one frame.
  std::uint8_t* line(std::size_t frame) { return m_bytes.data() + m_history + frame * m_width; }
  const std::uint8_t* line(std::size_t frame) const { return m_bytes.data() + m_history + frame * m_width; }

  // These count the bytes that are not zero: of the instance as it is, of its XOR with a library, and of what row
  // history leaves of it. A mask is 0xFF in the bytes that row history predicts.
  std::uint32_t count() const {
    return count_words([&](std::size_t at) { return word(at); });
  }
  std::uint32_t count_after_library(const FBGEN_IP_ROW& library) const {
    return count_words([&](std::size_t at) { return word(at) ^ library.word(at); });
  }
  std::uint32_t count_after_history(const FBGEN_IP_ROW& mask) const {
    return count_words([&](std::size_t at) { return word(at) ^ (history_word(at) & mask.word(at)); });
  }
  // The same among the bytes of the mask only.
  std::uint32_t count_within(const FBGEN_IP_ROW& mask) const {
    return count_words([&](std::size_t at) { return word(at) & mask.word(at); });
  }
  std::uint32_t count_after_history_within(const FBGEN_IP_ROW& mask) const {
    return count_words([&](std::size_t at) { return (word(at) ^ history_word(at)) & mask.word(at); });
  }

  void apply_library(const FBGEN_IP_ROW& library) {
    for (std::size_t at = 0; at < m_size; at += WORD) {
      set_word(at, word(at) ^ library.word(at));
    }
  }
  // From the back, so that every frame is predicted from data and not from a residue.
  void apply_history(const FBGEN_IP_ROW& mask) {
    for (std::size_t at = m_size; at > 0;) {
      at -= WORD;
      set_word(at, word(at) ^ (history_word(at) & mask.word(at)));
    }
  }

 private:
  static constexpr std::size_t WORD = sizeof(std::uint64_t);

  // Two moves that overlap cover the usual widths, for which a call of memcpy costs several times as much.
  static void copy(const std::uint8_t* from, std::uint8_t* to, std::size_t size) {
    if (size >= 8 && size <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      std::memcpy(to, from, size);
    }
  }

  static std::uint32_t nonzero_bytes(std::uint64_t word) {
    constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
    constexpr std::uint64_t LOW_SEVEN = 0x7F * EACH_BYTE;
    // Adding carries into a byte's top bit when any other is set. Multiplying sums those flags in the top byte.
    const std::uint64_t flags = (((word & LOW_SEVEN) + LOW_SEVEN) | word) >> 7 & EACH_BYTE;
    return static_cast<std::uint32_t>(flags * EACH_BYTE >> 56);
  }

  template <typename WORD_AT>
  std::uint32_t count_words(WORD_AT word_at) const {
    std::uint32_t count = 0;
    for (std::size_t at = 0; at < m_size; at += WORD) {
      count += nonzero_bytes(word_at(at));
    }
    return count;
  }

  std::uint64_t word(std::size_t at) const { return cvtl_load<std::uint64_t>(line(0) + at); }
  std::uint64_t history_word(std::size_t at) const { return cvtl_load<std::uint64_t>(m_bytes.data() + at); }
  void set_word(std::size_t at, std::uint64_t value) { cvtl_store<std::uint64_t>(line(0) + at, value); }

  std::uint32_t m_width;
  std::uint32_t m_height;
  std::size_t m_history;  // bytes in front of the run
  std::size_t m_size;     // of the run and the zeros behind it
  std::vector<std::uint8_t> m_bytes;
};
