/*
 * Turns a position in a section into an offset from the section's start, or -1 when the section
 * has no such place. The sums are done in 64 bits, so large coordinates cannot wrap round into the
 * valid range.
 */
#include "asmmdb_bounds.h"

namespace {

// Where a chain of a 1-D section starts, or -1 when there is no such chain.
std::int64_t get_chain_offset(const std::vector<std::uint32_t>& chains, int chain) {
  return static_cast<std::size_t>(chain) < chains.size() ? std::int64_t{chains[static_cast<std::size_t>(chain)]} : -1;
}

}  // namespace

std::int64_t ASMMDB_ITYPE_BOUNDS::get_offset(IASMMDB::NSPACE_TYPE nspace, const ASMMDB_TYPE_BPOS& position) const {
  using enum IASMMDB_PARSE_SECTION_TYPE;
  const ASMMDB_ITYPE_SECTION& section = get_section(nspace);
  const std::int64_t a0 = position.get_a0();
  const std::int64_t a1 = position.get_a1();
  if (position.get_size() != section.get_size() || a0 < 0 || a1 < 0) {
    return -1;
  }
  if (section.get_size() == 2) {
    // The offsets run along the addresses first: with an address width of 100, a0 = 3 and a1 = 7
    // give 307.
    return a0 < section.get_data_width() && a1 < section.get_address_width() ? a0 * section.get_address_width() + a1
                                                                             : -1;
  }

  // For most 1-D sections a0 is a chain and a1 the place in it. If chain 1 starts at 40, a0 = 1
  // and a1 = 5 give 45. The bead buses have no table of chains and start at 0.
  std::int64_t start = 0;
  if (nspace == OPTION || nspace == SHADOW_OPTION || nspace == CFF || nspace == MCU) {
    start = get_chain_offset(section.m_scan_chains, position.get_a0());
  } else if (nspace != BEADBUS_0 && nspace != BEADBUS_1) {
    start = get_chain_offset(section.m_bus_chains, position.get_a0());
  }
  return start >= 0 && start + a1 < section.get_width() ? start + a1 : -1;
}
