// Up to 64 bits at a time, at any bit of a buffer. None of these touches a byte that holds no bit of its range.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "cvtl_bits.h"

inline constexpr std::size_t FBGEN_WORD_BITS = 64;

// The 64 bits from `bit` on.
inline std::uint64_t fbgen_read_word(const std::uint8_t* data, std::size_t bit) {
  const std::uint8_t* at = data + bit / 8;
  const std::size_t shift = bit % 8;
  // Where the two loads overlap they agree.
  return cvtl_load<std::uint64_t>(at) >> shift | cvtl_load<std::uint64_t>(at + (shift != 0)) << ((8 - shift) % 8);
}

// `count` is 1 to 64. The bits above it are 0.
inline std::uint64_t fbgen_read_bits(const std::uint8_t* data, std::size_t bit, std::size_t count) {
  if (count == FBGEN_WORD_BITS) {
    return fbgen_read_word(data, bit);
  }
  const std::uint8_t* at = data + bit / 8;
  std::uint64_t value = *at >> (bit % 8);
  for (std::size_t have = 8 - bit % 8; have < count; have += 8) {
    value |= std::uint64_t{*++at} << have;
  }
  return value & cvtl_low_mask(count);
}

// Replaces `count` bits, 1 to 64, with the lowest of `value`.
inline void fbgen_write_bits(std::uint8_t* data, std::size_t bit, std::size_t count, std::uint64_t value) {
  std::uint8_t* at = data + bit / 8;
  const std::size_t shift = bit % 8;
  if (count == FBGEN_WORD_BITS && shift == 0) {
    cvtl_store<std::uint64_t>(at, value);
    return;
  }
  const std::uint64_t mask = cvtl_low_mask(count);
  const auto merge = [](std::uint8_t& byte, std::uint64_t bits, std::uint64_t where) {
    byte = static_cast<std::uint8_t>((byte & ~where) | (bits & where));
  };
  merge(*at, value << shift, mask << shift);
  for (std::size_t done = 8 - shift; done < count; done += 8) {
    merge(*++at, value >> done, mask >> done);
  }
}

// The lowest `count` bits, 1 to 64, in the opposite order.
constexpr std::uint64_t fbgen_reverse_bits(std::uint64_t value, std::size_t count) {
  value = (value & 0x5555555555555555) << 1 | (value >> 1 & 0x5555555555555555);
  value = (value & 0x3333333333333333) << 2 | (value >> 2 & 0x3333333333333333);
  value = (value & 0x0F0F0F0F0F0F0F0F) << 4 | (value >> 4 & 0x0F0F0F0F0F0F0F0F);
  return __builtin_bswap64(value) >> (FBGEN_WORD_BITS - count);
}

// Whether a bit of the range is set.
inline bool fbgen_any_bit(const std::uint8_t* data, std::size_t bit, std::size_t count) {
  for (std::size_t done = 0; done < count; done += FBGEN_WORD_BITS) {
    const std::size_t left = count - done;
    if (fbgen_read_bits(data, bit + done, left < FBGEN_WORD_BITS ? left : FBGEN_WORD_BITS) != 0) {
      return true;
    }
  }
  return false;
}

// Calls `visit` for each set bit of a range, in order, with its position counted from the start of the range.
template <typename VISIT>
void fbgen_for_each_set_bit(const std::uint8_t* data, std::size_t bit, std::size_t count, VISIT visit) {
  for (std::size_t done = 0; done < count; done += FBGEN_WORD_BITS) {
    const std::size_t left = count - done;
    std::uint64_t word = fbgen_read_bits(data, bit + done, left < FBGEN_WORD_BITS ? left : FBGEN_WORD_BITS);
    for (; word != 0; word &= word - 1) {
      visit(done + static_cast<std::size_t>(std::countr_zero(word)));
    }
  }
}
