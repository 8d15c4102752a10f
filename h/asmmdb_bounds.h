#pragma once

// The sizes of the sections of a sector type, or of a block type's own footprint.

#include <array>
#include <cstdint>
#include <vector>

#include "asmmdb_values.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// One section. A section that is not defined has dimension 0 and no bits.
class ASMMDB_ITYPE_SECTION {
 public:
  // The dimension: 1, 2, or 0.
  int get_size() const { return m_size; }

  // The number of bits, which is below 2^31. For a 2-D section it is the product of the two widths.
  std::uint32_t get_width() const { return m_data_width * m_address_width; }

  // A 1-D section reads as get_width() data bits at one address.
  std::uint32_t get_data_width() const { return m_data_width; }
  std::uint32_t get_address_width() const { return m_address_width; }

  // Whether the offset of a position, with all of its 59 bits, lies inside. The position's kind is not looked at.
  bool holds(ASMMDB_TYPE_DPOS position) const { return position < ASMMDB_TYPE_DPOS({}, get_width()); }

  // The two chain mappings of a 1-D section: the offset of a chain's first bit. An unknown chain throws
  // std::out_of_range. ASMMDB_ITYPE_BOUNDS::get_offset knows which kind uses which.
  std::uint32_t get_scan_chain_offset(int chain) const { return m_scan_chains.at(static_cast<std::size_t>(chain)); }
  std::uint32_t get_bus_chain_offset(int chain) const { return m_bus_chains.at(static_cast<std::size_t>(chain)); }

 private:
  friend class ASMMDB_BOUNDS_LOADER;
  friend class ASMMDB_ITYPE_BOUNDS;

  int m_size = 0;
  std::uint32_t m_data_width = 0;
  std::uint32_t m_address_width = 0;
  std::vector<std::uint32_t> m_scan_chains;
  std::vector<std::uint32_t> m_bus_chains;
};

// A section layout: which kinds there are, and the section of each.
class ASMMDB_ITYPE_BOUNDS {
 public:
  // The defined kinds, ascending.
  const std::vector<IASMMDB::NSPACE_TYPE>& get_nspaces() const { return m_nspaces; }

  bool is_defined(IASMMDB::NSPACE_TYPE nspace) const { return get_section(nspace).get_size() != 0; }

  // Answers for any value, with a section of dimension 0 where none is defined.
  const ASMMDB_ITYPE_SECTION& get_section(IASMMDB::NSPACE_TYPE nspace) const {
    const ASMMDB_TYPE_NSPACE kind(nspace);
    return m_sections[kind.is_valid() ? kind.get_index() : ASMMDB_NUM_NSPACES];
  }

  // The linear offset of a block position in the section of that kind, or -1 when it lies outside.
  //  - 2-D: data bit * address width + address.
  //  - OPTION, SHADOW_OPTION, CFF and MCU: the scan chain's offset + index.
  //  - BEADBUS_0 and BEADBUS_1: the index alone.
  //  - Other 1-D kinds: the bus chain's offset + index.
  std::int64_t get_offset(IASMMDB::NSPACE_TYPE nspace, const ASMMDB_TYPE_BPOS& position) const;

 private:
  friend class ASMMDB_BOUNDS_LOADER;

  std::vector<IASMMDB::NSPACE_TYPE> m_nspaces;
  std::array<ASMMDB_ITYPE_SECTION, ASMMDB_NUM_NSPACES + 1> m_sections;  // the last one is never defined
};

CORVANE_PLATFORM_END
