/*
 * Checks a bit-matrix transpose against direct reads of the row-major input, for row counts below,
 * at and above 64.
 */
#include "frames/common/fbgen_bit_transpose.h"
#include "frames_fixture.h"

namespace {

TEST(BitTranspose, MatchesTheBitByBitReadingAtEveryShape) {
  const std::pair<std::uint64_t, std::uint64_t> shapes[] = {{1, 1}, {3, 20}, {64, 64}, {70, 130}, {129, 7}, {5, 200}};
  for (const auto& [rows, cols] : shapes) {
    const BYTES data = random_bits(rows * cols, 0.5, static_cast<std::uint32_t>(rows * 1000 + cols));
    const FBGEN_BIT_TRANSPOSE transposed(data.data(), rows, cols);
    for (std::uint64_t c = 0; c < cols; ++c) {
      const auto row = transposed.row(c);
      ASSERT_EQ(row.size(), (rows + 63) / 64);
      // Runs to the end of the last word, whose spare bits must be zero: with 70 rows, bits 70 to
      // 127.
      for (std::uint64_t r = 0; r < row.size() * 64; ++r) {
        const bool expected = r < rows && cvtl_get_bit(data.data(), r * cols + c);
        ASSERT_EQ((row[r / 64] >> (r % 64) & 1) != 0, expected) << rows << 'x' << cols << " at " << r << ',' << c;
      }
    }
  }
}

}  // namespace
