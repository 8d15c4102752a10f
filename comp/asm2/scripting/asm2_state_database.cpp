// The scripting state: questions about the device database itself.

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string_view>

#include "dev_sys.h"
#include "gen_string.h"
#include "scripting/asm2_state.h"
#include "support/asm2_module.h"

// Answers questions that name a device, block type or attribute as text. Apart from the device and
// part lists, which come straight from the registry, a query turns the device name into a type
// factory, resolves the other names as symbols of that factory, and reads the answer from the
// types found. The lookup helpers return references into the factory and report an unknown name
// through asm2_fail_unknown. Instances are listed in one of two ways, chosen by the device's
// family.
ASM2_MODULE("asm2_state");

namespace {

using NAMES = ASM2_ISCRIPTING0::NAMES;

// The name must already be in the form the factory uses, since no translation by
// get_device_name_of happens here.
const ASMMDB_ITYPE_DEVICE& get_device_type(const ASMMDB_ITYPE_FACTORY& factory, std::string_view name) {
  const ASMMDB_SYMBOL symbol = factory.get_symbols().find(name);
  const ASMMDB_ITYPE_DEVICE* device = factory.get_devices().find(symbol);
  if (device == nullptr) {
    // A null symbol means the factory has never heard of the name; otherwise the name exists but
    // belongs to something other than a device. The dereference below relies on this call not
    // returning.
    asm2_fail_unknown(symbol.is_null() ? "Unknown device name: %s" : "Unknown device type: %s", name,
                      asm2_names_of(factory.get_devices()));
  }
  return *device;
}

const ASMMDB_ITYPE_BLOCK& get_block(const ASMMDB_ITYPE_FACTORY& factory, const char* name) {
  const ASMMDB_ITYPE_BLOCK* block = factory.get_blocks().find(factory.get_symbols().find(name));
  if (block == nullptr) {
    asm2_fail_unknown("Unknown block type %s", name, asm2_names_of(factory.get_blocks()));
  }
  return *block;
}

// Resolves the attribute within one block type. Callers may pass their own error text, which must
// keep one %s for the attribute.
const ASMMDB_ITYPE_A2B_ROW& get_row(const ASMMDB_ITYPE_FACTORY& factory, const char* block, const char* attribute,
                                    const char* error = "Unknown attribute = %s") {
  // The list of known attributes can be offered only when the block type was found; otherwise the
  // list is empty.
  const auto fail = [&](const ASMMDB_ITYPE_BLOCK* type) {
    asm2_fail_unknown(error, attribute, type != nullptr ? asm2_names_of(type->get_attributes()) : NAMES());
  };
  // A name that no block type has is told before the block type.
  const ASMMDB_SYMBOL symbol = factory.get_symbols().find(attribute);
  // With both names unknown, the error is therefore about the attribute. With a known attribute
  // symbol and an unknown block, get_block reports the block instead.
  if (symbol.is_null()) {
    fail(factory.get_blocks().find(factory.get_symbols().find(block)));
  }
  const ASMMDB_ITYPE_BLOCK& type = get_block(factory, block);
  const ASMMDB_ITYPE_A2B_ROW* row = type.get_a2b().find(symbol);
  if (row == nullptr) {
    fail(&type);
  }
  return *row;
}

// Matches substrings, so a family name may carry text before or after the word.
bool contains_any(std::string_view family, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return family.find(word) != std::string_view::npos; });
}

// The indexes of the placed blocks that listings show, of one type when it is given.
std::vector<int> get_listed_pblocks(const ASMMDB_ITYPE_PBLOCKS& pblocks, std::optional<ASMMDB_SYMBOL> block) {
  std::vector<int> listed;
  const auto is_listed = [&](int index) { return !pblocks.get(index).is_unlisted(); };
  if (block) {
    std::ranges::copy_if(pblocks.get_indexes_of_type(*block), std::back_inserter(listed), is_listed);
  } else {
    for (int index = 0; index < pblocks.size(); ++index) {
      if (is_listed(index)) {
        listed.push_back(index);
      }
    }
  }
  return listed;
}

// The first generation has one sector. A uid of several placed blocks is listed for each.
std::vector<ASMMDB_SYMBOL> get_placed_uids(const ASMMDB_ITYPE_SECTORS& layout, ASMMDB_SYMBOL block) {
  // Only the first sector type is read, and a layout without sector types gives an empty list.
  std::vector<ASMMDB_SYMBOL> uids;
  if (!layout.get_sector_types().empty()) {
    const ASMMDB_ITYPE_PBLOCKS& pblocks = layout.get_sector_types().get(0).get_pblocks();
    for (const int index : get_listed_pblocks(pblocks, block)) {
      uids.push_back(pblocks.get(index).get_uid());
    }
  }
  return uids;
}

// The sectors of one sector type, and its placed blocks of the type asked for.
struct CANDIDATES {
  const ASMMDB_ITYPE_PBLOCKS& pblocks;
  ASMMDB_ITYPE_SECTORS::SECTOR_IDS ids;
  std::vector<int> listed;
};

}  // namespace

// Each once, in the order found. A uid is marked as seen by a bit for its symbol's number: a device's uids have
// neighbouring numbers, so that map is much smaller than a set of the uids, and stays in the cache on a large device.
std::vector<ASMMDB_SYMBOL> asm2_instance_uids(const ASMMDB_ITYPE_SECTORS& layout, std::optional<ASMMDB_SYMBOL> block) {
  // The listing of placed blocks is worked out once per sector type here, then reused for the
  // sectors of that type below.
  std::vector<CANDIDATES> places;
  std::size_t num_candidates = 0;
  for (const ASMMDB_ITYPE_SECTOR& sector_type : layout.get_sector_types()) {
    const ASMMDB_ITYPE_PBLOCKS& pblocks = sector_type.get_pblocks();
    places.push_back({pblocks, layout.get_sector_ids(sector_type.get_name()), get_listed_pblocks(pblocks, block)});
    // An upper bound for the reserve: 3 sectors with 4 listed blocks count as 12, though null uids
    // are skipped later.
    num_candidates += places.back().ids.size() * places.back().listed.size();
  }

  std::vector<ASMMDB_SYMBOL> candidates;
  candidates.reserve(num_candidates);
  for (const auto& [pblocks, ids, listed] : places) {
    for (const ASMMDB_TYPE_SECTOR_INSTANCE* id : ids) {
      for (const int index : listed) {
        // Symbol 0 stands for no instance.
        if (const ASMMDB_SYMBOL uid = id->get_instance_uid(index); uid.is_not_null()) {
          candidates.push_back(uid);
        }
      }
    }
  }
  // The minimum and maximum of an empty range are undefined, so this return has to come first.
  if (candidates.empty()) {
    return candidates;
  }

  const auto span = std::ranges::minmax(candidates);
  // One bit per number from the smallest to the largest uid. Uids 105, 103, 105 need 3 bits, and
  // adding 1 after widening to size_t keeps a full span from overflowing. This relies on symbols
  // being ordered by their numbers.
  std::vector<bool> is_seen(std::size_t{span.max.get_value() - span.min.get_value()} + 1);
  // In the example the bits are 2, 0 and 2, so the third uid is dropped and 105, 103 remain. The
  // lambda captures by reference, so copies of it share one map.
  std::erase_if(candidates, [&](ASMMDB_SYMBOL uid) {
    const std::size_t bit = uid.get_value() - span.min.get_value();
    const bool is_repeat = is_seen[bit];
    is_seen[bit] = true;
    return is_repeat;
  });
  return candidates;
}

// DEV_DEVICE_GENERIC is taken as no match: the text then passes through unchanged, letter case
// included. Any other result is replaced by the lower-case name of the enum value.
std::string ASM2_STATE::get_device_name_of(const std::string& device) {
  const DEV_DEVICE_ENUM known = dstr_get_dev_device_enum_by_string(device);
  return known == DEV_DEVICE_GENERIC ? device : stl_tolower(dstr_get_debug_string(known));
}

const ASMMDB_ITYPE_FACTORY& ASM2_STATE::get_type_factory(const std::string& device) {
  const ASMMDB_ITYPE_FACTORY* factory = m_registry.get_type_factory(get_device_name_of(device));
  if (factory == nullptr) {
    // The error quotes the name as the caller wrote it, not the translated one.
    asm2_fail_unknown("Unknown device name: %s", device, m_registry.get_devices());
  }
  return *factory;
}

NAMES ASM2_STATE::get_devices() { return m_registry.get_devices(); }

NAMES ASM2_STATE::get_parts(const char* device) { return m_registry.get_parts(device); }

NAMES ASM2_STATE::get_block_types(const char* device) { return asm2_names_of(get_type_factory(device).get_blocks()); }

NAMES ASM2_STATE::get_uids(const char* device, const char* block) {
  const ASMMDB_ITYPE_FACTORY& factory = get_type_factory(device);
  // get_type_factory translates the name itself, but get_device_type does not, so it is translated
  // here too.
  const ASMMDB_ITYPE_DEVICE& type = get_device_type(factory, get_device_name_of(device));
  const std::string& family = type.get_info().m_family.str();
  const bool is_first_generation = contains_any(family, {"velshar", "oskra10"});
  // A family in neither list stops the query, so a new family must be added to one of them.
  msg_require(is_first_generation || contains_any(family, {"orvik", "brismark", "maudric"}),
              "Unrecognized device family");
  const ASMMDB_SYMBOL symbol = factory.get_symbols().find(block);
  if (symbol.is_null()) {
    asm2_fail_unknown("Unknown block type = %s", block, asm2_names_of(factory.get_blocks()));
  }
  // The first-generation list can repeat a uid, while the other has each uid once.
  return asm2_names_of(is_first_generation ? get_placed_uids(type.get_sectors(), symbol)
                                           : asm2_instance_uids(type.get_sectors(), symbol));
}

NAMES ASM2_STATE::get_bit_names(const char* device, const char* block) {
  return asm2_names_of(get_block(get_type_factory(device), block).get_bits());
}

NAMES ASM2_STATE::get_attribute_names(const char* device, const char* block) {
  return asm2_names_of(get_block(get_type_factory(device), block).get_attributes());
}

NAMES ASM2_STATE::get_bit_names_for_attribute(const char* device, const char* block, const char* attribute) {
  return asm2_names_of(get_row(get_type_factory(device), block, attribute).get_bit_names());
}

NAMES ASM2_STATE::get_attribute_values(const char* device, const char* block, const char* attribute) {
  return asm2_names_of(get_row(get_type_factory(device), block, attribute).get_value_type().get_values());
}

NAMES ASM2_STATE::get_annotated_attribute_values(const char* device, const char* block, const char* attribute) {
  const ASMMDB_ITYPE_A2B_ROW& row = get_row(get_type_factory(device), block, attribute);
  NAMES settings = asm2_names_of(row.get_value_type().get_values());
  for (std::size_t index = 0; index < settings.size(); ++index) {
    // Names and settings are parallel lists, so index must mean the same value in both. A value ON
    // with bits one, zero, one becomes "ON : 101"; a bit that asmmdb_is_one rejects is written as
    // 0.
    settings[index] += " : ";
    for (const IASMMDB::BIT_VALUE value : row.get_settings()[index]) {
      settings[index] += asmmdb_is_one(value) ? '1' : '0';
    }
  }
  return settings;
}

bool ASM2_STATE::get_attribute_has_dont_care(const char* device, const char* block, const char* attribute) {
  const ASMMDB_ITYPE_A2B_ROW& row =
      get_row(get_type_factory(device), block, attribute, "get_attribute_has_dont_care: Unknown attribute = %s");
  // True as soon as one value has one bit that is not strong. An attribute without settings gives
  // false.
  return std::ranges::any_of(row.get_settings(), [](const std::vector<IASMMDB::BIT_VALUE>& values) {
    return !std::ranges::all_of(values, asmmdb_is_strong);
  });
}

// Has three outcomes: "undefined" when there is no CORE sector at x, y or no placed block owns the
// position, an empty string when the bit is owned but unnamed, and otherwise the bit's name.
std::string ASM2_STATE::get_cram_bitname_by_address(const char* device, int x, int y, int bdata, int badd) {
  constexpr const char* NO_BLOCK = "undefined";
  const std::string name = stl_tolower(device);
  const ASMMDB_ITYPE_SECTOR* sector_type =
      get_device_type(get_type_factory(name), name).get_sectors().get_sector_type(POF_SECTOR_TYPE::CORE, x, y);
  if (sector_type == nullptr) {
    return NO_BLOCK;
  }
  const ASMMDB_ITYPE_SECTION& cram = sector_type->get_bounds().get_section(SECTION::CRAM);
  msg_vdebug(MSG_D_MED, "core_sector - %d , %d, data_width - %u , add_width - %u", x, y, cram.get_data_width(),
             cram.get_address_width());
  // An address outside the section has the invalid position, which no block holds.
  const ASMMDB_TYPE_DPOS position = sector_type->get_position(SECTION::CRAM, bdata, badd);
  if (sector_type->get_pblocks().find_owner(position) < 0) {
    return NO_BLOCK;
  }
  const ASMMDB_SYMBOL abit = sector_type->get_abit_name(position);
  if (abit.is_null()) {
    // The marker goes to standard output while the caller receives an empty string, so the two
    // cases without a name can be told apart.
    std::cout << "<UNDEFINED>";
    return {};
  }
  return abit.str();
}
