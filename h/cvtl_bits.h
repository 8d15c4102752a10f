// Bits and little-endian values in byte buffers. Bit i is bit i mod 8 of byte i / 8. Nothing here checks a range.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

static_assert(std::endian::native == std::endian::little, "Words are read from byte buffers as they lie in memory");

// How many units of `unit` hold `count`.
template <std::integral T>
constexpr T cvtl_ceil_div(T count, std::type_identity_t<T> unit) {
  return static_cast<T>(count / unit + (count % unit > 0 ? 1 : 0));
}

template <std::integral T>
constexpr T cvtl_round_up(T count, std::type_identity_t<T> unit) {
  return static_cast<T>(cvtl_ceil_div(count, unit) * unit);
}

template <std::integral T>
constexpr T cvtl_bytes_for_bits(T bits) {
  return cvtl_ceil_div(bits, 8);
}

// The lowest `count` bits, for a count from 0 to 64.
constexpr std::uint64_t cvtl_low_mask(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

constexpr bool cvtl_get_bit(const std::uint8_t* bytes, std::size_t bit) {
  return ((bytes[bit / 8] >> (bit % 8)) & 1) != 0;
}

constexpr void cvtl_set_bit(std::uint8_t* bytes, std::size_t bit, bool value = true) {
  const unsigned mask = 1U << (bit % 8);
  bytes[bit / 8] = static_cast<std::uint8_t>((bytes[bit / 8] & ~mask) | (value ? mask : 0));
}

// At any alignment.
template <std::integral T>
T cvtl_load(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <std::integral T>
void cvtl_store(void* bytes, std::type_identity_t<T> value) {
  std::memcpy(bytes, &value, sizeof value);
}

CORVANE_PLATFORM_END
