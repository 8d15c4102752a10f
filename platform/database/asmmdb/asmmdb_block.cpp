/*
 * Answers lookups in a loaded block type: the abit at a position, the bit values of a named
 * setting and, the other way, the setting that a row of bit states shows. A lookup that finds
 * nothing gives null or a null symbol.
 */
#include "asmmdb_block.h"

#include <algorithm>

#include "asmmdb_abits_mask.h"

const ASMMDB_ITYPE_ABIT* ASMMDB_ITYPE_ABITS::find_at(ASMMDB_TYPE_DPOS position) const {
  const auto found = m_index_at.find(position.get_dpos());
  return found == m_index_at.end() ? nullptr : &get(found->second);
}

const std::vector<IASMMDB::BIT_VALUE>* ASMMDB_ITYPE_A2B_ROW::find_setting(ASMMDB_SYMBOL value) const {
  const int index = m_value_type->find_index(value);
  return index < 0 ? nullptr : &m_settings[static_cast<std::size_t>(index)];
}

// The first pass wants every bit to agree; only if no setting does, the second lets bits that are
// not strong differ. An exact match thus wins over a loose one that stands earlier in the list. A
// number of states other than the row's matches nothing.
ASMMDB_SYMBOL ASMMDB_ITYPE_A2B_ROW::match_setting(const std::vector<bool>& states) const {
  for (const bool only_strong_bits_count : {false, true}) {
    const auto agrees = [&](IASMMDB::BIT_VALUE value, bool state) {
      return asmmdb_is_one(value) == state || (only_strong_bits_count && !asmmdb_is_strong(value));
    };
    for (std::size_t index = 0; index < m_settings.size(); ++index) {
      if (std::ranges::equal(m_settings[index], states, agrees)) {
        return m_value_type->get_values()[index];
      }
    }
  }
  return {};
}

std::unique_ptr<ASMMDB_ITYPE_ABITS_DESCRIPTION> ASMMDB_ITYPE_BLOCK::create_abits_description() const {
  return std::make_unique<ASMMDB_ITYPE_ABITS_DESCRIPTION>(*this);
}
