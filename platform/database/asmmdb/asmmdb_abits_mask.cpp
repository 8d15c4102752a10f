/*
 * Walks the abits that a choice of prefixes selects in a block type and gives the position of each
 * in a placed block. A walk is reset, add_prefix for each prefix wanted, finish, then next until
 * it answers END; bind must have come before next. The selection holds abit indexes of the block
 * type, so it can be used again with another placed block of that type.
 */
#include "asmmdb_abits_mask.h"

#include <algorithm>

#include "asmmdb_module.h"

void ASMMDB_ITYPE_ABITS_MASK::bind(const ASMMDB_ITYPE_PBLOCK& pblock) {
  MSG_ASSERT(ASMMDB_MODULE, &pblock.get_block() == &m_block,
             "The abits mask of %s cannot be bound to a block of type %s", m_block.get_name().str(),
             pblock.get_type().str());
  // The selection and the point reached in it stay as they are; only finish and reset go back to
  // the start.
  m_pblock = &pblock;
}

void ASMMDB_ITYPE_ABITS_MASK::reset() {
  m_abit_indexes.clear();
  m_next = 0;
}

void ASMMDB_ITYPE_ABITS_MASK::add_prefix(int index) {
  // The call of at throws for an index out of range, a negative one included, as the cast makes it
  // huge.
  const std::vector<unsigned>& abits = m_block.get_prefixes().at(static_cast<std::size_t>(index)).m_abit_indexes;
  m_abit_indexes.insert(m_abit_indexes.end(), abits.begin(), abits.end());
}

void ASMMDB_ITYPE_ABITS_MASK::finish() {
  // Prefixes may share abits, and unique drops only neighbours, hence the sort: 5, 2, 5 becomes 2,
  // 5.
  std::ranges::sort(m_abit_indexes);
  m_abit_indexes.erase(std::unique(m_abit_indexes.begin(), m_abit_indexes.end()), m_abit_indexes.end());
  m_next = 0;
}

ASMMDB_TYPE_DPOS ASMMDB_ITYPE_ABITS_MASK::next() {
  MSG_ASSERT(ASMMDB_MODULE, m_pblock != nullptr, "m_pblock != NULL");
  while (!m_pblock->is_skipped() && m_next < m_abit_indexes.size()) {
    const ASMMDB_ITYPE_ABIT& abit = m_block.get_abits().get(static_cast<int>(m_abit_indexes[m_next++]));
    const bool has_named_bit = m_block.get_bits().find(abit.get_name()) != nullptr;
    if (has_named_bit && !abit.is_excluded() && m_pblock->covers(abit.get_nspace())) {
      return m_pblock->get_position(abit);
    }
  }
  return END;
}

ASMMDB_ITYPE_ABITS_DESCRIPTION::ASMMDB_ITYPE_ABITS_DESCRIPTION(const ASMMDB_ITYPE_BLOCK& block) : m_block(block) {
  for (const ASMMDB_TYPE_PREFIX& prefix : block.get_prefixes()) {
    m_prefixes.push_back(prefix.m_name);
  }
}

std::unique_ptr<ASMMDB_ITYPE_ABITS_MASK> ASMMDB_ITYPE_ABITS_DESCRIPTION::create_mask() const {
  return std::make_unique<ASMMDB_ITYPE_ABITS_MASK>(m_block);
}
