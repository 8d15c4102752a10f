// Conflicts: writes that were refused because the bit already held the opposite value.
#pragma once

#include <cstdint>
#include <vector>

#include "asmmdb_values.h"

// Each layer that a conflict passes through fills in what it knows. The rest stays 0 or -1.
struct ASMM_CONFLICT {
  enum KIND : std::uint8_t { BIT_VALUE_CONFLICT = 1 };

  static constexpr auto NO_VALUE = static_cast<IASMMDB::BIT_VALUE>(-1);

  KIND m_kind = BIT_VALUE_CONFLICT;
  ASMMDB_SYMBOL m_sector_uid;
  ASMMDB_SYMBOL m_block_uid;
  std::int32_t m_pblock_index = -1;     // among the sector type's placed blocks
  std::int32_t m_block_index = -1;      // among the factory's block types
  std::int32_t m_attribute_index = -1;  // this and the next four: within the block type
  std::int32_t m_value_index = -1;      // the setting of an enumeration
  std::int32_t m_attribute_bit = -1;    // the position in a bit vector
  std::int32_t m_bit_index = -1;
  std::int32_t m_abit_index = -1;
  std::int32_t m_nspace = -1;
  std::int32_t m_offset = -1;  // within the sector's section
  std::int32_t m_a0 = -1;      // the abit's position within its block
  std::int32_t m_a1 = -1;
  IASMMDB::BIT_VALUE m_existing_value = NO_VALUE;
  IASMMDB::BIT_VALUE m_new_value = NO_VALUE;

  friend bool operator==(const ASMM_CONFLICT&, const ASMM_CONFLICT&) = default;
};

// In the order in which they happened.
using ASMM_CONFLICTS = std::vector<ASMM_CONFLICT>;
