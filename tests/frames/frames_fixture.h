// What the tests of the frame managers share: frames as plain bytes, fields written bit by bit, and the plain readings
// of the rules that serve as oracles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "cvtl_bits.h"
#include "test_generator.h"

using BYTES = std::vector<std::uint8_t>;
using FRAMES = std::vector<BYTES>;

// Every frame of the block, its segments back to back.
inline FRAMES frames_of(const FBGEN_DBLOCK& block) {
  FRAMES frames;
  for (std::uint32_t frame = 0; frame < block.get_number_of_frames(); ++frame) {
    BYTES& bytes = frames.emplace_back(block.get_frame_size(frame));
    block.get_frame_data(frame, bytes.data());
  }
  return frames;
}

// Writes the low `width` bits of `value` from bit `at` on.
inline void put_bits(BYTES& bytes, std::uint64_t at, std::uint32_t width, std::uint64_t value) {
  for (std::uint32_t bit = 0; bit < width; ++bit) {
    cvtl_set_bit(bytes.data(), at + bit, (value >> bit & 1) != 0);
  }
}

// The packet headers of the sample families, as their fields are laid out there: a CNOC word, then two CNT words.
inline constexpr std::uint32_t SAMPLE_PACKET_HEADER_BYTES = 12;

inline void put_packet_headers(BYTES& bytes, std::uint32_t cnoc_length, std::uint32_t cnoc_x, std::uint32_t cnoc_y,
                               std::uint32_t operation, std::uint32_t cnt_length, std::uint32_t areg,
                               std::uint32_t offset) {
  put_bits(bytes, 0, 14, cnoc_length);
  put_bits(bytes, 20, 6, cnoc_x);
  put_bits(bytes, 26, 6, cnoc_y);
  put_bits(bytes, 32, 4, operation);
  put_bits(bytes, 36, 12, cnt_length);
  put_bits(bytes, 48, 4, areg);
  put_bits(bytes, 64, 32, offset);
}

// The frame CRC a bit at a time: reflected, polynomial 0xA001, from 0xFFFF, over the pieces back to back.
inline std::uint16_t slow_crc16(std::initializer_list<BYTES> pieces) {
  std::uint16_t crc = 0xFFFF;
  for (const BYTES& piece : pieces) {
    for (const std::uint8_t byte : piece) {
      for (int bit = 0; bit < 8; ++bit) {
        const bool feedback = ((crc ^ (byte >> bit)) & 1) != 0;
        crc = static_cast<std::uint16_t>(crc >> 1 ^ (feedback ? 0xA001 : 0));
      }
    }
  }
  return crc;
}

inline BYTES joined(std::initializer_list<BYTES> pieces) {
  BYTES bytes;
  for (const BYTES& piece : pieces) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  return bytes;
}

// A trailer of one 32-bit word: the filler, then the CRC of what it covers and of the filler.
inline BYTES trailer_of(std::uint16_t filler, std::initializer_list<BYTES> covered) {
  const BYTES filler_bytes{static_cast<std::uint8_t>(filler), static_cast<std::uint8_t>(filler >> 8)};
  const std::uint16_t crc = slow_crc16({joined(covered), filler_bytes});
  return little_endian_words({filler | std::uint32_t{crc} << 16});
}

// Random bytes in which each bit is set with the given chance.
inline BYTES random_bits(std::size_t bits, double density, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::bernoulli_distribution set(density);
  BYTES bytes(cvtl_bytes_for_bits(bits));
  for (std::size_t n = 0; n < bits; ++n) {
    cvtl_set_bit(bytes.data(), n, set(engine));
  }
  return bytes;
}

// The code that an S4 list gives a pair whose one set bit is `key`: ((value x 4) & 0xC) | (1 << flag) | 1 of the first
// record of the key's entry whose image bit `is_set` finds set; none where there is no such record. A list holds one
// entry a key.
template <class IS_SET>
std::optional<std::uint32_t> s4_listed_code(const S4_BIT_LIST& list, std::uint32_t key, IS_SET is_set) {
  const auto entry = std::ranges::find(list, key, &S4_SII_BIT::m_index);
  if (entry == list.end()) {
    return std::nullopt;
  }
  for (const S4_SI& record : entry->m_records) {
    if (is_set(record)) {
      return ((record.m_value * 4U) & 0xC) | (1U << record.m_flag) | 1U;
    }
  }
  return std::nullopt;
}

inline BYTES segment_of(const FBGEN_FRAME& frame, FBGEN_FRAME_SEGMENT_TYPE type) {
  const auto bytes = frame.segment_bytes(type);
  return {bytes.begin(), bytes.end()};
}
