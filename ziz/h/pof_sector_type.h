// The kinds of sector that a device is made of. The device database and the programming files number them alike.
#pragma once

#include <cstdint>
#include <ostream>

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_to_string.hpp>

// Files store these numbers.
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

BOOST_DESCRIBE_ENUM(POF_SECTOR_TYPE, CORE, HSSI, IO, AIB, UIB, ESRAM, HBM, GPIO, PIO, SDM, DIB, ICA, HNOC, HNOC_SSMPLL,
                    PCTRL, HVIO, HSSI_MONO, GRM, CB, IOPLL, MAX_TYPE)

// The enumerator's name, such as "CORE".
inline const char* pof_sector_type_name(POF_SECTOR_TYPE type) {
  return boost::describe::enum_to_string(type, "<UNDEFINED>");
}

inline std::ostream& operator<<(std::ostream& out, POF_SECTOR_TYPE type) { return out << pof_sector_type_name(type); }
