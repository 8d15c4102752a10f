#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "asmmdb_registry.h"
#include "dbcm_design.h"
#include "dbcm_names_loading.h"
#include "msg_check.h"

namespace {

// Designs for this family call their one core sector "CB_0_0", which the assembly takes for "CORE_0_0".
constexpr DEV_FAMILY_ENUM FAMILY_WITH_CB_SECTOR{44};

constexpr std::size_t MAX_SUGGESTIONS = 5;

// The letters to insert, delete or replace to turn the one name into the other.
std::size_t edit_distance(std::string_view name, std::string_view candidate) {
  // Once the first i letters of the name are taken, entry j is the distance to the candidate's first j letters.
  std::vector<std::size_t> row(candidate.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i + 1;
    for (std::size_t j = 0; j < candidate.size(); ++j) {
      const std::size_t above = row[j + 1];
      row[j + 1] = std::min({above + 1, row[j] + 1, diagonal + (name[i] == candidate[j] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

// How far a name lies from a candidate: 0 for the name itself, 1 for a candidate that the name begins or ends (a name
// cut short, or one without its place prefix, as "lab0" for "x0y0_lab0"), and else one more than the edit distance,
// so that those come first.
std::size_t distance(std::string_view name, std::string_view candidate) {
  if (candidate == name) {
    return 0;
  }
  if (candidate.starts_with(name) || candidate.ends_with(name)) {
    return 1;
  }
  return 1 + edit_distance(name, candidate);
}

// ", only A, B" when there are no more names than are shown, or else ", the nearest are A, B, C, D, E": the nearest
// first, then in name order. Empty when there are none.
std::string suggest(std::string_view name, std::vector<std::string_view> names) {
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());

  std::vector<std::pair<std::size_t, std::string_view>> ranked;
  ranked.reserve(names.size());
  for (const std::string_view candidate : names) {
    ranked.emplace_back(distance(name, candidate), candidate);
  }
  const auto shown = ranked.begin() + static_cast<std::ptrdiff_t>(std::min(MAX_SUGGESTIONS, ranked.size()));
  std::partial_sort(ranked.begin(), shown, ranked.end());

  std::string text;
  for (auto entry = ranked.begin(); entry != shown; ++entry) {
    text += text.empty() ? (ranked.size() <= MAX_SUGGESTIONS ? ", only " : ", the nearest are ") : ", ";
    text += entry->second;
  }
  return text;
}

std::vector<std::string_view> sector_names(const ASMMDB_ITYPE_SECTORS& sectors) {
  std::vector<std::string_view> names;
  for (const POF_SECTOR_TYPE kind : sectors.get_kinds()) {
    const ASMMDB_TYPE_GRID_SIZE size = sectors.get_grid_size(kind);
    for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
      for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
        for (const ASMMDB_TYPE_SECTOR_INSTANCE* sector : sectors.get_sectors_at(kind, x0, x1)) {
          names.emplace_back(sector->get_instance().str());
        }
      }
    }
  }
  return names;
}

std::vector<std::string_view> uids_of(const ASMMDB_TYPE_SECTOR_INSTANCE& sector) {
  std::vector<std::string_view> uids;
  for (int index = 0; index < sector.get_sector_type()->get_pblocks().size(); ++index) {
    if (const ASMMDB_SYMBOL uid = sector.get_instance_uid(index); uid.is_not_null()) {
      uids.emplace_back(uid.str());
    }
  }
  return uids;
}

// Refuses a uid. A design names a block by its uid in the sector, not by the name that the sector's type places it
// under, so for that name the error gives the uid. `indexes` are the blocks that the uid names in the sector's type.
[[noreturn]] void fail_on_uid(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const std::string& uid,
                              ASMMDB_SYMBOL uid_symbol, std::span<const int> indexes) {
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  if (uid_symbol.is_not_null() && !indexes.empty() && indexes.front() >= 0 &&
      pblocks.get(indexes.front()).get_uid() == uid_symbol) {
    if (const ASMMDB_SYMBOL own = sector.get_instance_uid(indexes.front()); own.is_not_null()) {
      msg_fail("its uid is no block of the sector; in this sector it is %s", own.str());
    }
  }
  msg_fail("its uid is no block of the sector%s", suggest(uid, uids_of(sector)));
}

std::vector<std::string_view> block_types_of(const ASMMDB_ITYPE_FACTORY& factory) {
  std::vector<std::string_view> types;
  for (const ASMMDB_ITYPE_BLOCK& block : factory.get_blocks()) {
    types.emplace_back(block.get_name().str());
  }
  return types;
}

}  // namespace

DBCM_DESIGN_NAMES::DBCM_DESIGN_NAMES(std::string part, const std::string& die, DEV_FAMILY_ENUM family)
    : m_part(std::move(part)), m_has_cb_sector(family == FAMILY_WITH_CB_SECTOR) {
  m_factory = asmmdb_get_type_factory_registry().get_type_factory(die);
  msg_require(m_factory != nullptr, "the device %s of part %s has no database", die, m_part);
  m_device = m_factory->get_devices().find(m_factory->get_symbols().find(die));
  msg_require(m_device != nullptr, "the database of part %s lacks its device %s", m_part, die);
}

const ASMMDB_TYPE_SECTOR_INSTANCE& DBCM_DESIGN_NAMES::check_sector(const std::string& name) const {
  const ASMMDB_ISYMBOLS& symbols = m_factory->get_symbols();
  ASMMDB_SYMBOL symbol = symbols.find(name);
  if (symbol.is_null() && m_has_cb_sector && name == "CB_0_0") {
    symbol = symbols.find("CORE_0_0");
  }
  // The look-up also answers for the uid of a block, which names no sector.
  const ASMMDB_TYPE_SECTOR_INSTANCE& sector = m_device->get_sectors().get_sector_id(symbol);
  if (symbol.is_null() || sector.get_instance() != symbol) {
    msg_fail("part %s has no such sector%s", m_part, suggest(name, sector_names(m_device->get_sectors())));
  }
  return sector;
}

void DBCM_DESIGN_NAMES::check_instance(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const std::string& uid,
                                       const std::string& type) const {
  const ASMMDB_ISYMBOLS& symbols = m_factory->get_symbols();
  const ASMMDB_SYMBOL type_symbol = symbols.find(type);
  if (m_factory->get_blocks().find(type_symbol) == nullptr) {
    msg_fail("its type %s is no block type of part %s%s", type, m_part, suggest(type, block_types_of(*m_factory)));
  }

  // A sector's own uids lead back to it; those of a sector of the same type would find a block here too.
  const ASMMDB_SYMBOL uid_symbol = symbols.find(uid);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_sector_type()->get_pblocks();
  const std::span<const int> indexes = pblocks.get_indexes(uid_symbol);
  const bool is_own = uid_symbol.is_not_null() &&
                      m_device->get_sectors().get_sector_id(uid_symbol).get_instance() == sector.get_instance();
  if (!is_own || indexes.empty() || indexes.front() < 0) {
    fail_on_uid(sector, uid, uid_symbol, indexes);
  }
  const ASMMDB_SYMBOL placed_type = pblocks.get(indexes.front()).get_type();
  msg_require(placed_type == type_symbol, "its uid is a block of type %s, not %s", placed_type.str(), type);
}

std::string dbcm_suggest_names(std::string_view name, std::vector<std::string_view> names) {
  return suggest(name, std::move(names));
}
