// The two sums that programming files take over bytes.
#pragma once

#include <cstdint>
#include <span>

#include <zlib.h>

// The CRC-32 of `bytes`, or of what gave `crc` followed by them.
inline std::uint32_t pof_crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
  // zlib takes a null pointer as a request to start afresh.
  return bytes.empty() ? crc : static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}

inline std::uint64_t pof_signed_sum(std::span<const std::uint8_t> bytes) {
  std::int64_t sum = 0;
  for (const std::uint8_t byte : bytes) {
    sum += static_cast<std::int8_t>(byte);
  }
  return static_cast<std::uint64_t>(sum);
}
