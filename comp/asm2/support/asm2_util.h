#pragma once

#include <cstdint>

#include "asmmdb_values.h"
#include "pof_section_type.h"
#include "pof_sector_type.h"

// The section kinds that a SOF carries.
enum class ASM2_SECTION_TYPE : std::uint32_t {
  OPTION,
  SHADOW_OPTION,
  CRAM,
  CFF,
  ERAM,
  MCU,
  BEADBUS,
  HIPI,
  IOCSR,
  DVMM,
  VDMM0,
  DV2BB,
};

// Converts between the words of the programming files and those of the device database. A value that has no counterpart
// is an internal error.
class ASM2_UTIL {
 public:
  // From the database to the files, and back. The two share their kinds of sector, but neither takes HBM or SDM.
  static POF_SECTOR_TYPE get_sector(POF_SECTOR_TYPE type);
  static POF_SECTOR_TYPE get_asmmdb_sector(POF_SECTOR_TYPE type);

  // The SOF section that holds one of the kinds of ASM2_SECTION_TYPE. IOCSR bits travel in the CFF section.
  static POF_SECTION_TYPE get_section(IASMMDB_PARSE_SECTION_TYPE kind);

  // The kind that a SOF section holds in a sector of that type.
  static IASMMDB_PARSE_SECTION_TYPE get_nspace(POF_SECTION_TYPE section, POF_SECTOR_TYPE sector);
};
