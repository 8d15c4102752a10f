/*
 * Fills a block type from its record in steps that build on one another: section bounds, abits
 * within them, bits matched to abits by name, attributes over the bits, and prefixes over the
 * abits. Attributes and prefixes refer to bits and abits by index, and each such index is checked
 * as it is read, so the code after it can use it as it stands. The two derive steps come last and
 * turn these relations round, from a bit or an address to what uses it.
 */
#include <algorithm>
#include <limits>

#include "asmmdb_loader.h"

void ASMMDB_BLOCK_LOADER::load(ASMMDB_SYMBOL name, const PB::ASMMDB::BLOCK_TYPE& record) {
  m_block.m_name = name;
  m_block.m_attributes.m_type = name;
  m_block.m_bits.m_type = name;
  m_block.m_abits.m_type = name;

  ASMMDB_BOUNDS_LOADER::load(record.sections(), m_block.m_abits.m_bounds);
  for (int index = 0; index < record.abits_size(); ++index) {
    load_abit(record.abits(index), index);
  }
  for (int index = 0; index < record.bits_size(); ++index) {
    load_bit(record.bits(index), index);
  }
  // The rows point to the attributes' value types.
  m_block.m_attributes.m_elements.reserve(static_cast<std::size_t>(record.attributes_size()));
  for (int index = 0; index < record.attributes_size(); ++index) {
    load_attribute(record.attributes(index), index);
  }
  load_prefixes(record);
  derive_aliases();
  derive_controlling_attributes();
}

void ASMMDB_BLOCK_LOADER::load_abit(const PB::ASMMDB::ABIT& record, int index) {
  ASMMDB_ITYPE_ABITS& abits = m_block.m_abits;
  ASMMDB_ITYPE_ABIT& abit = abits.m_elements.emplace_back();
  abit.m_name = asmmdb_load_name(m_symbols, abits.m_index, record.name(), index, "abit");
  abit.m_index = index;
  abit.m_nspace = asmmdb_load_nspace(record.kind());
  abit.m_position = {ASMMDB_TYPE_NSPACE(abit.m_nspace).get_size(), record.a0(), record.a1()};
  abit.m_is_inverted = record.inverted();
  abit.m_is_excluded = record.excluded();

  const std::int64_t offset = abits.m_bounds.get_offset(abit.m_nspace, abit.m_position);
  // Must come before the cast below, which would turn the -1 of a position outside the bounds into
  // a huge offset.
  msg_require(offset >= 0, "abit %s lies outside the block's %s", record.name(), record.kind());
  // The key joins the name space and the offset, the form in which find_at asks. An entry that is
  // there already stays, so of two abits at one position the first is found.
  abits.m_index_at.emplace(ASMMDB_TYPE_DPOS(abit.m_nspace, static_cast<std::uint32_t>(offset)).get_dpos(), index);
}

void ASMMDB_BLOCK_LOADER::load_bit(const PB::ASMMDB::BIT& record, int index) {
  ASMMDB_ITYPE_BIT& bit = m_block.m_bits.m_elements.emplace_back();
  bit.m_name = asmmdb_load_name(m_symbols, m_block.m_bits.m_index, record.name(), index, "bit");
  msg_require(record.image_position() >= -1, "bit %s has the image position %d", record.name(),
              record.image_position());
  bit.m_image_position = record.image_position();
  // The name alone ties a bit to its abit, and the bit takes over the abit's exclusion. A bit may
  // have none; derive_controlling_attributes passes over a negative abit index.
  if (const ASMMDB_ITYPE_ABIT* abit = m_block.m_abits.find(bit.m_name)) {
    bit.m_abit_index = abit->get_index();
    bit.m_is_excluded = abit->is_excluded();
  }
}

void ASMMDB_BLOCK_LOADER::load_attribute(const PB::ASMMDB::ATTRIBUTE& record, int index) {
  ASMMDB_ITYPE_ATTRIBUTE& attribute = m_block.m_attributes.m_elements.emplace_back();
  attribute.m_name = asmmdb_load_name(m_symbols, m_block.m_attributes.m_index, record.name(), index, "attribute");
  attribute.m_bcm_position = record.bcm_position();

  // The row gets the same index as its attribute. derive_aliases counts on this when it stores a
  // row's number as the attribute's index, so the two lists must grow together.
  ASMMDB_ITYPE_A2B_ROW& row = m_block.m_a2b.m_elements.emplace_back();
  m_block.m_a2b.m_index.insert(attribute.m_name, index);
  row.m_name = attribute.m_name;
  row.m_value_type = &attribute.m_value_type;

  asmmdb_load_within("attribute", record.name(), [&] {
    msg_require(record.bcm_position() >= 0, "its BCM position is negative");
    load_row_bits(record, row);
    // A width of 0 marks an attribute whose values are named settings. Any other width makes it a
    // vector of that many bits, and each of the two loaders refuses the data that belongs to the
    // other.
    if (record.width() == 0) {
      load_settings(record, attribute.m_value_type, row);
    } else {
      load_positions(record, attribute.m_value_type, row);
    }
  });
}

// The order of the record is kept, because settings and positions are matched to bits by their
// place in the list. With the bits 12 and 7, the second value of each setting and the second
// position belong to bit 7.
void ASMMDB_BLOCK_LOADER::load_row_bits(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_A2B_ROW& row) const {
  for (const std::uint32_t bit : record.bits()) {
    msg_require(bit < m_block.m_bits.m_elements.size(), "there is no bit %u", bit);
    row.m_bit_indexes.push_back(bit);
    row.m_bit_names.push_back(m_block.m_bits.m_elements[bit].get_name());
  }
}

void ASMMDB_BLOCK_LOADER::load_settings(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_AVALUE& value_type,
                                        ASMMDB_ITYPE_A2B_ROW& row) {
  msg_require(record.positions().empty(), "it has positions but no width");
  value_type.m_kind = ASMMDB_ITYPE_AVALUE::ENUMERATION;
  row.m_kind = ASMMDB_ITYPE_A2B_ROW::CUSTOM;
  for (int index = 0; index < record.settings_size(); ++index) {
    const PB::ASMMDB::SETTING& setting = record.settings(index);
    value_type.m_values.push_back(asmmdb_load_name(m_symbols, value_type.m_index, setting.name(), index, "setting"));
    // With one value for each bit of the row, match_setting can compare a setting with the states
    // one by one.
    msg_require(setting.bit_values_size() == record.bits_size(), "setting %s has %d values for %d bits", setting.name(),
                setting.bit_values_size(), record.bits_size());
    std::vector<IASMMDB::BIT_VALUE>& values = row.m_settings.emplace_back();
    for (const std::uint32_t value : setting.bit_values()) {
      // Checked before the cast, so that no number above the last enumerator becomes a BIT_VALUE.
      msg_require(value <= IASMMDB::BIT_STRONG_1, "setting %s has the bit value %u", setting.name(), value);
      values.push_back(static_cast<IASMMDB::BIT_VALUE>(value));
    }
  }
}

void ASMMDB_BLOCK_LOADER::load_positions(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_AVALUE& value_type,
                                         ASMMDB_ITYPE_A2B_ROW& row) {
  msg_require(record.settings().empty(), "it has both settings and a width");
  // Positions are below the width, so this limit also lets derive_aliases cast them to int without
  // loss.
  msg_require(record.width() <= std::numeric_limits<int>::max(), "it has 2^31 bits or more");
  msg_require(record.positions_size() == record.bits_size(), "it has %d positions for %d bits", record.positions_size(),
              record.bits_size());
  value_type.m_kind = ASMMDB_ITYPE_AVALUE::BIT_VECTOR;
  value_type.m_width = record.width();
  row.m_kind = ASMMDB_ITYPE_A2B_ROW::DIRECT;
  for (const std::uint32_t position : record.positions()) {
    msg_require(position < record.width(), "position %u lies beyond its width", position);
    row.m_positions.push_back(position);
  }
}

void ASMMDB_BLOCK_LOADER::load_prefixes(const PB::ASMMDB::BLOCK_TYPE& record) {
  std::vector<ASMMDB_TYPE_PREFIX>& prefixes = m_block.m_prefixes;
  for (const PB::ASMMDB::PREFIX& prefix : record.prefixes()) {
    for (const std::uint32_t abit : prefix.abits()) {
      msg_require(abit < m_block.m_abits.m_elements.size(), "prefix %s: there is no abit %u", prefix.name(), abit);
    }
    prefixes.push_back({prefix.name(), {prefix.abits().begin(), prefix.abits().end()}});
  }
  // Brings repeated names side by side for the search below. It also fixes the index of each
  // prefix: ASMMDB_ITYPE_ABITS_DESCRIPTION lists the names in this order, and add_prefix takes an
  // index into the same list.
  std::ranges::sort(prefixes, {}, &ASMMDB_TYPE_PREFIX::m_name);
  const auto repeated = std::ranges::adjacent_find(prefixes, {}, &ASMMDB_TYPE_PREFIX::m_name);
  if (repeated != prefixes.end()) {
    msg_fail("prefix %s is repeated", repeated->m_name);
  }
}

// Makes one alias for each bit of each row. If attribute 2 is a vector with the bits 7 and 4 at
// the positions 0 and 1, it gives {7, 2, 0} and {4, 2, 1}; a row with named settings has -1 as the
// position.
void ASMMDB_BLOCK_LOADER::derive_aliases() {
  for (int attribute = 0; attribute < m_block.m_a2b.size(); ++attribute) {
    const ASMMDB_ITYPE_A2B_ROW& row = m_block.m_a2b.get(attribute);
    for (std::size_t entry = 0; entry < row.m_bit_indexes.size(); ++entry) {
      const int position = row.m_kind == ASMMDB_ITYPE_A2B_ROW::DIRECT ? static_cast<int>(row.m_positions[entry]) : -1;
      m_block.m_bit_aliases.push_back({static_cast<int>(row.m_bit_indexes[entry]), attribute, position});
    }
  }
  std::ranges::sort(m_block.m_bit_aliases);

  for (const ASMMDB_ITYPE_ABIT& abit : m_block.m_abits) {
    m_block.m_address_aliases.push_back(
        {abit.m_nspace, abit.m_position.get_a0(), abit.m_position.get_a1(), abit.m_index});
  }
  std::ranges::sort(m_block.m_address_aliases);
}

// Gives each abit the names of the attributes that use its bit. It reads the sorted aliases, so
// derive_aliases must have run.
void ASMMDB_BLOCK_LOADER::derive_controlling_attributes() {
  for (const ASMMDB_TYPE_BIT_ALIAS& alias : m_block.m_bit_aliases) {
    const int abit = m_block.m_bits.get(alias.m_bit_index).get_abit_index();
    if (abit < 0) {
      continue;
    }
    std::vector<ASMMDB_SYMBOL>& names =
        m_block.m_abits.m_elements[static_cast<std::size_t>(abit)].m_controlling_attributes;
    const ASMMDB_SYMBOL name = m_block.m_attributes.get(alias.m_attribute_index).get_name();
    // An attribute may use one bit at several positions. Only the last name is compared, so a
    // repeat is dropped only where the order of the aliases puts it next to the first.
    if (names.empty() || names.back() != name) {
      names.push_back(name);
    }
  }
}
