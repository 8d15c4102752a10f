#pragma once

// Sector types and the blocks that are placed in them. The type factory owns all of it; any thread may read it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "asmmdb_block.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The rectangle that a placed block takes in a section: x is the data bit and y the address. In a 1-D section x is the
// offset, y is 0 and the height 1.
struct ASMMDB_TYPE_AREA {
  int m_size = 0;  // the dimension; 0 for a kind that the block does not cover
  std::uint32_t m_x = 0;
  std::uint32_t m_y = 0;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
};

// A bit of a 2-D section.
struct ASMMDB_TYPE_COORDINATES {
  std::uint32_t m_data;
  std::uint32_t m_address;

  friend bool operator==(const ASMMDB_TYPE_COORDINATES&, const ASMMDB_TYPE_COORDINATES&) = default;
};

// A block placed in a sector type. In each kind that it covers, its area lies inside the section.
class ASMMDB_ITYPE_PBLOCK {
 public:
  ASMMDB_SYMBOL get_uid() const { return m_uid; }

  // The block type's symbol, and the block type itself.
  ASMMDB_SYMBOL get_type() const { return m_block->get_name(); }
  const ASMMDB_ITYPE_BLOCK& get_block() const { return *m_block; }

  // A skipped block gets no bits and owns no position.
  bool is_skipped() const { return m_is_skipped; }

  // An unlisted block is left out of the lists of uids.
  bool is_unlisted() const { return m_is_unlisted; }

  // The section kinds that it covers, bit k for kind k.
  std::uint32_t get_nspace_mask() const { return m_nspace_mask; }
  bool covers(IASMMDB::NSPACE_TYPE nspace) const {
    return (m_nspace_mask & ASMMDB_TYPE_NSPACE(nspace).get_mask()) != 0;
  }

  ASMMDB_TYPE_AREA get_area(IASMMDB::NSPACE_TYPE nspace) const;

  // Where it lies in a bus section of 32 addresses, in 32-bit words. Both are 0 for a kind that it does not cover.
  std::uint32_t get_word_offset(IASMMDB::NSPACE_TYPE nspace) const;
  std::uint32_t get_word_count(IASMMDB::NSPACE_TYPE nspace) const;

  // The position of an abit or a named bit of its block type. It is invalid for a kind that the block does not cover
  // and for a named bit without an abit.
  ASMMDB_TYPE_DPOS get_position(const ASMMDB_ITYPE_ABIT& abit) const {
    if (!covers(abit.get_nspace())) {
      return {};
    }
    return {abit.get_nspace(), get_base(abit.get_nspace()) + m_abit_offsets[static_cast<unsigned>(abit.get_index())]};
  }
  ASMMDB_TYPE_DPOS get_position(const ASMMDB_ITYPE_BIT& bit) const {
    return bit.get_abit_index() < 0 ? ASMMDB_TYPE_DPOS() : get_position(m_block->get_abits().get(bit.get_abit_index()));
  }

  // The two halves of a position, for inner loops: abit i, of a covered kind k, lies at the linear offset
  // get_base(k) + get_abit_offsets()[i]. The placed blocks of one type share a table wherever the sections have the
  // same address widths.
  std::uint32_t get_base(IASMMDB::NSPACE_TYPE nspace) const { return m_bases[ASMMDB_TYPE_NSPACE(nspace).get_index()]; }
  std::span<const std::uint32_t> get_abit_offsets() const { return m_abit_offsets; }

  // The name of its first abit at the position; 0 when it has none there.
  ASMMDB_SYMBOL get_abit_name(ASMMDB_TYPE_DPOS position) const;

 private:
  friend class ASMMDB_DEVICE_LOADER;

  const ASMMDB_ITYPE_BLOCK* m_block = nullptr;
  const ASMMDB_ITYPE_BOUNDS* m_sector_bounds = nullptr;
  std::span<const std::uint32_t> m_abit_offsets;
  ASMMDB_SYMBOL m_uid;
  std::uint32_t m_nspace_mask = 0;
  bool m_is_skipped = false;
  bool m_is_unlisted = false;
  std::array<std::uint32_t, ASMMDB_NUM_NSPACES> m_bases{};
};

class ASMMDB_OWNER_INDEX;

// The placed blocks of a sector type, in order.
class ASMMDB_ITYPE_PBLOCKS {
 public:
  int size() const { return static_cast<int>(m_pblocks.size()); }
  bool empty() const { return m_pblocks.empty(); }
  auto begin() const { return m_pblocks.begin(); }
  auto end() const { return m_pblocks.end(); }

  // Throws std::out_of_range for an index outside the list.
  const ASMMDB_ITYPE_PBLOCK& get(int index) const { return m_pblocks.at(static_cast<std::size_t>(index)); }

  // The ascending indexes of the placed blocks that make up a uid, which is the placed uid or the instance uid in any
  // sector of this type. An unknown uid gives {-1}, but a sector type without placed blocks gives the empty list.
  std::span<const int> get_indexes(ASMMDB_SYMBOL uid) const;

  // The ascending indexes of the placed blocks of a block type.
  std::span<const int> get_indexes_of_type(ASMMDB_SYMBOL block_type) const;

  // The index of the first block that is not skipped and whose area holds the position, or -1. Any value may be asked.
  int find_owner(ASMMDB_TYPE_DPOS position) const;

 private:
  friend class ASMMDB_DEVICE_LOADER;

  std::vector<ASMMDB_ITYPE_PBLOCK> m_pblocks;
  std::vector<std::vector<int>> m_index_lists;
  ASMMDB_SYMBOL_INDEX m_list_of_uid;
  ASMMDB_SYMBOL_INDEX m_list_of_type;
  std::shared_ptr<ASMMDB_OWNER_INDEX> m_owners;  // fills itself on first use
};

// A sector type. Every position that it makes lies inside its section: whatever is negative, too large or absent gives
// the invalid position.
class ASMMDB_ITYPE_SECTOR {
 public:
  ASMMDB_SYMBOL get_name() const { return m_name; }
  const ASMMDB_ITYPE_BOUNDS& get_bounds() const { return m_bounds; }
  const ASMMDB_ITYPE_PBLOCKS& get_pblocks() const { return m_pblocks; }

  // From an offset of a 1-D section, or a linear offset of a 2-D one (such as a routing bit in CRAM).
  ASMMDB_TYPE_DPOS get_position(IASMMDB::NSPACE_TYPE nspace, std::int64_t offset) const {
    const bool is_inside = offset >= 0 && offset < m_bounds.get_section(nspace).get_width();
    return is_inside ? ASMMDB_TYPE_DPOS(nspace, static_cast<std::uint32_t>(offset)) : ASMMDB_TYPE_DPOS();
  }

  // From the coordinates of a 2-D section. An address never wraps into the next data bit.
  ASMMDB_TYPE_DPOS get_position(IASMMDB::NSPACE_TYPE nspace, std::int64_t data, std::int64_t address) const;

  // Of a uid's bit, in the uid's first placed block that is not skipped and covers the bit's kind.
  ASMMDB_TYPE_DPOS get_position(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const;
  // The same in one of its placed blocks, by index (of those that get_pblocks().get_indexes() lists).
  ASMMDB_TYPE_DPOS get_position_in(int pblock_index, ASMMDB_SYMBOL bit) const;

  // Splits a position inside a 2-D section; none for any other.
  std::optional<ASMMDB_TYPE_COORDINATES> get_coordinates(ASMMDB_TYPE_DPOS position) const;

  // The name of the owning block's abit at the position, or 0. Any value may be asked.
  ASMMDB_SYMBOL get_abit_name(ASMMDB_TYPE_DPOS position) const;

 private:
  friend class ASMMDB_DEVICE_LOADER;

  ASMMDB_SYMBOL m_name;
  ASMMDB_ITYPE_BOUNDS m_bounds;
  ASMMDB_ITYPE_PBLOCKS m_pblocks;
};

CORVANE_PLATFORM_END
