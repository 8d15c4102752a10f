// Walks the set bits of a buffer a word at a time, so that the cost follows the set bits and not all of them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "cvtl_bits.h"

// Calls `visit(bit)` for each set bit among the first `bits` of `bytes`, in ascending order. Reads no byte past them.
template <typename VISIT>
void fbgen_for_each_set_bit(const std::uint8_t* bytes, std::uint64_t bits, VISIT visit) {
  for (std::uint64_t first = 0; first < bits; first += 64) {
    const std::uint64_t count = std::min<std::uint64_t>(64, bits - first);
    std::uint64_t word = 0;
    for (std::uint64_t byte = 0; byte < cvtl_bytes_for_bits(count); ++byte) {
      word |= std::uint64_t{bytes[first / 8 + byte]} << (8 * byte);
    }
    for (word &= cvtl_low_mask(count); word != 0; word &= word - 1) {
      visit(first + static_cast<std::uint64_t>(std::countr_zero(word)));
    }
  }
}
