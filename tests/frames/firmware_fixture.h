// Firmware files written by the tests, and the words of frames.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fmt/format.h"
#include "frames_fixture.h"

// A khex record, with a checksum that makes its bytes add up to 0.
inline std::string khex_record(std::uint32_t type, std::uint32_t address, const BYTES& data) {
  std::string line = fmt::format(":{:02X}{:04X}{:02X}", data.size(), address & 0xFFFF, type);
  std::uint32_t sum = data.size() + (address >> 8 & 0xFF) + (address & 0xFF) + type;
  for (const std::uint8_t byte : data) {
    line += fmt::format("{:02X}", byte);
    sum += byte;
  }
  return line + fmt::format("{:02X}\n", (0x100 - sum % 0x100) % 0x100);
}

// A khex file of pieces in the given order: records of at most 16 bytes, an extended linear address record whenever the
// upper half of the address changes, and an end record.
inline std::string khex_file(const std::vector<std::pair<std::uint32_t, BYTES>>& pieces) {
  std::string text;
  std::uint32_t upper = 0;
  for (const auto& [address, bytes] : pieces) {
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
      const auto byte_address = static_cast<std::uint32_t>(address + at);
      if (byte_address >> 16 != upper) {
        upper = byte_address >> 16;
        text += khex_record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
      }
      const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, bytes.size()));
      text += khex_record(0, byte_address, BYTES(bytes.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
  }
  return text + khex_record(1, 0, {});
}

inline BYTES operator+(BYTES a, const BYTES& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline BYTES slice(const BYTES& bytes, std::size_t from, std::size_t count) {
  BYTES part(count);
  for (std::size_t i = 0; i < count && from + i < bytes.size(); ++i) {
    part[i] = bytes[from + i];
  }
  return part;
}
