#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The kinds of sector. The device database and the programming files share this list, and the files store its numbers.
enum class POF_SECTOR_TYPE : std::uint32_t {
  CORE,
  HSSI,
  IO,
  AIB,
  UIB,
  ESRAM,
  HBM,
  GPIO,
  PIO,
  SDM,
  DIB,
  ICA,
  HNOC,
  HNOC_SSMPLL,
  PCTRL,
  HVIO,
  HSSI_MONO,
  GRM,
  CB,
  IOPLL,
  MAX_TYPE,
};

inline constexpr int POF_NUM_SECTOR_TYPES = static_cast<int>(POF_SECTOR_TYPE::MAX_TYPE);

// The enumerator's name ("MAX_TYPE" included); empty for a value outside the enumeration.
const char* pof_sector_type_name(POF_SECTOR_TYPE type);

// The sector kind of exactly this name. "MAX_TYPE" names none.
std::optional<POF_SECTOR_TYPE> pof_find_sector_type(std::string_view name);

// Writes the enumerator's name.
std::ostream& operator<<(std::ostream& out, POF_SECTOR_TYPE type);

CORVANE_PLATFORM_END
