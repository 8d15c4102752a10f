// DVMM2 packets as the rule lays them out.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "firmware_fixture.h"

struct RECORD {
  std::uint32_t address;
  std::uint32_t start;
  std::uint32_t length;
};

// A packet from the rule: the marker, the size, and each record's address, length and data.
inline BYTES packet(const BYTES& data, std::initializer_list<RECORD> records) {
  BYTES body;
  for (const auto [address, start, length] : records) {
    body = body + words({address, length}) + slice(data, start, length);
  }
  return words({1, static_cast<std::uint32_t>(8 + body.size())}) + body;
}
