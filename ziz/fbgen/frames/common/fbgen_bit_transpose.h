// A bit matrix turned on its side, 64 by 64 bits at a time, for frames whose bits lie a whole row apart in the image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Bit b of word i goes to bit i of word b.
void fbgen_transpose_64(std::uint64_t (&words)[64]);

// Up to 64 bits from bit `at` on, the first in bit 0, of a buffer of `total` bits; those past it read as 0.
std::uint64_t fbgen_load_bits(const std::uint8_t* data, std::uint64_t total, std::uint64_t at, std::uint64_t count);

// The matrix of `rows` rows of `cols` bits at `data` (bit c of row r is bit r * cols + c), transposed: row c of the
// result holds bit r of its column in bit r, in words of 64 bits, row after row.
class FBGEN_BIT_TRANSPOSE {
 public:
  FBGEN_BIT_TRANSPOSE(const std::uint8_t* data, std::uint64_t rows, std::uint64_t cols);

  std::span<const std::uint64_t> row(std::uint64_t col) const {
    return {m_words.data() + col * m_row_words, m_row_words};
  }

 private:
  std::uint64_t m_row_words;
  std::vector<std::uint64_t> m_words;
};
