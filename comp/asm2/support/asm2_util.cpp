/*
 * Translates sector and section values between the programming files and the device database.
 * Sectors are only checked; sections are matched by name, after a small table for those whose
 * names differ.
 */
#include "support/asm2_util.h"

#include <algorithm>
#include <array>

#include "gen_enum.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_util");

// Gives the enumerators names at run time, for `get_section` to look up. A kind added to the enum
// must be added here too.
BOOST_DESCRIBE_ENUM(ASM2_SECTION_TYPE, OPTION, SHADOW_OPTION, CRAM, CFF, ERAM, MCU, BEADBUS, HIPI, IOCSR, DVMM, VDMM0,
                    DV2BB)

namespace {

using NSPACE = IASMMDB_PARSE_SECTION_TYPE;

struct RENAMED_KIND {
  NSPACE kind;
  POF_SECTION_TYPE section;
};

// Every other kind has the name of its section.
constexpr std::array RENAMED_KINDS{
    RENAMED_KIND{NSPACE::OPTION, POF_SECTION_TYPE::OPTIONS},
    RENAMED_KIND{NSPACE::SHADOW_OPTION, POF_SECTION_TYPE::SHADOW_OPTIONS},
    RENAMED_KIND{NSPACE::IOCSR, POF_SECTION_TYPE::CFF},
};

}  // namespace

POF_SECTOR_TYPE ASM2_UTIL::get_sector(POF_SECTOR_TYPE type) {
  ASM2_ASSERT(type <= POF_SECTOR_TYPE::MAX_TYPE && type != POF_SECTOR_TYPE::HBM && type != POF_SECTOR_TYPE::SDM,
              "Unknown sector type = %d", static_cast<int>(type));
  return type;
}

POF_SECTOR_TYPE ASM2_UTIL::get_asmmdb_sector(POF_SECTOR_TYPE type) { return get_sector(type); }

// A kind outside the table needs a section of the same name and a place in ASM2_SECTION_TYPE;
// either one missing is an internal error.
POF_SECTION_TYPE ASM2_UTIL::get_section(NSPACE kind) {
  if (const auto renamed = std::ranges::find(RENAMED_KINDS, kind, &RENAMED_KIND::kind);
      renamed != RENAMED_KINDS.end()) {
    return renamed->section;
  }
  const char* const name = ASMMDB_TYPE_NSPACE(kind).get_name();
  const auto section = pof_find_section_type(name);
  ASM2_ASSERT(section && gen_enum_from_name<ASM2_SECTION_TYPE>(name), "Unknown nspace = %d", static_cast<int>(kind));
  return *section;
}

NSPACE ASM2_UTIL::get_nspace(POF_SECTION_TYPE section, POF_SECTOR_TYPE sector) {
  // Must come before the table, which maps the CFF section to IOCSR. So CFF gives CFF in a CORE
  // sector, and IOCSR in others.
  if (section == POF_SECTION_TYPE::CFF && sector == POF_SECTOR_TYPE::CORE) {
    return NSPACE::CFF;
  }
  if (const auto renamed = std::ranges::find(RENAMED_KINDS, section, &RENAMED_KIND::section);
      renamed != RENAMED_KINDS.end()) {
    return renamed->kind;
  }
  const auto kind = ASMMDB_TYPE_NSPACE::find(pof_section_type_name(section));
  ASM2_ASSERT(kind, "Unknown nspace = %d", static_cast<int>(section));
  return *kind;
}
