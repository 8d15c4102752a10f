/*
 * Holds the contents of a sector set in one zeroed block of memory and works on them there. The
 * constructor walks the layout and hands each section its piece of the block. Lookups by type and
 * position ask the layout for an index and use it on the set's own sectors. Checksums, comparison
 * and copying rely on that same order of sectors and sections.
 */
#include "pof_sectors.h"

#include <algorithm>
#include <new>

#include "cvtl_bits.h"
#include "pof_sums.h"

namespace {

// Threads that fill neighbouring sections must not write to one cache line, wherever the memory starts.
constexpr std::size_t CACHE_LINE_BYTES = 64;

// The extra line leaves at least 64 unused bytes behind the data, so two sections cannot share a
// line even if the block starts off a line boundary. For 100 bytes the room is 128 + 64 = 192, a
// gap of 92.
std::size_t get_room(const POF_SECTION_LAYOUT& section) {
  return cvtl_round_up(static_cast<std::size_t>(section.get_num_bytes()), CACHE_LINE_BYTES) + CACHE_LINE_BYTES;
}

std::size_t get_room(const POF_LAYOUT& layout) {
  // Starting above zero matters for a layout without sections: calloc may return null for zero
  // bytes, which allocate_zeros would report as a lack of memory.
  std::size_t room = CACHE_LINE_BYTES;
  for (const POF_SECTOR_LAYOUT& sector : layout.sectors()) {
    for (const POF_SECTION_LAYOUT& section : sector.sections()) {
      room += get_room(section);
    }
  }
  return room;
}

// Most of a mask file stays zero, and pages that are never written cost nothing this way.
std::uint8_t* allocate_zeros(std::size_t size) {
  void* const memory = std::calloc(size, 1);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return static_cast<std::uint8_t*>(memory);
}

bool is_same_sector(const POF_ITYPE_SECTOR_ID& a, const POF_ITYPE_SECTOR_ID& b) {
  return a.get_type() == b.get_type() && a.get_x0() == b.get_x0() && a.get_x1() == b.get_x1() &&
         a.get_fenra_type() == b.get_fenra_type();
}

}  // namespace

void POF_SECTION::remove_padding() {
  const auto num_bits = static_cast<std::size_t>(m_layout->get_num_bits());
  // Starts at the byte that holds the first padding bit. With 13 bits in 4 bytes, byte 1 keeps its
  // low 5 bits and bytes 2 and 3 become zero; with 16 bits in 2 bytes nothing is left to clear.
  const std::span<std::uint8_t> padded = bytes().subspan(num_bits / 8);
  if (!padded.empty()) {
    padded[0] &= cvtl_low_mask(num_bits % 8);
    std::ranges::fill(padded.subspan(1), 0);
  }
}

std::uint64_t POF_SECTION::hash64() const { return pof_signed_sum(bytes()); }

const POF_SECTION* POF_SECTOR::get_section(POF_SECTION_TYPE type) const {
  const int index = m_layout->get_section_index(type);
  return index < 0 ? nullptr : &m_sections[index];
}

bool POF_SECTOR::operator==(const POF_ISECTIONS& other) const {
  // The sets of types are compared first, so that each lookup in other finds a section to
  // dereference.
  return get_sections() == other.get_sections() && std::ranges::all_of(m_sections, [&](const POF_SECTION& section) {
           return gen_as_text(section.bytes()) ==
                  gen_as_text(other.get_section(section.get_type().get_section())->bytes());
         });
}

std::uint32_t POF_SECTOR::continue_crc(std::uint32_t crc) const {
  for (const POF_SECTION& section : m_sections) {
    crc = pof_crc32(section.bytes(), crc);
  }
  return crc;
}

POF_SECTORS::POF_SECTORS(POF_FORMAT format)
    : m_format(std::move(format)),
      m_memory_size(get_room(m_format.get_type())),
      m_memory(allocate_zeros(m_memory_size)) {
  std::uint8_t* next = m_memory.get();
  for (const POF_SECTOR_LAYOUT& sector : get_type().sectors()) {
    std::vector<POF_SECTION> sections;
    for (const POF_SECTION_LAYOUT& section : sector.sections()) {
      sections.emplace_back(section, next);
      next += get_room(section);
    }
    m_sectors.emplace_back(sector, std::move(sections));
  }
}

const POF_SECTOR* POF_SECTORS::get_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const {
  const int index = get_type().get_sector_index(type, x0, x1, fenra_type);
  return index < 0 ? nullptr : &m_sectors[index];
}

// Present marks, part name and metadata do not count, and the loop stops at the first difference.
bool POF_SECTORS::operator==(const POF_ISECTORS& other) const {
  bool is_equal = get_n_sectors() == other.get_n_sectors();
  for (int index = 0; is_equal && index < get_n_sectors(); ++index) {
    is_equal = is_same_sector(get_type().get_sector_id(index), other.get_type().get_sector_id(index)) &&
               m_sectors[index].operator==(other.get_sector(index));
  }
  return is_equal;
}

POF_ISECTORS* POF_SECTORS::copy() const {
  auto copy = std::make_unique<POF_SECTORS>(m_format);
  // Both sets are built on the same layout, so each section has the same offset and the block can
  // be copied whole, gaps included.
  std::copy_n(m_memory.get(), m_memory_size, copy->m_memory.get());
  for (std::size_t index = 0; index < m_sectors.size(); ++index) {
    copy->m_sectors[index].set_present(m_sectors[index].is_present());
  }
  copy->m_part_name = m_part_name;
  copy->m_metadata = m_metadata;
  copy->m_bootloader = m_bootloader;
  copy->m_vsections = m_vsections;
  return copy.release();
}

bool POF_SECTORS::mark_present_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) {
  // Looked up first, so that an unknown fenra_type leaves the marks at that position as they were.
  const int present = get_type().get_sector_index(type, x0, x1, fenra_type);
  if (present < 0) {
    return false;
  }
  for (const int index : get_type().get_variants(type, x0, x1)) {
    m_sectors[index].set_present(index == present);
  }
  return true;
}

bool POF_SECTORS::mark_unused_location(POF_SECTOR_TYPE type, int x0, int x1) {
  for (const int index : get_type().get_variants(type, x0, x1)) {
    m_sectors[index].set_present(false);
  }
  return check_bounds(type, x0, x1);
}

std::uint32_t POF_SECTORS::get_value() const {
  // Each sector continues the CRC of the one before, so the result covers all section bytes in a
  // row, padding included, whatever the present marks say.
  std::uint32_t crc = 0;
  for (const POF_SECTOR& sector : m_sectors) {
    crc = sector.continue_crc(crc);
  }
  return crc;
}
