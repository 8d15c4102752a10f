// Command templates. An item of a thread's stream names a slot by its channel; the template of that slot says which
// packet of the configuration network the engine makes of it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "groups/fbgen_block_group_headers.h"
#include "groups/fbgen_block_group_state.h"

struct FBGEN_TEMPLATE {
  // The command word: bits 0 to 4 the slot, bit 8 the bus, bits 12 to 15 the operation, bits 16 to 19 the form, and
  // bits 24 to 31 a count of frames.
  static constexpr std::uint32_t SLOT_MASK = 0x1F;
  static constexpr std::uint32_t SECOND_BUS = 0x100;

  std::uint32_t command = 0;
  std::uint32_t cnoc = 0;
  std::uint64_t cnt = 0;
  std::uint64_t tail = 0;  // an ERAM header, or in its upper word the parameter of the operation

  void set_parameter(std::uint32_t parameter) { tail = std::uint64_t{parameter} << 32; }
  std::uint32_t key() const { return command & (SECOND_BUS | SLOT_MASK); }
};

struct FBGEN_THREAD_TEMPLATES {
  std::vector<FBGEN_TEMPLATE> m_templates;
  // A template counts for the bus of the block that it was written for, even if its own bus bit is clear.
  std::array<std::uint32_t, 2> m_counts{};

  std::uint32_t get_num_templates(bool second_bus) const { return m_counts[second_bus ? 1 : 0]; }
};

// The templates of a complete thread, in the descriptor's order.
FBGEN_THREAD_TEMPLATES fill_templates(const FBGEN_GROUP_STATE& group, std::uint32_t thread_index,
                                      FBGEN_GROUP_HEADERS& headers);
