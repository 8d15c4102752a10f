// Among the services because the device database and the programming files both need it, and neither links the other.
#include "pof_sector_type.h"

#include <ostream>

#include "gen_enum.h"

BOOST_DESCRIBE_ENUM(POF_SECTOR_TYPE, CORE, HSSI, IO, AIB, UIB, ESRAM, HBM, GPIO, PIO, SDM, DIB, ICA, HNOC, HNOC_SSMPLL,
                    PCTRL, HVIO, HSSI_MONO, GRM, CB, IOPLL, MAX_TYPE)

const char* pof_sector_type_name(POF_SECTOR_TYPE type) { return gen_enum_name(type); }

std::optional<POF_SECTOR_TYPE> pof_find_sector_type(std::string_view name) {
  const auto type = gen_enum_from_name<POF_SECTOR_TYPE>(name);
  return type == POF_SECTOR_TYPE::MAX_TYPE ? std::nullopt : type;
}

std::ostream& operator<<(std::ostream& out, POF_SECTOR_TYPE type) { return out << pof_sector_type_name(type); }
