/*
 * Builds, stores and streams the sections of data and masks, each a manifest record with its
 * bytes. A list fills either through add, which makes zeroed bytes for its caller to fill, or from
 * a manifest's records, with the bytes taken from the payload in the same order. Both ways pass
 * through can_add, so the ids in a list are known and unique. The methods describe and write walk
 * the list in one order, which is what lets a reader match bytes to records.
 */
#include "pgmio_sections.h"

#include <algorithm>
#include <limits>

#include "cvtl_bits.h"
#include "gen_enum.h"
#include "pof_container.h"
#include "pof_module.h"
#include "pof_sums.h"

// An id that is missing from this list has no name, and can_add refuses an id without one, so a
// new section must be added here too.
BOOST_DESCRIBE_ENUM(PGMIO_IPOF2_BITSDESC::section_t, OPTION, SHADOW_OPTION, CRAM, CFF, ERAM, MCU, INIT_RAM, FREEZE,
                    LUTRAM, LUTRAM_PREV, FREEZE_RAM, BYPASS_HIGH, BYPASS)

namespace {

using PB::POF::POF2_SECTION;
using section_t = PGMIO_IPOF2_BITSDESC::section_t;

std::uint64_t count_bits(const POF2_SECTION& record) {
  // Without an address count the data width is the whole bit count. The 64-bit product of two
  // 32-bit numbers cannot overflow, so can_add judges the true count.
  return std::uint64_t{record.data_width()} * (record.has_address_count() ? record.address_count() : 1);
}

}  // namespace

POF2_SECTION pgmio_describe_1d_section(section_t id, std::uint32_t num_bits, std::uint16_t flags) {
  POF2_SECTION record;
  record.set_id(static_cast<std::uint32_t>(id));
  record.set_data_width(num_bits);
  record.set_flags(flags);
  return record;
}

POF2_SECTION pgmio_describe_2d_section(section_t id, std::uint32_t data_width, std::uint32_t address_count,
                                       std::uint16_t flags) {
  POF2_SECTION record = pgmio_describe_1d_section(id, data_width, flags);
  record.set_address_count(address_count);
  return record;
}

const char* PGMIO_SECTION::get_name() const { return gen_enum_name(get_id()); }

// The cast loses nothing for a section in a list, as can_add holds the count to 2^31 - 1.
std::uint32_t PGMIO_SECTION::get_num_bits() const { return static_cast<std::uint32_t>(count_bits(m_record)); }

PGMIO_SECTION_LIST::PGMIO_SECTION_LIST(const RECORDS& records, POF_IINPUT_TRANSPORT& transport) {
  for (const POF2_SECTION& record : records) {
    // Checked before the bytes are read, so the size asked for is bounded, and against the
    // sections read so far, which finds a repeated id.
    msg_require(can_add(record), "The file is damaged: section %d is unknown, repeated or out of range.", record.id());
    m_sections.emplace_back(record, pof_read_bytes(transport, cvtl_bytes_for_bits(count_bits(record))));
  }
}

PGMIO_SECTION& PGMIO_SECTION_LIST::add(const POF2_SECTION& record) {
  POF_ASSERT(can_add(record), "Section %d is unknown, repeated or too large", record.id());
  return m_sections.emplace_back(record, std::vector<std::uint8_t>(cvtl_bytes_for_bits(count_bits(record))));
}

bool PGMIO_SECTION_LIST::can_add(const POF2_SECTION& record) const {
  const auto id = static_cast<section_t>(record.id());
  // The flags are limited because get_flags narrows them to 16 bits.
  return *gen_enum_name(id) != '\0' && find(id) == nullptr &&
         count_bits(record) <= std::numeric_limits<std::int32_t>::max() &&
         record.flags() <= std::numeric_limits<std::uint16_t>::max();
}

std::vector<section_t> PGMIO_SECTION_LIST::get_ids() const {
  std::vector<section_t> ids(m_sections.size());
  std::ranges::transform(m_sections, ids.begin(), &PGMIO_SECTION::get_id);
  return ids;
}

const PGMIO_SECTION* PGMIO_SECTION_LIST::find(section_t id) const {
  const auto section = std::ranges::find(m_sections, id, &PGMIO_SECTION::get_id);
  return section == m_sections.end() ? nullptr : &*section;
}

// Each section's CRC seeds the next, in list order. Ids, sizes and flags do not enter, and an
// empty list gives 0.
std::uint32_t PGMIO_SECTION_LIST::get_crc() const {
  std::uint32_t crc = 0;
  for (const PGMIO_SECTION& section : m_sections) {
    crc = pof_crc32(section.bytes(), crc);
  }
  return crc;
}

PGMIO_SECTION_LIST::RECORDS PGMIO_SECTION_LIST::describe() const {
  RECORDS records;
  for (const PGMIO_SECTION& section : m_sections) {
    *records.Add() = section.get_record();
  }
  return records;
}

void PGMIO_SECTION_LIST::write(POF_IOUTPUT_TRANSPORT& transport) const {
  for (const PGMIO_SECTION& section : m_sections) {
    transport.write(section.bytes());
  }
}

void PGMIO_MASK::add_section(section_t id, std::uint32_t num_bits, const std::uint8_t* data) {
  POF_ASSERT(data != nullptr || num_bits == 0, "data != nullptr");
  const std::span<std::uint8_t> bytes = list().add(pgmio_describe_1d_section(id, num_bits, 0)).bytes();
  // Copies whole bytes, so `data` must hold the bit count rounded up to bytes. A null `data` comes
  // only with zero bits, where nothing is read.
  std::copy_n(data, bytes.size(), bytes.begin());
}
