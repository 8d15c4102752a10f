/*
 * Translates between positions in a sector's sections, the blocks placed there and the names of
 * their bits. Offsets run address by address along one data line after another, so dividing by the
 * section's address width gives the line, and the remainder gives the address. A uid and a bit
 * name lead through the uid's blocks to a position; a position leads through the owner index to a
 * block, and from there to a bit name. Failed look-ups come back as null, invalid or empty
 * results.
 */
#include "asmmdb_sector.h"

#include "asmmdb_owner_index.h"
#include "cvtl_bits.h"

namespace {

constexpr std::uint32_t WORD_BITS = 32;

}  // namespace

ASMMDB_TYPE_AREA ASMMDB_ITYPE_PBLOCK::get_area(IASMMDB::NSPACE_TYPE nspace) const {
  if (!covers(nspace)) {
    return {};
  }
  // The place comes from the sector's section, the size from the block's own. With 100 addresses
  // per line, a base of 1205 puts the corner at x 12, y 5.
  const ASMMDB_ITYPE_SECTION& section = m_sector_bounds->get_section(nspace);
  const ASMMDB_ITYPE_SECTION& footprint = m_block->get_abits().get_bounds().get_section(nspace);
  return {section.get_size(), get_base(nspace) / section.get_address_width(),
          get_base(nspace) % section.get_address_width(), footprint.get_data_width(), footprint.get_address_width()};
}

std::uint32_t ASMMDB_ITYPE_PBLOCK::get_word_offset(IASMMDB::NSPACE_TYPE nspace) const {
  return covers(nspace) ? get_base(nspace) / WORD_BITS : 0;
}

std::uint32_t ASMMDB_ITYPE_PBLOCK::get_word_count(IASMMDB::NSPACE_TYPE nspace) const {
  // Counts full lines of the sector, not just the block's share of them: 3 lines of 50 addresses
  // are 150 bits, hence 5 words. A section that the block does not cover has an empty area and
  // gives 0.
  const std::uint32_t bits = get_area(nspace).m_width * m_sector_bounds->get_section(nspace).get_address_width();
  return cvtl_ceil_div(bits, WORD_BITS);
}

ASMMDB_SYMBOL ASMMDB_ITYPE_PBLOCK::get_abit_name(ASMMDB_TYPE_DPOS position) const {
  const IASMMDB::NSPACE_TYPE nspace = position.get_kind();
  const ASMMDB_ITYPE_SECTION& section = m_sector_bounds->get_section(nspace);
  if (!section.holds(position)) {
    return {};
  }
  // What lies before the area wraps around to beyond it.
  const ASMMDB_TYPE_AREA area = get_area(nspace);
  const std::uint32_t x = position.get_offset() / section.get_address_width() - area.m_x;
  const std::uint32_t y = position.get_offset() % section.get_address_width() - area.m_y;
  if (x >= area.m_width || y >= area.m_height) {
    return {};
  }
  // The block numbers its bits by its own height. For an area at x 12, y 5 with height 10, in
  // lines of 100, offset 1307 becomes x 1, y 2 and so bit 12 of the block.
  const ASMMDB_ITYPE_ABIT* abit = m_block->get_abits().find_at({nspace, x * area.m_height + y});
  return abit != nullptr ? abit->get_name() : ASMMDB_SYMBOL();
}

// An unknown uid gives the single index -1, which `get_position_in` answers with an invalid
// position. Only a sector type without blocks gives an empty list.
std::span<const int> ASMMDB_ITYPE_PBLOCKS::get_indexes(ASMMDB_SYMBOL uid) const {
  static constexpr std::array UNKNOWN_UID{-1};
  if (m_pblocks.empty()) {
    return {};
  }
  const int list = m_list_of_uid.find(uid);
  return list < 0 ? std::span<const int>(UNKNOWN_UID) : m_index_lists[static_cast<std::size_t>(list)];
}

// Unlike an unknown uid, an unknown type gives an empty list, without a -1.
std::span<const int> ASMMDB_ITYPE_PBLOCKS::get_indexes_of_type(ASMMDB_SYMBOL block_type) const {
  const int list = m_list_of_type.find(block_type);
  return list < 0 ? std::span<const int>() : m_index_lists[static_cast<std::size_t>(list)];
}

int ASMMDB_ITYPE_PBLOCKS::find_owner(ASMMDB_TYPE_DPOS position) const { return m_owners->find(position); }

// The signed 64-bit arguments let negative and oversized coordinates be refused here instead of
// wrapping into a wrong offset. One-dimensional sections are refused too.
ASMMDB_TYPE_DPOS ASMMDB_ITYPE_SECTOR::get_position(IASMMDB::NSPACE_TYPE nspace, std::int64_t data,
                                                   std::int64_t address) const {
  const ASMMDB_ITYPE_SECTION& section = m_bounds.get_section(nspace);
  const bool is_inside = section.get_size() == 2 && data >= 0 && data < section.get_data_width() && address >= 0 &&
                         address < section.get_address_width();
  return is_inside ? get_position(nspace, data * section.get_address_width() + address) : ASMMDB_TYPE_DPOS();
}

ASMMDB_TYPE_DPOS ASMMDB_ITYPE_SECTOR::get_position(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const {
  // Blocks can share a uid; the first one that has the bit decides.
  for (const int index : m_pblocks.get_indexes(uid)) {
    const ASMMDB_TYPE_DPOS position = get_position_in(index, bit);
    if (position.is_valid()) {
      return position;
    }
  }
  return {};
}

ASMMDB_TYPE_DPOS ASMMDB_ITYPE_SECTOR::get_position_in(int pblock_index, ASMMDB_SYMBOL bit) const {
  // The sign test has to stay first, since the -1 of an unknown uid is no index.
  if (pblock_index < 0 || m_pblocks.get(pblock_index).is_skipped()) {
    return {};
  }
  const ASMMDB_ITYPE_PBLOCK& pblock = m_pblocks.get(pblock_index);
  const ASMMDB_ITYPE_ABIT* abit = pblock.get_block().get_abits().find(bit);
  return abit != nullptr ? pblock.get_position(*abit) : ASMMDB_TYPE_DPOS();
}

// Undoes the two-coordinate `get_position`: offset 1205 in lines of 100 gives 12 and 5.
std::optional<ASMMDB_TYPE_COORDINATES> ASMMDB_ITYPE_SECTOR::get_coordinates(ASMMDB_TYPE_DPOS position) const {
  const ASMMDB_ITYPE_SECTION& section = m_bounds.get_section(position.get_kind());
  if (section.get_size() != 2 || !section.holds(position)) {
    return std::nullopt;
  }
  return ASMMDB_TYPE_COORDINATES{position.get_offset() / section.get_address_width(),
                                 position.get_offset() % section.get_address_width()};
}

ASMMDB_SYMBOL ASMMDB_ITYPE_SECTOR::get_abit_name(ASMMDB_TYPE_DPOS position) const {
  const int owner = m_pblocks.find_owner(position);
  return owner < 0 ? ASMMDB_SYMBOL() : m_pblocks.get(owner).get_abit_name(position);
}
