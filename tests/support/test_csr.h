// The CSR image of a sector's chains laid out bit by bit by its rule, to check the frame manager's and the host's
// against: a header of 8 words (the image's size, 0x20, 0, the record count, zeros), then for each chain a record of
// 4 words (its size, its index, zeros) and a slot, in which chain word w lies 4 bytes before the slot's end, less 4w.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvtl_bits.h"
#include "test_support.h"

// A chain of `bits` bits of `data` from byte `byte` on, right-aligned in a slot of `slot_bytes` with its words last
// first.
inline std::vector<std::uint8_t> test_csr_slot(const std::vector<std::uint8_t>& data, std::size_t byte,
                                               std::uint32_t bits, std::size_t slot_bytes) {
  std::vector<std::uint8_t> slot(slot_bytes);
  for (std::uint32_t bit = 0; bit < bits; ++bit) {
    const std::size_t word = bit / 32;
    cvtl_set_bit(slot.data(), 8 * (slot_bytes - 4 - 4 * word) + bit % 32, cvtl_get_bit(data.data() + byte, bit));
  }
  return slot;
}

inline std::vector<std::uint8_t> test_csr_record(std::uint32_t index, const std::vector<std::uint8_t>& slot) {
  std::vector<std::uint8_t> record = little_endian_words({static_cast<std::uint32_t>(slot.size() + 16), index, 0, 0});
  record.insert(record.end(), slot.begin(), slot.end());
  return record;
}

inline std::vector<std::uint8_t> test_csr_header(std::uint32_t bytes, std::uint32_t records) {
  return little_endian_words({bytes, 0x20, 0, records, 0, 0, 0, 0});
}

// What chains of these lengths take of a section, each from a whole byte on.
inline std::size_t test_csr_chain_bytes(const std::vector<std::uint32_t>& chains) {
  std::size_t bytes = 0;
  for (const std::uint32_t bits : chains) {
    bytes += (bits + 7) / 8;
  }
  return bytes;
}

// The image of chains of these lengths that lie one after another in `data`, each from a whole byte on, in slots as
// wide as the widest chain's whole words.
inline std::vector<std::uint8_t> test_csr_image(const std::vector<std::uint8_t>& data,
                                                const std::vector<std::uint32_t>& chains) {
  const std::size_t slot_bytes = chains.empty() ? 0 : (*std::ranges::max_element(chains) + 31) / 32 * 4;
  std::vector<std::uint8_t> image = test_csr_header(static_cast<std::uint32_t>((slot_bytes + 16) * chains.size() + 32),
                                                    static_cast<std::uint32_t>(chains.size()));
  std::size_t from = 0;
  for (std::uint32_t chain = 0; chain < chains.size(); ++chain) {
    const std::vector<std::uint8_t> record =
        test_csr_record(chain, test_csr_slot(data, from, chains[chain], slot_bytes));
    image.insert(image.end(), record.begin(), record.end());
    from += (chains[chain] + 7) / 8;
  }
  return image;
}
