#pragma once

// The assembler's device database, as a whole. Throughout, a missing name gives symbol 0, a missing index -1 and a
// missing object null.

#include <string>
#include <string_view>

#include "asmmdb_abits_mask.h"
#include "asmmdb_block.h"
#include "asmmdb_bounds.h"
#include "asmmdb_device.h"
#include "asmmdb_registry.h"
#include "asmmdb_sector.h"
#include "asmmdb_symbols.h"
#include "asmmdb_values.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Between the database's names, whose levels are parted by "/", and the design model's flat ones. It has no state.
class ASMMDB_INAME_CONVERT {
 public:
  // "a/b" becomes "a__b".
  std::string to_flat_name(std::string_view name) const;

  // "a__b" becomes "a/b", scanning from the left, alike for every block type.
  std::string to_asm_name(std::string_view block_type, std::string_view flat_name) const;
};

IASMMDB& asmmdb_get_iasmmdb();
const ASMMDB_INAME_CONVERT& asmmdb_get_name_convert();

CORVANE_PLATFORM_END
