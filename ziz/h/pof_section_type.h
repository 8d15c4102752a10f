// The kinds of section that a sector of a programming file can have.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Files store these numbers.
enum class POF_SECTION_TYPE : std::uint32_t {
  OPTIONS,
  SHADOW_OPTIONS,
  CRAM,
  CFF,
  ERAM,
  MCU,
  UNVM,
  DEBUG_FILES,
  SLD_DATA,
  BEADBUS,
  FIRMWARE,
  DVMM,
  HIPI,
  CRAM_MASK,
  ERAM_MASK,
  INITIALIZED_ERAM_MASK,
  FREEZE_MASK,
  FREEZE_RAM_MASK,
  LUTRAM_MASK,
  FREEZE_ROWCLK_MASK,
  POWER_MASK,
  LATCHOFF_MASK,
  PRECFG_MASK,
  BYPASS_MASK,
  BYPASS_HIGH_MASK,
  MMR,
  DVMM2,
  BOOTLOADER,
  RTMUX_PULL_MASK,
  CRAM_ACLR_MASK,
  UNUSED_ROUTING_MASK,
  LABCLK0_PINV_MASK,
  POWER_GATE_RAM_MASK,
  HVQK_EN_MASK,
  AXI4LITE,
  AHB,
  VDMM0,
  DV2BB,
  M20K_HG_MASK,
  M20K_OFF_HG_MASK,
  CLKMUX_RPI_MASK,
  OTHER_OFF_HG_MASK,
  OTHER_HG_MASK,
  MAX_SECTION,
};

inline constexpr int POF_NUM_SECTION_TYPES = static_cast<int>(POF_SECTION_TYPE::MAX_SECTION);

// The enumerator's name, such as "CRAM"; empty for a value that has none.
const char* pof_section_type_name(POF_SECTION_TYPE type);

// The section type of exactly this name. "MAX_SECTION" names none.
std::optional<POF_SECTION_TYPE> pof_find_section_type(std::string_view name);

CORVANE_PLATFORM_END
