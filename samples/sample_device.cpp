/*
 * Implements the builders that put a device description together and the lookups that the writers
 * use on it. A block type grows step by step: a section is opened first, then attributes add named
 * bits, and add_bit() gives each new bit the next free abit of the last section. Sectors refer to
 * their types by name, and the names of their block instances are worked out on request. The order
 * of the calls therefore decides the addresses of bits and the uid prefixes of sectors.
 */
#include "sample_device.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "gen_string.h"

namespace {

struct FAMILY_DIRECTORY {
  std::string_view m_family;
  std::string_view m_directory;
};

// The assembler looks for the format files of these families by their process. Any other family goes by its name.
constexpr std::array PROCESS_DIRECTORIES{
    FAMILY_DIRECTORY{"orvik", "14nm"},
    FAMILY_DIRECTORY{"brismark", "10nm"},
    FAMILY_DIRECTORY{"maudric", "kestra16nm"},
};

// The characters of a pattern, in the order of the bit values.
constexpr std::string_view PATTERN_CHARACTERS = "-lh01";

// Serves const and mutable lists alike, as the constness of LIST carries over to the result. The
// first entry of that name wins.
template <class LIST>
auto& get_named(LIST& list, std::string_view name) {
  const auto found = std::ranges::find(list, name, &LIST::value_type::m_name);
  if (found == list.end()) {
    throw std::out_of_range("the description has no \"" + std::string(name) + '"');
  }
  return *found;
}

// The stem "mux/select" with a count of 2 gives "mux_select_0" and "mux_select_1".
std::vector<std::string> make_bit_names(std::string stem, std::size_t count) {
  std::ranges::replace(stem, '/', '_');
  std::vector<std::string> names;
  for (std::size_t bit = 0; bit < count; ++bit) {
    names.push_back(stem + '_' + std::to_string(bit));
  }
  return names;
}

// The abit that follows `count` others in a section, which grows to hold it unless it is made of chains.
SAMPLE_ABIT allocate_abit(const std::string& name, SAMPLE_SECTION& section, std::uint32_t count) {
  if (section.get_dimension() == 2) {
    // Addresses run fastest. With an address width of 4, the abit after 5 others lands at data 1,
    // address 1, and the section grows to a data width of 2. The address width must not be 0.
    const std::uint32_t data = count / section.m_address_width;
    section.m_data_width = std::max(section.m_data_width, data + 1);
    return {name, section.m_kind, data, count % section.m_address_width};
  }
  // A 1-D section without chains counts as a single chain 0, so the index is simply the running
  // count.
  if (section.m_chains.empty()) {
    section.m_data_width = std::max(section.m_data_width, count + 1);
    return {name, section.m_kind, 0, count};
  }
  std::uint32_t chain = 0;
  // Takes off the full chains until the count falls inside one. With lengths 5 and 3, the abit
  // after 6 others is at chain 1, index 1. After 8 abits both chains are full, and at() throws
  // std::out_of_range.
  for (; count >= section.m_chains.at(chain).m_num_bits; ++chain) {
    count -= section.m_chains[chain].m_num_bits;
  }
  return {name, section.m_kind, chain, count};
}

}  // namespace

SAMPLE_SECTION SAMPLE_SECTION::of_chains(SAMPLE_KIND kind, const std::vector<std::uint32_t>& lengths) {
  SAMPLE_SECTION section{kind};
  for (const std::uint32_t length : lengths) {
    // The width so far is the offset of the next chain, so it is read before it grows. Lengths 5
    // and 12 give the offsets 0 and 8 and a width of 24.
    section.m_chains.push_back({section.m_data_width, length});
    section.m_data_width += 8 * cvtl_bytes_for_bits(length);
  }
  return section;
}

std::vector<IASMMDB::BIT_VALUE> SAMPLE_VALUE::get_bit_values() const {
  std::vector<IASMMDB::BIT_VALUE> values;
  for (const char character : m_pattern) {
    // The index of the character is the bit value: "1h" gives 4 and 2. The values keep the order
    // of the attribute's bits.
    const std::size_t value = PATTERN_CHARACTERS.find(character);
    if (value == std::string_view::npos) {
      throw std::invalid_argument("\"" + m_pattern + "\" is no bit pattern");
    }
    values.push_back(static_cast<IASMMDB::BIT_VALUE>(value));
  }
  return values;
}

SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::in_section(SAMPLE_KIND kind, std::uint32_t address_width) {
  m_sections.push_back({kind, 0, address_width});
  return *this;
}

SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::in_chains(SAMPLE_KIND kind, const std::vector<std::uint32_t>& lengths) {
  m_sections.push_back(SAMPLE_SECTION::of_chains(kind, lengths));
  return *this;
}

SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::add_bit(const std::string& name) {
  // A known name is accepted silently, which is what lets several attributes share a bit. The bit
  // keeps the abit that it got first.
  if (std::ranges::find(m_bits, name, &SAMPLE_BIT::m_name) != m_bits.end()) {
    return *this;
  }
  m_bits.push_back({name});
  if (!m_sections.empty()) {
    SAMPLE_SECTION& last = m_sections.back();
    // Abits are counted by kind and not by section, so the numbering relies on a footprint that
    // has one section of each kind.
    const auto count = std::ranges::count(m_abits, last.m_kind, &SAMPLE_ABIT::m_kind);
    m_abits.push_back(allocate_abit(name, last, static_cast<std::uint32_t>(count)));
  }
  return *this;
}

SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::add_enumeration(const std::string& name, std::vector<SAMPLE_VALUE> values,
                                                      std::vector<std::string> bits) {
  SAMPLE_ATTRIBUTE& added = m_attributes.emplace_back(SAMPLE_ATTRIBUTE{name});
  // The size of the first pattern decides how many bits are made; the other patterns are not
  // compared with it. All reads of `values` have to come before it is moved from below. An empty
  // list makes at() throw.
  added.m_bits = bits.empty() ? make_bit_names(name, values.at(0).m_pattern.size()) : std::move(bits);
  added.m_default = values.at(0).m_name;
  added.m_is_pr = std::ranges::any_of(values, [](const SAMPLE_VALUE& value) { return !value.m_categories.empty(); });
  added.m_values = std::move(values);
  for (const std::string& bit : added.m_bits) {
    add_bit(bit);
  }
  return *this;
}

// The n-th bit is driven by position n of the vector. The width must be above 0, since
// is_enumeration() takes 0 for an enumeration, and the number of names in `bits` is not compared
// with it.
SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::add_vector(const std::string& name, std::uint32_t width,
                                                 std::vector<std::string> bits) {
  SAMPLE_ATTRIBUTE& added = m_attributes.emplace_back(SAMPLE_ATTRIBUTE{name});
  added.m_bits = bits.empty() ? make_bit_names(name, width) : std::move(bits);
  added.m_width = width;
  for (const std::string& bit : added.m_bits) {
    added.m_positions.push_back(static_cast<std::uint32_t>(added.m_positions.size()));
    add_bit(bit);
  }
  return *this;
}

SAMPLE_BLOCK_TYPE& SAMPLE_BLOCK_TYPE::add_prefix(const std::string& path) {
  std::vector<std::string>& abits = m_prefixes[path];
  for (const SAMPLE_ATTRIBUTE& below : m_attributes) {
    // The slash keeps "mux" from also taking in "mux2/select". The names of bits can stand for
    // abits because add_bit() gives both the same name. A second call for the same path appends to
    // the list again.
    if (below.m_name.starts_with(path + '/')) {
      abits.insert(abits.end(), below.m_bits.begin(), below.m_bits.end());
    }
  }
  return *this;
}

SAMPLE_ATTRIBUTE& SAMPLE_BLOCK_TYPE::attribute(std::string_view name) { return get_named(m_attributes, name); }

SAMPLE_ABIT& SAMPLE_BLOCK_TYPE::abit(std::string_view name) { return get_named(m_abits, name); }

SAMPLE_SECTION& SAMPLE_BLOCK_TYPE::section(SAMPLE_KIND kind) {
  const auto found = std::ranges::find(m_sections, kind, &SAMPLE_SECTION::m_kind);
  // When the kind is not found, the index equals the size and at() throws the promised exception.
  return m_sections.at(static_cast<std::size_t>(found - m_sections.begin()));
}

SAMPLE_SECTOR_TYPE& SAMPLE_SECTOR_TYPE::add_section(SAMPLE_SECTION section) {
  const SAMPLE_SECTION& added = m_sections.emplace_back(std::move(section));
  if (added.m_kind == SAMPLE_KIND::OPTION) {
    // `added` stays valid during this, as a deque does not move its elements when it grows at the
    // end.
    m_sections.push_back({SAMPLE_KIND::SHADOW_OPTION, added.m_data_width});
  }
  return *this;
}

SAMPLE_SECTOR_TYPE& SAMPLE_SECTOR_TYPE::add_section(SAMPLE_KIND kind, std::uint32_t data_width,
                                                    std::uint32_t address_width) {
  // Goes through the other overload so that an OPTION section gets its shadow here as well.
  return add_section({kind, data_width, address_width});
}

SAMPLE_PLACEMENT& SAMPLE_SECTOR_TYPE::place(std::string uid, std::string block_type,
                                            std::vector<SAMPLE_ORIGIN> origins) {
  return m_placements.emplace_back(SAMPLE_PLACEMENT{std::move(uid), std::move(block_type), std::move(origins)});
}

const SAMPLE_SECTION* SAMPLE_SECTOR_TYPE::find_section(SAMPLE_KIND kind) const {
  const auto found = std::ranges::find(m_sections, kind, &SAMPLE_SECTION::m_kind);
  return found == m_sections.end() ? nullptr : &*found;
}

std::string SAMPLE_SECTOR::get_instance_uid(const std::string& placed_uid) const {
  const auto renamed = m_renamed_uids.find(placed_uid);
  // A renamed uid replaces the whole name, prefix included. Otherwise the prefix "core_0_1_" and
  // the placed uid "lut0" give "core_0_1_lut0".
  return renamed == m_renamed_uids.end() ? m_uid_prefix + placed_uid : renamed->second;
}

// m_icd_device is built from m_name, since the parameter has been moved from by then. This works
// because m_name is declared first in the class.
SAMPLE_DEVICE::SAMPLE_DEVICE(std::string name, std::string family)
    : m_name(std::move(name)), m_family(std::move(family)), m_icd_device(m_name + "_icd") {
  m_parts.push_back({m_name + "_part"});
}

SAMPLE_BLOCK_TYPE& SAMPLE_DEVICE::add_block_type(std::string name) {
  return m_block_types.emplace_back(SAMPLE_BLOCK_TYPE{std::move(name)});
}

SAMPLE_SECTOR_TYPE& SAMPLE_DEVICE::add_sector_type(std::string name) {
  return m_sector_types.emplace_back(SAMPLE_SECTOR_TYPE{std::move(name)});
}

SAMPLE_SECTOR& SAMPLE_DEVICE::add_sector(POF_SECTOR_TYPE kind, int x0, int x1, std::string sector_type,
                                         std::string fenra_type) {
  SAMPLE_GRID& grid = m_grids[kind];
  // A new kind starts at 0 by 0, and the grid never shrinks: a sector at (0, 2) makes it at least
  // 1 by 3.
  grid = {std::max(grid.m_num_x0, x0 + 1), std::max(grid.m_num_x1, x1 + 1)};

  SAMPLE_SECTOR sector{kind, x0, x1, std::move(sector_type), std::move(fenra_type)};
  sector.m_instance = std::string(pof_sector_type_name(kind)) + '_' + std::to_string(x0) + '_' + std::to_string(x1);
  if (!sector.m_fenra_type.empty()) {
    sector.m_instance += '_' + sector.m_fenra_type;
  }
  // The search runs before the sector is stored, or it would find itself and even the first of a
  // type would get a prefix. It also has to follow the naming above, because the prefix is made
  // from the finished instance name.
  if (std::ranges::find(m_sectors, sector.m_sector_type, &SAMPLE_SECTOR::m_sector_type) != m_sectors.end()) {
    sector.m_uid_prefix = stl_tolower(sector.m_instance) + '_';
  }
  return m_sectors.emplace_back(std::move(sector));
}

SAMPLE_BLOCK_TYPE& SAMPLE_DEVICE::block_type(std::string_view name) { return get_named(m_block_types, name); }

const SAMPLE_BLOCK_TYPE& SAMPLE_DEVICE::block_type(std::string_view name) const {
  return get_named(m_block_types, name);
}

SAMPLE_SECTOR_TYPE& SAMPLE_DEVICE::sector_type(std::string_view name) { return get_named(m_sector_types, name); }

const SAMPLE_SECTOR_TYPE& SAMPLE_DEVICE::sector_type(std::string_view name) const {
  return get_named(m_sector_types, name);
}

std::string SAMPLE_DEVICE::get_directory() const {
  const auto process = std::ranges::find(PROCESS_DIRECTORIES, m_family, &FAMILY_DIRECTORY::m_family);
  // A family outside the table gives its own name: "velshar" with a device "vs1" gives
  // "velshar/vs1".
  return (process == PROCESS_DIRECTORIES.end() ? m_family : std::string(process->m_directory)) + '/' + m_name;
}
