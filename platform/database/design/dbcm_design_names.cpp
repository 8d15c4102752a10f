/*
 * Checks the names and places that a design gives against the database of one part, and refuses
 * those that do not fit with a message that often lists near names. The constructor finds the
 * die's type factory and its device, and the checks read both without changing them. Most checks
 * turn a text into a symbol and ask the device's sectors for the sector that the symbol leads to.
 * That look-up answers for sector names and block uids alike, so a check compares the found
 * sector's own name with the symbol to tell them apart. The helpers at the top gather candidate
 * names and decide what counts as a core block or a power tile.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "asmmdb_registry.h"
#include "dbcm_loading.h"
#include "dbcm_names_loading.h"
#include "gen_names.h"
#include "msg_check.h"

namespace {

// Walks the grid of each kind, x0 outside and x1 inside, so a 2 by 3 grid is visited as (0, 0),
// (0, 1), (0, 2), (1, 0) and so on. A place may add no sector or several, and a grid with a zero
// side adds none. The pointers are borrowed from `sectors` and own nothing.
std::vector<const ASMMDB_TYPE_SECTOR_INSTANCE*> all_sectors(const ASMMDB_ITYPE_SECTORS& sectors) {
  std::vector<const ASMMDB_TYPE_SECTOR_INSTANCE*> all;
  for (const POF_SECTOR_TYPE kind : sectors.get_kinds()) {
    const ASMMDB_TYPE_GRID_SIZE size = sectors.get_grid_size(kind);
    for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
      for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
        std::ranges::copy(sectors.get_sectors_at(kind, x0, x1), std::back_inserter(all));
      }
    }
  }
  return all;
}

// The views own no text, so the list is good only while the text of the symbols lives.
std::vector<std::string_view> sector_names(const ASMMDB_ITYPE_SECTORS& sectors) {
  std::vector<std::string_view> names;
  for (const ASMMDB_TYPE_SECTOR_INSTANCE* sector : all_sectors(sectors)) {
    names.emplace_back(sector->get_instance().str());
  }
  return names;
}

std::vector<std::string_view> uids_of(const ASMMDB_TYPE_SECTOR_INSTANCE& sector) {
  std::vector<std::string_view> uids;
  // One index serves both lists: the block's position in the sector's type is also the position of
  // its uid in this sector. A position for which the sector has no uid gives a null symbol and is
  // left out.
  for (int index = 0; index < sector.get_sector_type()->get_pblocks().size(); ++index) {
    if (const ASMMDB_SYMBOL uid = sector.get_instance_uid(index); uid.is_not_null()) {
      uids.emplace_back(uid.str());
    }
  }
  return uids;
}

// The blocks of the part that a region may hold: those of the core sectors.
std::vector<std::string_view> core_block_uids(const ASMMDB_ITYPE_SECTORS& sectors) {
  std::vector<std::string_view> uids;
  // The list is not narrowed to power tiles, because check_power_tile offers it for a uid that
  // names no block at all.
  for (const ASMMDB_TYPE_SECTOR_INSTANCE* sector : all_sectors(sectors)) {
    if (sector->get_type() == POF_SECTOR_TYPE::CORE) {
      std::ranges::copy(uids_of(*sector), std::back_inserter(uids));
    }
  }
  return uids;
}

// Throws MSG_USER_ERROR unless the sector that a region's block or power tile lies in is a core sector.
void require_core(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const char* what, const std::string& uid) {
  msg_require(sector.get_type() == POF_SECTOR_TYPE::CORE,
              "%s %s lies in sector %s, and a region holds only blocks of the core sectors", what, uid,
              sector.get_instance().str());
}

// Refuses a uid. A design names a block by its uid in the sector, not by the name that the sector's type places it
// under, so for that name the error gives the uid. `indexes` are the blocks that the uid names in the sector's type.
[[noreturn]] void fail_on_uid(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const std::string& uid,
                              ASMMDB_SYMBOL uid_symbol, std::span<const int> indexes) {
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  // `indexes` must be known to hold an entry before front() is read, and a negative entry is no
  // position in `pblocks`. If the type places a block under A and this sector calls it B, a design
  // that says A is told B.
  if (uid_symbol.is_not_null() && !indexes.empty() && indexes.front() >= 0 &&
      pblocks.get(indexes.front()).get_uid() == uid_symbol) {
    if (const ASMMDB_SYMBOL own = sector.get_instance_uid(indexes.front()); own.is_not_null()) {
      msg_fail("its uid is no block of the sector; in this sector it is %s", own.str());
    }
  }
  // Reached too when the type's name matched but the sector has no uid at that position. The
  // function is declared not to return, so this call has to throw.
  dbcm_fail_unknown(uid, uids_of(sector), "its uid is no block of the sector");
}

std::vector<std::string_view> block_types_of(const ASMMDB_ITYPE_FACTORY& factory) {
  std::vector<std::string_view> types;
  for (const ASMMDB_ITYPE_BLOCK& block : factory.get_blocks()) {
    types.emplace_back(block.get_name().str());
  }
  return types;
}

// The design's instances that a region may hold: those of the core sectors.
std::vector<std::string_view> core_uids(const DBCM_DEVICE& design, const ASMMDB_ISYMBOLS& symbols,
                                        const ASMMDB_ITYPE_SECTORS& sectors) {
  std::vector<std::string_view> uids;
  // Goes through the design's sectors rather than the part's, so that the error offers only
  // instances that the design has. The database is asked just for the kind of sector that each uid
  // lies in.
  for (std::uint32_t index = 0; index < design.get_nsectors(); ++index) {
    for (const DBCM_SYMBOL uid : design.get_sector(index).uids) {
      if (sectors.get_sector_id(symbols.find(uid.name())).get_type() == POF_SECTOR_TYPE::CORE) {
        uids.push_back(uid.name());
      }
    }
  }
  return uids;
}

// Whether a block type makes HSLP bits: a setting of a value of that category, which the region of a power tile takes.
bool makes_hslp_bits(const DBCM_INTENT& intent) {
  const auto is_hslp = [](const DBCM_ATTRIBUTE::VALUE& value) {
    return std::ranges::any_of(value.categories, [](CVSYM category) { return category.name() == "HSLP"; });
  };
  // Looks at the intent's own attributes first and then goes down into its children, stopping at
  // the first hit. Only attributes for which is_pr() holds count, so an HSLP value of another
  // attribute does not make a power tile.
  return std::ranges::any_of(intent.get_attributes(),
                             [&](const DBCM_ATTRIBUTE& attribute) {
                               return attribute.is_pr() && std::ranges::any_of(attribute.get_values(), is_hslp);
                             }) ||
         std::ranges::any_of(intent.get_children(),
                             [](const DBCM_INTENT::CHILD& child) { return makes_hslp_bits(child.intent); });
}

bool is_power_tile(const ASMMDB_ITYPE_PBLOCK& block, const DBCM_DEVICE& design) {
  // The text of the type's name joins the two sides: the database knows the block's type, and the
  // design holds the intent under the same name. A type without an intent in the design counts as
  // no power tile.
  const DBCM_INTENT* intent = design.get_intent(DBCM_SYMBOL(block.get_type().str()));
  return intent != nullptr && makes_hslp_bits(*intent);
}

// The power tiles of the part, for the nearest names of a refusal.
std::vector<std::string_view> power_tile_uids(const ASMMDB_ITYPE_SECTORS& sectors, const DBCM_DEVICE& design) {
  std::vector<std::string_view> uids;
  for (const ASMMDB_TYPE_SECTOR_INSTANCE* sector : all_sectors(sectors)) {
    const ASMMDB_ITYPE_PBLOCKS& pblocks = sector->get_sector_type()->get_pblocks();
    for (int index = 0; index < pblocks.size(); ++index) {
      const ASMMDB_SYMBOL uid = sector->get_instance_uid(index);
      // is_power_tile walks a tree of intents, so the two cheap tests stand before it.
      if (sector->get_type() == POF_SECTOR_TYPE::CORE && uid.is_not_null() &&
          is_power_tile(pblocks.get(index), design)) {
        uids.emplace_back(uid.str());
      }
    }
  }
  return uids;
}

// The kinds of sector whose place the HPIO hash looks up.
std::vector<POF_SECTOR_TYPE> hpio_kinds(bool hbm) {
  std::vector<POF_SECTOR_TYPE> kinds{POF_SECTOR_TYPE::IO, POF_SECTOR_TYPE::PIO, POF_SECTOR_TYPE::HNOC};
  if (hbm) {
    kinds.push_back(POF_SECTOR_TYPE::UIB);
  }
  return kinds;
}

}  // namespace

DBCM_DESIGN_NAMES::DBCM_DESIGN_NAMES(std::string part, const std::string& die, DEV_FAMILY_ENUM family)
    : m_part(std::move(part)), m_family(family) {
  m_factory = asmmdb_get_type_factory_registry().get_type_factory(die);
  // The message takes m_part, since `part` has been moved from by now. The test has to come before
  // the next statement, which goes through m_factory.
  msg_require(m_factory != nullptr, "the device %s of part %s has no database", die, m_part);
  m_device = m_factory->get_devices().find(m_factory->get_symbols().find(die));
  msg_require(m_device != nullptr, "the database of part %s lacks its device %s", m_part, die);
}

// Returns the database's own sector, not a copy. The name is tried as it stands first, and the
// family's database name for it only if the symbols do not know the first.
const ASMMDB_TYPE_SECTOR_INSTANCE& DBCM_DESIGN_NAMES::check_sector(const std::string& name) const {
  const ASMMDB_ISYMBOLS& symbols = m_factory->get_symbols();
  ASMMDB_SYMBOL symbol = symbols.find(name);
  if (symbol.is_null()) {
    symbol = symbols.find(dev_database_sector_name(m_family, name));
  }
  // The look-up also answers for the uid of a block, which names no sector.
  const ASMMDB_TYPE_SECTOR_INSTANCE& sector = m_device->get_sectors().get_sector_id(symbol);
  // Both tests are needed: the look-up above is made even with a null symbol, and a block's uid
  // gives a known symbol but a sector of another name.
  if (symbol.is_null() || sector.get_instance() != symbol) {
    dbcm_fail_unknown(name, sector_names(m_device->get_sectors()), "part %s has no such sector", m_part);
  }
  return sector;
}

// Checks the type by itself, then the uid, then that the two agree, so the error tells which of
// them is wrong.
void DBCM_DESIGN_NAMES::check_instance(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const std::string& uid,
                                       const std::string& type) const {
  const ASMMDB_ISYMBOLS& symbols = m_factory->get_symbols();
  const ASMMDB_SYMBOL type_symbol = symbols.find(type);
  if (m_factory->get_blocks().find(type_symbol) == nullptr) {
    dbcm_fail_unknown(type, block_types_of(*m_factory), "its type %s is no block type of part %s", DBCM_NAME, m_part);
  }

  // A sector's own uids lead back to it; those of a sector of the same type would find a block here too.
  const ASMMDB_SYMBOL uid_symbol = symbols.find(uid);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  // The answer comes from the sector's type, so it is the same for all sectors of that type and
  // cannot tell by itself whether the uid belongs to this one.
  const std::span<const int> indexes = pblocks.get_indexes(uid_symbol);
  const bool is_own = uid_symbol.is_not_null() &&
                      m_device->get_sectors().get_sector_id(uid_symbol).get_instance() == sector.get_instance();
  if (!is_own || indexes.empty() || indexes.front() < 0) {
    fail_on_uid(sector, uid, uid_symbol, indexes);
  }
  // From here on `indexes` has a first entry that is not negative, which makes this access valid.
  const ASMMDB_SYMBOL placed_type = pblocks.get(indexes.front()).get_type();
  msg_require(placed_type == type_symbol, "its uid is a block of type %s, not %s", placed_type.str(),
              gen_shown_name(type));
}

// Asks the design first and the part's kind of sector second. A block that the part has but the
// design does not use gets a message of its own, as its name is spelled correctly and near names
// would not help.
void DBCM_DESIGN_NAMES::check_region_block(const std::string& uid, const DBCM_DEVICE& design) const {
  const ASMMDB_ITYPE_SECTORS& sectors = m_device->get_sectors();
  const ASMMDB_SYMBOL symbol = m_factory->get_symbols().find(uid);
  // The look-up also answers for the name of a sector.
  const ASMMDB_TYPE_SECTOR_INSTANCE& sector = sectors.get_sector_id(symbol);
  if (design.get_tree().find(DBCM_SYMBOL(uid)) == DBCM_TREE::INVALID) {
    // All three must hold for the uid to be a block of the part: the symbol is known, it is not
    // the sector's own name, and a sector was found, for which MAX_TYPE stands as the answer
    // "none".
    if (symbol.is_not_null() && sector.get_instance() != symbol && sector.get_type() != POF_SECTOR_TYPE::MAX_TYPE) {
      msg_fail("block %s of sector %s has no instance in the design", uid, sector.get_instance().str());
    }
    dbcm_fail_unknown(uid, core_uids(design, m_factory->get_symbols(), sectors),
                      "block %s is no instance of the design", DBCM_NAME);
  }
  require_core(sector, "block", uid);
}

void DBCM_DESIGN_NAMES::check_initialized_ram(const std::string& uid, const DBCM_DEVICE& design) const {
  // Has to come first: once it returns, the uid is an instance of the design in a core sector, and
  // the steps below rely on that.
  check_region_block(uid, design);
  const ASMMDB_SYMBOL symbol = m_factory->get_symbols().find(uid);
  const ASMMDB_TYPE_SECTOR_INSTANCE& sector = m_device->get_sectors().get_sector_id(symbol);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  const std::span<const int> indexes = pblocks.get_indexes(symbol);
  // Only a block's ERAM bits go into the initialized-RAM mask.
  const bool has_ram = std::ranges::any_of(
      indexes, [&](int index) { return index >= 0 && pblocks.get(index).covers(IASMMDB_PARSE_SECTION_TYPE::ERAM); });
  msg_require(has_ram, "block %s of type %s is no RAM: it has no ERAM bits to hold initial contents", uid,
              pblocks.get(indexes.front()).get_type().str());
}

// Unlike check_region_block, this does not ask that the tile be an instance of the design; the
// design only supplies the intents that tell a power tile from another block.
void DBCM_DESIGN_NAMES::check_power_tile(const std::string& uid, const DBCM_DEVICE& design) const {
  const ASMMDB_ITYPE_SECTORS& sectors = m_device->get_sectors();
  const ASMMDB_SYMBOL symbol = m_factory->get_symbols().find(uid);
  // The look-up also answers for the name of a sector, and knows no other name.
  const ASMMDB_TYPE_SECTOR_INSTANCE& sector = sectors.get_sector_id(symbol);
  if (symbol.is_null() || sector.get_instance() == symbol || sector.get_type() == POF_SECTOR_TYPE::MAX_TYPE) {
    dbcm_fail_unknown(uid, core_block_uids(sectors), "power tile %s is no block of part %s", DBCM_NAME, m_part);
  }
  require_core(sector, "power tile", uid);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  const ASMMDB_ITYPE_PBLOCK& block = pblocks.get(pblocks.get_indexes(symbol).front());
  if (!is_power_tile(block, design)) {
    const std::vector<std::string_view> tiles = power_tile_uids(sectors, design);
    // With no power tile in the part there are no near names to offer, so the message says that
    // instead.
    msg_require(!tiles.empty(),
                "power tile %s is no power tile: part %s has none, as no block type of it makes HSLP bits", uid,
                m_part);
    dbcm_fail_unknown(uid, tiles, "power tile %s is no power tile: its type %s makes no HSLP bits", DBCM_NAME,
                      block.get_type().str());
  }
}

void DBCM_DESIGN_NAMES::check_hpio_sector(std::uint32_t x0, std::uint32_t x1, bool hbm) const {
  const ASMMDB_ITYPE_SECTORS& sectors = m_device->get_sectors();
  // Kinds may share a place, and the set keeps it once and in order. IO and PIO at (0, 1) and HNOC
  // at (2, 0) are listed as "(0, 1), (2, 0)".
  std::set<std::pair<int, int>> places;
  for (const POF_SECTOR_TYPE kind : hpio_kinds(hbm)) {
    const ASMMDB_TYPE_GRID_SIZE size = sectors.get_grid_size(kind);
    for (int place_x0 = 0; place_x0 < size.m_num_x0; ++place_x0) {
      for (int place_x1 = 0; place_x1 < size.m_num_x1; ++place_x1) {
        if (!sectors.get_sectors_at(kind, place_x0, place_x1).empty()) {
          places.emplace(place_x0, place_x1);
        }
      }
    }
  }
  // The database counts places in int. A coordinate too large for it turns negative, as 4294967295
  // turns into -1, and so matches no place, since the loops start at 0.
  if (places.contains({static_cast<int>(x0), static_cast<int>(x1)})) {
    return;
  }
  std::string known;
  for (const auto& [place_x0, place_x1] : places) {
    known += msg_text("%s(%d, %d)", known.empty() ? "" : ", ", place_x0, place_x1);
  }
  msg_fail("part %s has no sector there that the HPIO hash covers (IO, PIO or HNOC%s); %s", m_part,
           hbm ? ", or UIB with hbm" : "", known.empty() ? "it has none" : "it has them at " + known);
}
