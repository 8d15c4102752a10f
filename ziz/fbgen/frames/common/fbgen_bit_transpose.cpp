/*
 * Transposes a packed bit matrix in blocks of 64 by 64 bits. The constructor loads each block with
 * fbgen_load_bits, turns it with fbgen_transpose_64 and stores its words by column, so that row
 * can later hand out a column as a contiguous span.
 */
#include "frames/common/fbgen_bit_transpose.h"

#include <algorithm>

#include "cvtl_bits.h"

std::uint64_t fbgen_load_bits(const std::uint8_t* data, std::uint64_t total, std::uint64_t at, std::uint64_t count) {
  count = at >= total ? 0 : std::min(count, total - at);
  if (count == 0) {
    return 0;
  }
  const std::uint64_t first = at / 8;
  const std::uint64_t last = cvtl_bytes_for_bits(at + count);  // one past the last byte needed
  // 64 bits that start at bit 7 of a byte touch 9 bytes, more than a 64-bit word holds.
  unsigned __int128 window = 0;
  for (std::uint64_t byte = first; byte < last; ++byte) {
    window |= static_cast<unsigned __int128>(data[byte]) << (8 * (byte - first));
  }
  return static_cast<std::uint64_t>(window >> (at % 8)) & cvtl_low_mask(count);
}

void fbgen_transpose_64(std::uint64_t (&words)[64]) {
  std::uint64_t mask = 0x00000000FFFFFFFFULL;
  for (unsigned j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    // Skips the indexes that have bit j set: for j = 32, k goes from 31 straight to 64.
    for (unsigned k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((words[k] >> j) ^ words[k | j]) & mask;
      words[k] ^= t << j;
      words[k | j] ^= t;
    }
  }
}

FBGEN_BIT_TRANSPOSE::FBGEN_BIT_TRANSPOSE(const std::uint8_t* data, std::uint64_t rows, std::uint64_t cols)
    : m_row_words(cvtl_ceil_div(rows, std::uint64_t{64})), m_words(m_row_words * cols) {
  const std::uint64_t total = rows * cols;
  std::uint64_t block[64];
  for (std::uint64_t r0 = 0; r0 < rows; r0 += 64) {
    const std::uint64_t height = std::min<std::uint64_t>(64, rows - r0);
    for (std::uint64_t c0 = 0; c0 < cols; c0 += 64) {
      const std::uint64_t width = std::min<std::uint64_t>(64, cols - c0);
      for (std::uint64_t i = 0; i < 64; ++i) {
        // Rows past the end become zero, so the unused high bits of each column's last word are 0.
        block[i] = i < height ? fbgen_load_bits(data, total, (r0 + i) * cols + c0, width) : 0;
      }
      fbgen_transpose_64(block);
      for (std::uint64_t k = 0; k < width; ++k) {
        m_words[(c0 + k) * m_row_words + r0 / 64] = block[k];
      }
    }
  }
}
