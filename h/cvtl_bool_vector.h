#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Bits packed into 64-bit words. A position past the end throws std::out_of_range. An empty one allocates nothing.
class CVTL_BOOL_VECTOR {
 public:
  static constexpr std::size_t WORD_BITS = 64;

  CVTL_BOOL_VECTOR() = default;
  explicit CVTL_BOOL_VECTOR(std::size_t size, bool value = false) { resize(size, value); }

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  // Keeps the bits that remain; new ones get `value`.
  void resize(std::size_t size, bool value = false);

  bool get(std::size_t position) const {
    check(position);
    return ((m_words[position / WORD_BITS] >> (position % WORD_BITS)) & 1) != 0;
  }
  bool operator[](std::size_t position) const { return get(position); }

  void set(std::size_t position, bool value = true) {
    check(position);
    const std::uint64_t mask = std::uint64_t{1} << (position % WORD_BITS);
    std::uint64_t& word = m_words[position / WORD_BITS];
    word = value ? word | mask : word & ~mask;
  }

  // Bit i is bit i mod 64 of word i / 64. The bits past the end are 0.
  std::span<const std::uint64_t> words() const { return m_words; }

  bool operator==(const CVTL_BOOL_VECTOR&) const = default;

  [[noreturn]] static void throw_out_of_range();

 private:
  void check(std::size_t position) const {
    if (position >= m_size) [[unlikely]] {
      throw_out_of_range();
    }
  }

  std::size_t m_size = 0;
  std::vector<std::uint64_t> m_words;
};

CORVANE_PLATFORM_END
