/*
 * Finds sectors of a loaded device by place, by type name or by symbol, and the uid that a placed
 * block has in one sector. The lookups by place go through the grid of the sector kind, where a
 * place can hold several sectors that differ in their tile. What is not found gives an empty list,
 * a null or a null symbol, or m_no_sector where a reference is due.
 */
#include "asmmdb_device.h"

#include <algorithm>

ASMMDB_TYPE_GRID_SIZE ASMMDB_ITYPE_SECTORS::get_grid_size(POF_SECTOR_TYPE kind) const {
  return kind < POF_SECTOR_TYPE::MAX_TYPE ? m_grids[static_cast<std::size_t>(kind)].m_size : ASMMDB_TYPE_GRID_SIZE();
}

ASMMDB_ITYPE_SECTORS::SECTOR_IDS ASMMDB_ITYPE_SECTORS::get_sectors_at(POF_SECTOR_TYPE kind, int x0, int x1) const {
  const ASMMDB_TYPE_GRID_SIZE size = get_grid_size(kind);
  if (x0 < 0 || x0 >= size.m_num_x0 || x1 < 0 || x1 >= size.m_num_x1) {
    return {};
  }
  // The places are stored with x1 running fastest, as add_to_place in the loader fills them: with
  // 4 places along x1, x0 = 2 and x1 = 3 give 11.
  const int place = x0 * size.m_num_x1 + x1;
  return m_grids[static_cast<std::size_t>(kind)].m_places[static_cast<std::size_t>(place)];
}

ASMMDB_ITYPE_SECTORS::SECTOR_IDS ASMMDB_ITYPE_SECTORS::get_sector_ids(ASMMDB_SYMBOL sector_type_name) const {
  const int index = m_sector_types.find_index(sector_type_name);
  return index < 0 ? SECTOR_IDS() : m_sectors_of_type[static_cast<std::size_t>(index)];
}

const ASMMDB_ITYPE_SECTOR* ASMMDB_ITYPE_SECTORS::get_sector_type(POF_SECTOR_TYPE kind, int x0, int x1,
                                                                 ASMMDB_SYMBOL tile) const {
  const ASMMDB_TYPE_SECTOR_INSTANCE* sector = find_sector(kind, x0, x1, tile);
  return sector != nullptr ? sector->get_sector_type() : nullptr;
}

const ASMMDB_ITYPE_SECTOR* ASMMDB_ITYPE_SECTORS::get_sector_type(const ASMMDB_ITYPE_SECTOR_ID& id) const {
  return get_sector_type(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type());
}

// The symbol may be a sector's instance name or the uid of a block in it, as the loader enters
// both in one index.
const ASMMDB_TYPE_SECTOR_INSTANCE& ASMMDB_ITYPE_SECTORS::get_sector_id(ASMMDB_SYMBOL symbol) const {
  const int index = m_sector_of_symbol.find(symbol);
  return index < 0 ? m_no_sector : m_sectors[static_cast<std::size_t>(index)];
}

ASMMDB_SYMBOL ASMMDB_ITYPE_SECTORS::get_instance_uid(const ASMMDB_ITYPE_SECTOR_ID& id, ASMMDB_SYMBOL placed_uid,
                                                     int pblock_index) const {
  const ASMMDB_TYPE_SECTOR_INSTANCE* sector = find_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type());
  const auto index = static_cast<std::size_t>(pblock_index);
  // A negative index fails here too, since the cast makes it huge. The placed uid must agree as
  // well, so an index that was taken from another sector type does not give the uid of an
  // unrelated block.
  if (sector == nullptr || index >= sector->m_instance_uids.size() ||
      sector->get_sector_type()->get_pblocks().get(pblock_index).get_uid() != placed_uid) {
    return {};
  }
  return sector->m_instance_uids[index];
}

const ASMMDB_TYPE_SECTOR_INSTANCE* ASMMDB_ITYPE_SECTORS::find_sector(POF_SECTOR_TYPE kind, int x0, int x1,
                                                                     ASMMDB_SYMBOL tile) const {
  const SECTOR_IDS sectors = get_sectors_at(kind, x0, x1);
  // Without a tile, a sector that is alone at its place is the answer whatever its tile. Where
  // several share the place, a null tile finds only a sector whose own tile is null.
  if (tile.is_null() && sectors.size() == 1) {
    return sectors.front();
  }
  const auto found = std::ranges::find(sectors, tile, &ASMMDB_TYPE_SECTOR_INSTANCE::get_fenra_type);
  return found == sectors.end() ? nullptr : *found;
}

ASMMDB_SYMBOL ASMMDB_ITYPE_FACTORY::get_family(std::string_view device_name) const {
  // The family is one for the whole factory; the name only decides whether there is an answer.
  return m_devices.find(m_symbols.find(device_name)) != nullptr ? m_family : ASMMDB_SYMBOL();
}
