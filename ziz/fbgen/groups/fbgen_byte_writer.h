#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "cvtl_bits.h"

// Builds a run of little-endian records from front to back. It grows as needed, so no size must be known beforehand.
class FBGEN_BYTE_WRITER {
 public:
  std::size_t size() const { return m_bytes.size(); }
  void reserve(std::size_t size) { m_bytes.reserve(size); }
  // Gives up the bytes.
  std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  // Appends zeroed bytes for the caller to fill. They stay where they are until the next write.
  std::span<std::uint8_t> zeros(std::size_t count) {
    m_bytes.resize(size() + count);
    return std::span(m_bytes).last(count);
  }
  // Takes back the last bytes.
  void drop(std::size_t count) { m_bytes.resize(size() - count); }

  void bytes(std::span<const std::uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }

  template <typename RECORD>
  requires std::has_unique_object_representations_v<RECORD>
  void record(const RECORD& record) { std::memcpy(zeros(sizeof record).data(), &record, sizeof record); }

  void words(std::initializer_list<std::uint32_t> words) {
    for (const std::uint32_t word : words) {
      record(word);
    }
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};
