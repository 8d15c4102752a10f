#pragma once

#include <string>

#include "asmm_conflicts.h"
#include "asmm_ivalues.h"

// Says where each conflict happened, and lists its aliases: the attributes that share its named bit, and the bits that
// share its position. `attributes` and `bits` are those of the block instance that caused the conflicts.
std::string lumet_explain_conflicts(const ASMMDB_ITYPE_BLOCKS& blocks, const ASMM_IATTRIBUTES& attributes,
                                    const ASMM_IBITS& bits, const ASMM_CONFLICTS& conflicts);
