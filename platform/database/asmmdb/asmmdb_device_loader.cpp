/*
 * Builds a device's layout from its record: the grids, then the sector types with their placed
 * blocks, then the sectors, each of which needs its grid and its type. The layout is tied together
 * by pointers into its own lists, so those lists get their full capacity before the first element
 * goes in. The block types must be in the factory already, since placed blocks look them up there.
 * The tables of abit offsets also live in the factory, where placed blocks share them.
 */
#include <algorithm>

#include "asmmdb_loader.h"
#include "asmmdb_owner_index.h"

namespace {

// Far beyond any device; it keeps a damaged size from taking all memory.
constexpr int MAX_GRID_EXTENT = 1024;

POF_SECTOR_TYPE load_sector_kind(const std::string& name) {
  const std::optional<POF_SECTOR_TYPE> kind = pof_find_sector_type(name);
  msg_require(kind.has_value(), "unknown sector kind \"%s\"", name);
  return *kind;
}

// Appends a placed block's index to the list of a symbol, which is made when it is new.
void add_to_list(std::vector<std::vector<int>>& lists, ASMMDB_SYMBOL_INDEX& list_of, ASMMDB_SYMBOL symbol, int index) {
  // The new list's number is the count before the append, so the insertion has to come first.
  if (list_of.insert(symbol, static_cast<int>(lists.size()))) {
    lists.emplace_back();
  }
  lists[static_cast<std::size_t>(list_of.find(symbol))].push_back(index);
}

// True when the symbol leads to `value`, from now on or already.
bool insert_or_confirm(ASMMDB_SYMBOL_INDEX& index, ASMMDB_SYMBOL symbol, int value) {
  return index.insert(symbol, value) || index.find(symbol) == value;
}

// How far an abit lies from its block's origin, in a sector with these bounds.
std::uint32_t get_offset_in_sector(const ASMMDB_ITYPE_ABIT& abit, const ASMMDB_ITYPE_BOUNDS& footprint,
                                   const ASMMDB_ITYPE_BOUNDS& bounds) {
  const ASMMDB_TYPE_BPOS& position = abit.get_position();
  // A 1-D abit keeps its offset in the block's own bounds; load_abit has refused those without
  // one, so the cast never meets -1. A 2-D one is measured with the sector's address width: data 2
  // and address 5 in a sector 1000 addresses wide give 2005, however narrow the block is.
  if (position.get_size() == 1) {
    return static_cast<std::uint32_t>(footprint.get_offset(abit.get_nspace(), position));
  }
  return static_cast<std::uint32_t>(position.get_data()) * bounds.get_section(abit.get_nspace()).get_address_width() +
         static_cast<std::uint32_t>(position.get_address());
}

}  // namespace

void ASMMDB_DEVICE_LOADER::load(ASMMDB_SYMBOL name, const PB::ASMMDB::DEVICE& record) {
  m_device.m_factory = &m_factory;
  m_device.m_info = {name, m_factory.get_family(), m_symbols.add(record.icd_device()),
                     m_symbols.add(record.icd_version())};

  for (const PB::ASMMDB::GRID& grid : record.grids()) {
    load_grid(grid);
  }
  std::ranges::sort(m_layout.m_kinds);

  ASMMDB_TYPE_LIST<ASMMDB_ITYPE_SECTOR>& types = m_layout.m_sector_types;
  // Sectors point to their type and placed blocks to its bounds, so the elements must not move
  // while the list grows.
  types.m_elements.reserve(static_cast<std::size_t>(record.sector_types_size()));
  for (const PB::ASMMDB::SECTOR_TYPE& type : record.sector_types()) {
    const ASMMDB_SYMBOL symbol = asmmdb_load_name(m_symbols, types.m_index, type.name(), types.size(), "sector type");
    types.m_elements.emplace_back().m_name = symbol;
    asmmdb_load_within("sector type", type.name(), [&] { load_sector_type(type, types.m_elements.back()); });
  }

  m_layout.m_sectors_of_type.resize(types.m_elements.size());
  // The lists by type and by place hold pointers to these elements, which a reallocation would
  // leave dangling.
  m_layout.m_sectors.reserve(static_cast<std::size_t>(record.sectors_size()));
  for (const PB::ASMMDB::SECTOR& sector : record.sectors()) {
    asmmdb_load_within("sector", sector.instance(), [&] { load_sector(sector); });
  }
}

void ASMMDB_DEVICE_LOADER::load_grid(const PB::ASMMDB::GRID& record) {
  const POF_SECTOR_TYPE kind = load_sector_kind(record.kind());
  msg_require(std::ranges::count(m_layout.m_kinds, kind) == 0, "grid %s is repeated", record.kind());
  for (const int extent : {record.num_x0(), record.num_x1()}) {
    // The limit also keeps the product below within an int: 1024 * 1024 is 1048576.
    msg_require(extent >= 1 && extent <= MAX_GRID_EXTENT, "grid %s has the extent %d", record.kind(), extent);
  }
  m_layout.m_kinds.push_back(kind);
  ASMMDB_ITYPE_SECTORS::GRID& grid = m_layout.m_grids[static_cast<std::size_t>(kind)];
  grid.m_size = {record.num_x0(), record.num_x1()};
  const int places = record.num_x0() * record.num_x1();
  grid.m_places.resize(static_cast<std::size_t>(places));
}

void ASMMDB_DEVICE_LOADER::load_sector_type(const PB::ASMMDB::SECTOR_TYPE& record, ASMMDB_ITYPE_SECTOR& type) {
  ASMMDB_BOUNDS_LOADER::load(record.sections(), type.m_bounds);
  type.m_pblocks.m_owners = std::make_shared<ASMMDB_OWNER_INDEX>(type);
  type.m_pblocks.m_pblocks.reserve(static_cast<std::size_t>(record.blocks_size()));
  for (const PB::ASMMDB::PLACED_BLOCK& block : record.blocks()) {
    asmmdb_load_within("placed block", block.uid(), [&] { load_pblock(block, type); });
  }
}

void ASMMDB_DEVICE_LOADER::load_pblock(const PB::ASMMDB::PLACED_BLOCK& record, ASMMDB_ITYPE_SECTOR& type) {
  ASMMDB_ITYPE_PBLOCK pblock;
  pblock.m_uid = m_symbols.add(record.uid());
  msg_require(pblock.m_uid.is_not_null(), "it has no uid");
  // The name is only looked up, not added, so an unknown block type leaves no new symbol behind.
  pblock.m_block = m_factory.get_blocks().find(m_symbols.find(record.block_type()));
  msg_require(pblock.m_block != nullptr, "unknown block type \"%s\"", record.block_type());
  pblock.m_sector_bounds = &type.m_bounds;
  pblock.m_abit_offsets = get_abit_offsets(*pblock.m_block, type.m_bounds);
  pblock.m_is_skipped = record.skipped();
  pblock.m_is_unlisted = record.unlisted();
  for (const PB::ASMMDB::ORIGIN& origin : record.origins()) {
    load_origin(origin, pblock);
  }

  ASMMDB_ITYPE_PBLOCKS& pblocks = type.m_pblocks;
  // Lists by uid and lists by type stand in one vector, each kind with an index of its own. The
  // size is the index that the block gets below, so both calls must come before the push_back.
  add_to_list(pblocks.m_index_lists, pblocks.m_list_of_uid, pblock.get_uid(), pblocks.size());
  add_to_list(pblocks.m_index_lists, pblocks.m_list_of_type, pblock.get_type(), pblocks.size());
  pblocks.m_pblocks.push_back(pblock);
}

void ASMMDB_DEVICE_LOADER::load_origin(const PB::ASMMDB::ORIGIN& record, ASMMDB_ITYPE_PBLOCK& pblock) {
  const ASMMDB_TYPE_NSPACE kind(asmmdb_load_nspace(record.kind()));
  msg_require(!pblock.covers(kind.m_nspace), "it has two origins in %s", record.kind());

  const ASMMDB_ITYPE_SECTION& section = pblock.m_sector_bounds->get_section(kind.m_nspace);
  const ASMMDB_ITYPE_SECTION& footprint = pblock.get_block().get_abits().get_bounds().get_section(kind.m_nspace);
  const auto fits = [](std::uint32_t origin, std::uint32_t extent, std::uint32_t limit) {
    // The subtraction cannot wrap, as the origin is below the limit by then, whereas origin +
    // extent could. An origin of 90 with an extent of 20 fails at a limit of 100, because 20 is
    // more than the 10 that are left.
    return origin < limit && extent <= limit - origin;
  };
  msg_require(fits(record.data(), footprint.get_data_width(), section.get_data_width()) &&
                  fits(record.address(), footprint.get_address_width(), section.get_address_width()),
              "it lies outside the sector's %s", record.kind());

  pblock.m_nspace_mask |= kind.get_mask();
  // Uses the same address width as get_offset_in_sector, so that base and offset add up. In a
  // sector 1000 addresses wide, an origin of data 10 and address 20 gives 10020; an abit offset of
  // 2005 leads to 12025, which is data 12 and address 25.
  pblock.m_bases[kind.get_index()] = record.data() * section.get_address_width() + record.address();
}

// The offsets depend on the block type and, for 2-D sections, on the sector's address widths, so
// these make up the key. Placed blocks that agree in both share one table. It is filled only when
// its key is new; spans into it are handed out, so it must not grow later.
std::span<const std::uint32_t> ASMMDB_DEVICE_LOADER::get_abit_offsets(const ASMMDB_ITYPE_BLOCK& block,
                                                                      const ASMMDB_ITYPE_BOUNDS& bounds) {
  const ASMMDB_ITYPE_BOUNDS& footprint = block.get_abits().get_bounds();
  ASMMDB_ITYPE_FACTORY::OFFSETS_KEY key{block.get_name(), {}};
  for (const IASMMDB::NSPACE_TYPE nspace : footprint.get_nspaces()) {
    key.second.push_back(bounds.get_section(nspace).get_address_width());
  }
  const auto [table, is_new] = m_factory.m_abit_offsets.try_emplace(std::move(key));
  if (is_new) {
    for (const ASMMDB_ITYPE_ABIT& abit : block.get_abits()) {
      table->second.push_back(get_offset_in_sector(abit, footprint, bounds));
    }
  }
  return table->second;
}

void ASMMDB_DEVICE_LOADER::load_sector(const PB::ASMMDB::SECTOR& record) {
  const int index = static_cast<int>(m_layout.m_sectors.size());
  ASMMDB_TYPE_SECTOR_INSTANCE& sector = m_layout.m_sectors.emplace_back(load_sector_kind(record.kind()), record.x0(),
                                                                        record.x1(), m_symbols.add(record.tile()));
  // The name goes into the same index as the block uids below, with the sector's index as its
  // value.
  sector.m_instance = asmmdb_load_name(m_symbols, m_layout.m_sector_of_symbol, record.instance(), index, "sector");
  sector.m_sector_type_index = m_layout.m_sector_types.find_index(m_symbols.find(record.sector_type()));
  msg_require(sector.m_sector_type_index >= 0, "unknown sector type \"%s\"", record.sector_type());
  sector.m_sector_type = &m_layout.m_sector_types.get(sector.m_sector_type_index);
  m_layout.m_sectors_of_type[static_cast<std::size_t>(sector.m_sector_type_index)].push_back(&sector);
  add_to_place(sector);
  load_instance_uids(record, index);
}

void ASMMDB_DEVICE_LOADER::add_to_place(const ASMMDB_TYPE_SECTOR_INSTANCE& sector) {
  ASMMDB_ITYPE_SECTORS::GRID& grid = m_layout.m_grids[static_cast<std::size_t>(sector.get_type())];
  const int x0 = sector.get_x0();
  const int x1 = sector.get_x1();
  msg_require(x0 >= 0 && x0 < grid.m_size.m_num_x0 && x1 >= 0 && x1 < grid.m_size.m_num_x1, "it lies outside its grid");

  const int index = x0 * grid.m_size.m_num_x1 + x1;
  ASMMDB_ITYPE_SECTORS::SECTOR_LIST& place = grid.m_places[static_cast<std::size_t>(index)];
  // A tile stands at most once at a place, so find_sector has no second match to choose from.
  msg_require(std::ranges::count(place, sector.get_fenra_type(), &ASMMDB_TYPE_SECTOR_INSTANCE::get_fenra_type) == 0,
              "its place has that tile already");
  place.push_back(&sector);
}

void ASMMDB_DEVICE_LOADER::load_instance_uids(const PB::ASMMDB::SECTOR& record, int sector_index) {
  ASMMDB_TYPE_SECTOR_INSTANCE& sector = m_layout.m_sectors[static_cast<std::size_t>(sector_index)];
  // The sector type is shared by its sectors, and this method adds to it: the uids of each sector
  // become further keys to the type's lists.
  ASMMDB_ITYPE_PBLOCKS& pblocks =
      m_layout.m_sector_types.m_elements[static_cast<std::size_t>(sector.m_sector_type_index)].m_pblocks;
  const bool is_renamed = !record.instance_uids().empty();
  // Either no block is renamed or each has an entry, so that an index stands for the same block in
  // both lists.
  msg_require(!is_renamed || record.instance_uids_size() == pblocks.size(),
              "it has %d instance uids for %d placed blocks", record.instance_uids_size(), pblocks.size());

  sector.m_instance_uids.reserve(pblocks.m_pblocks.size());
  for (int index = 0; index < pblocks.size(); ++index) {
    const ASMMDB_SYMBOL placed_uid = pblocks.get(index).get_uid();
    // Without names of its own a sector uses the placed uids. As a uid belongs to one sector, two
    // sectors of a type that places blocks cannot both do so.
    const ASMMDB_SYMBOL uid = is_renamed ? m_symbols.add(record.instance_uids(index)) : placed_uid;
    sector.m_instance_uids.push_back(uid);
    // A null uid keeps its place in the list, so the later ones stay in step, but enters no index.
    if (uid.is_not_null()) {
      msg_require(insert_or_confirm(m_layout.m_sector_of_symbol, uid, sector_index),
                  "the uid %s belongs to another sector", uid.str());
      // The instance uid leads to the list of the placed uid. If P has list 4 and two sectors call
      // it A and B, both lead to list 4; using A for a placed uid with list 5 then fails, as one
      // lookup could not serve both.
      msg_require(insert_or_confirm(pblocks.m_list_of_uid, uid, pblocks.m_list_of_uid.find(placed_uid)),
                  "the uid %s stands for two placed uids", uid.str());
    }
  }
}
