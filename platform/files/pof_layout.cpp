/*
 * Turns a format file into a layout of grids, sectors, sections and subsections, and refuses a
 * description that breaks its rules while building it. POF_FORMAT parses the text, checks the kind
 * and builds the POF_LAYOUT, which takes in the grids first because each sector is tested against
 * its grid. Each sector builds its sections, and these their subsections, so lookups can rely on
 * sizes and indexes checked beforehand. A lookup that finds nothing gives null, -1, an empty span
 * or an empty grid, not an error.
 */
#include "pof_layout.h"

#include <algorithm>
#include <climits>

#include "gen_string.h"
#include "pb_sys.h"
#include "pof_container.h"

namespace {

using FORMAT = PB::POF::FORMAT;

// POF_FORMAT compares the kind in a description with a POF_FILE_KIND as plain numbers, so the two
// enums must agree.
static_assert(FORMAT::SOF == static_cast<int>(POF_FILE_KIND::SOF) &&
              FORMAT::MSF == static_cast<int>(POF_FILE_KIND::MSF) &&
              FORMAT::PMSF == static_cast<int>(POF_FILE_KIND::PMSF) &&
              FORMAT::SMH == static_cast<int>(POF_FILE_KIND::SMH));

constexpr int COORDINATE_BITS = 16;
// The widest grid has coordinates 0 to 65,535, which just fill the 16 bits that place_key gives
// them.
constexpr std::uint32_t MAX_GRID_WIDTH = 1U << COORDINATE_BITS;
// What the largest bit count needs.
constexpr std::uint32_t MAX_SECTION_BYTES = 1U << 28;

// Of a place inside its grid.
std::uint64_t place_key(POF_SECTOR_TYPE type, int x0, int x1) {
  // Packs the type above two 16-bit coordinates: x0 = 2 and x1 = 3 give 2 * 65,536 + 3 = 131,075
  // in the low 32 bits. A negative or larger coordinate would spill into its neighbour and give
  // another place's key, so callers check the bounds first.
  return (static_cast<std::uint64_t>(type) << COORDINATE_BITS | x0) << COORDINATE_BITS | x1;
}

// A count or coordinate of a format file, which is refused above its limit.
int checked_int(std::uint32_t number, std::uint32_t max = INT_MAX) {
  // The description holds unsigned numbers and the layout signed ones, so even the default limit
  // keeps the cast from changing the value.
  msg_require(number <= max, "The number %d is above its limit of %d.", number, max);
  return static_cast<int>(number);
}

POF_SECTOR_TYPE to_sector_type(const std::string& name) {
  const auto type = pof_find_sector_type(name);
  msg_require(type, "There is no sector kind \"%s\".", name);
  return *type;
}

POF_SECTION_TYPE to_section_type(const std::string& name) {
  const auto type = pof_find_section_type(name);
  msg_require(type, "There is no section type \"%s\".", name);
  return *type;
}

// Works in 64 bits, since the largest section of 2^28 bytes has 2^31 bits, one more than an int
// holds. 12 bits fit 2 bytes but not 1.
bool fits(std::int64_t bits, std::int64_t bytes) { return bits <= bytes * CHAR_BIT; }

}  // namespace

// Width 0 falls back on m_num_bits, so the class must declare m_num_bits before m_width0, as
// members are initialised in the order of their declaration.
POF_SECTION_LAYOUT::POF_SECTION_LAYOUT(const FORMAT::SECTION& description)
    : m_type(to_section_type(description.type())),
      m_name(description.name()),
      m_num_bits(checked_int(description.bits())),
      m_num_bytes(checked_int(description.bytes(), MAX_SECTION_BYTES)),
      m_width0(description.has_width0() ? checked_int(description.width0()) : m_num_bits),
      m_width1(checked_int(description.width1())) {
  const std::string& type = description.type();
  msg_require(!m_name.empty() && m_name == stl_tolower(m_name), "Section %s needs a name in lower case.", type);
  msg_require(fits(m_num_bits, m_num_bytes), "The bits of section %s do not fit its bytes.", type);
  // A width1 of 0 stands for a section with one dimension and counts as 1. Widths of 64 and 32
  // need 2,048 bits, and with neither given, width 0 is the bit count itself and the test holds.
  msg_require(std::int64_t{m_width0} * std::max(m_width1, 1) == m_num_bits,
              "The widths of section %s do not give its bits.", type);

  for (const FORMAT::SUBSECTION& part : description.subsections()) {
    const POF_SUBSECTION subsection{checked_int(part.offset()), checked_int(part.bits()), checked_int(part.bytes())};
    msg_require(fits(subsection.num_bits, subsection.num_bytes),
                "The bits of subsection %d of section %s do not fit its bytes.", m_subsections.size(), type);
    // The sum is taken in 64 bits, so a large offset cannot overflow and pass. In a section of 16
    // bytes, 4 bytes at offset 12 just fit. The size of m_subsections is the index of the part
    // being checked, as it is not yet added.
    msg_require(std::int64_t{subsection.offset} + subsection.num_bytes <= m_num_bytes,
                "Subsection %d lies outside section %s.", m_subsections.size(), type);
    m_subsections.push_back(subsection);
  }
}

const POF_SUBSECTION* POF_SECTION_LAYOUT::get_subsection(int index) const {
  return index >= 0 && index < get_num_subsections() ? &m_subsections[index] : nullptr;
}

POF_SECTOR_LAYOUT::POF_SECTOR_LAYOUT(const FORMAT::SECTOR& description)
    : m_id(to_sector_type(description.kind()), checked_int(description.x0()), checked_int(description.x1()),
           description.fenra_type()),
      m_module(description.module()) {
  msg_require(!description.fenra_type().empty(), "A sector's fenra type is empty.");
  for (const FORMAT::SECTION& section : description.sections()) {
    // The insertion reports whether the type was new, which finds a repeated section before the
    // index table is made.
    const bool is_new = m_section_set.insert(m_sections.emplace_back(section).get_section()).second;
    msg_require(is_new, "A sector has section %s twice.", section.type());
  }
  // Sections get their indexes by type, whatever their order in the format file. The table below
  // holds positions in m_sections, so it must be filled after the sort.
  std::ranges::sort(m_sections, {}, &POF_SECTION_LAYOUT::get_section);

  // -1 stays in place for each type that the sector lacks, and get_section_index returns it as it
  // is.
  m_section_indexes.fill(-1);
  for (std::size_t index = 0; index < m_sections.size(); ++index) {
    m_section_indexes[static_cast<std::size_t>(m_sections[index].get_section())] = static_cast<std::int8_t>(index);
  }
}

const POF_SECTION_LAYOUT* POF_SECTOR_LAYOUT::get_section_type(POF_SECTION_TYPE type) const {
  const int index = get_section_index(type);
  return index < 0 ? nullptr : &m_sections[index];
}

int POF_SECTOR_LAYOUT::get_section_index(POF_SECTION_TYPE type) const {
  // The test keeps MAX_SECTION and anything above it from indexing past the table.
  return type < POF_SECTION_TYPE::MAX_SECTION ? m_section_indexes[static_cast<std::size_t>(type)] : -1;
}

POF_LAYOUT::POF_LAYOUT(const FORMAT& description) {
  for (const FORMAT::GRID& grid : description.grids()) {
    add_grid(grid);
  }
  for (const FORMAT::SECTOR& sector : description.sectors()) {
    add_sector(sector);
  }
}

void POF_LAYOUT::add_grid(const FORMAT::GRID& description) {
  const POF_SECTOR_TYPE type = to_sector_type(description.kind());
  // get_grid returns the first match, so a second grid of the same kind would never be seen.
  msg_require(std::ranges::count(m_grids, type, &POF_SECTOR_DIMENSION::type) == 0, "There are two grids of kind %s.",
              description.kind());
  m_grids.push_back(
      {type, checked_int(description.width0(), MAX_GRID_WIDTH), checked_int(description.width1(), MAX_GRID_WIDTH)});
}

void POF_LAYOUT::add_sector(const FORMAT::SECTOR& description) {
  POF_SECTOR_LAYOUT sector(description);
  const POF_SECTOR_TYPE type = sector.get_id().get_type();
  const int x0 = sector.get_id().get_x0();
  const int x1 = sector.get_id().get_x1();
  // Must come before the place is used in a key. A kind without a grid is refused here too,
  // because get_grid then gives 0 by 0, which has no place inside.
  msg_require(check_bounds(type, x0, x1), "Sector %s(%d,%d) lies outside its grid.", description.kind(), x0, x1);
  // Sectors may share a place if their fenra types differ. They are then variants, and only a
  // repeat of the same type is refused.
  msg_require(get_sector_index(type, x0, x1, description.fenra_type()) < 0, "Sector %s(%d,%d) is listed twice.",
              description.kind(), x0, x1);

  // The count is the index that the sector gets from the push below, so it must be taken before
  // that.
  m_variants[place_key(type, x0, x1)].push_back(get_n_sectors());
  m_sectors.push_back(std::move(sector));
}

POF_SECTOR_DIMENSION POF_LAYOUT::get_grid(POF_SECTOR_TYPE type) const {
  const auto grid = std::ranges::find(m_grids, type, &POF_SECTOR_DIMENSION::type);
  return grid == m_grids.end() ? POF_SECTOR_DIMENSION{type, 0, 0} : *grid;
}

bool POF_LAYOUT::check_bounds(POF_SECTOR_TYPE type, int x0, int x1) const {
  const POF_SECTOR_DIMENSION grid = get_grid(type);
  return x0 >= 0 && x0 < grid.width0 && x1 >= 0 && x1 < grid.width1;
}

std::span<const int> POF_LAYOUT::get_variants(POF_SECTOR_TYPE type, int x0, int x1) const {
  // An outside place never reaches place_key, whose keys are distinct only within the limits of a
  // grid. The span that results looks into m_variants and copies nothing.
  const auto place = check_bounds(type, x0, x1) ? m_variants.find(place_key(type, x0, x1)) : m_variants.end();
  return place == m_variants.end() ? std::span<const int>() : place->second;
}

// Searches the variants of one place. -1 stands both for a place outside the grid and for a fenra
// type that is not there.
int POF_LAYOUT::get_sector_index(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const {
  for (const int index : get_variants(type, x0, x1)) {
    if (get_sector_id(index).get_fenra_type() == fenra_type) {
      return index;
    }
  }
  return -1;
}

void POF_LAYOUT::get_sector_indexes(POF_SECTOR_TYPE type, int x0, int x1, std::vector<int>& indexes) const {
  const std::span<const int> variants = get_variants(type, x0, x1);
  // Appends and does not clear, so a caller can gather several places in one vector.
  indexes.insert(indexes.end(), variants.begin(), variants.end());
}

POF_FORMAT::POF_FORMAT(std::string_view content, const std::string& name, POF_FILE_KIND kind) : m_kind(kind) {
  FORMAT description;
  pb_parse(content, name, description);
  msg_with_context(
      [&] {
        // Comes before the layout is built, so a format of another kind is reported as that and
        // not by some rule that its sectors break.
        msg_require(description.has_kind() && description.kind() == static_cast<int>(kind),
                    "It is not the format of %s files.", pof_file_kind_name(kind));
        // The layout is const once built, so those who share this pointer can rely on it not
        // changing.
        m_layout = std::make_shared<const POF_LAYOUT>(description);
      },
      "%s: ", name);
}
