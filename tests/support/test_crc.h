// The CRCs that close frames and static blocks and that check a SOF's sections, computed one bit at a time by their
// rules, to check the fast ones against.
#pragma once

#include <cstdint>
#include <vector>

// The reflected CRC-16 with the polynomial 0xA001, started at 0xFFFF, of whole bytes.
inline std::uint16_t test_crc16_of(const std::vector<std::uint8_t>& bytes) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>(((crc ^ byte >> bit) & 1) != 0 ? crc >> 1 ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

// The reflected CRC-32 with the polynomial 0xEDB88320, started at and finished with 0xFFFFFFFF, of whole bytes.
inline std::uint32_t test_crc32_of(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      crc = ((crc ^ byte >> bit) & 1) != 0 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
  }
  return ~crc;
}
