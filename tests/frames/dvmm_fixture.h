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
    body = body + little_endian_words({address, length}) + slice(data, start, length);
  }
  return little_endian_words({1, static_cast<std::uint32_t>(8 + body.size())}) + body;
}

inline std::uint32_t word_at(const BYTES& bytes, std::size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
         static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

// The records of a packet that starts at `from`, whose data must be the data at their addresses. Records that
// continue one another are joined.
inline void add_records(const BYTES& frame, std::size_t from, const BYTES& data, std::vector<RECORD>& records) {
  EXPECT_EQ(word_at(frame, from), 1U);
  EXPECT_EQ(word_at(frame, from + 4), frame.size() - from);
  for (std::size_t at = from + 8; at < frame.size();) {
    const std::uint32_t address = word_at(frame, at);
    const std::uint32_t length = word_at(frame, at + 4);
    EXPECT_EQ(slice(frame, at + 8, length), slice(data, address, length)) << address;
    if (!records.empty() && records.back().address + records.back().length == address) {
      records.back().length += length;
    } else {
      records.push_back({address, address, length});
    }
    at += 8 + length;
  }
}

inline bool operator==(const RECORD& a, const RECORD& b) {
  return a.address == b.address && a.start == b.start && a.length == b.length;
}
