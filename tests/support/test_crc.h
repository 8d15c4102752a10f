// The CRC that closes frames and static blocks, computed one bit at a time by its rule, to check the fast one against.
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
