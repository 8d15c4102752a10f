#pragma once

#include "asmmdb_values.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The id of the plain sector at a place, which the device database's look-ups take. The caller owns it. It is inline
// because the programming-file library does not link the database.
[[nodiscard]] inline ASMMDB_ITYPE_SECTOR_ID* create_sector_id(POF_SECTOR_TYPE type, int x0, int x1) {
  return new ASMMDB_TYPE_SECTOR_ID(type, x0, x1);
}

CORVANE_PLATFORM_END
