#pragma once

#include <memory>
#include <string_view>

#include "asm2_iconvert_dbcm.h"
#include "cfg_setting.h"

class ASMM_IINSTANCE;

// Read by each assembler of blocks, and by the converter of their attributes.
inline const CFG_SWITCH ASM2_POPULATE_MISSING_ATTRIBUTES{
    "asm2_populate_missing_attributes", true,
    "Off leaves the bits of an attribute that is left out unwritten, with a report. For the deprecated assembler and "
    "for comparing, such an attribute is then an error."};

// The instance must outlive the converter.
std::unique_ptr<ASM2_ICONVERT_DBCM> vantor_create_iconvert_dbcm(ASMM_IINSTANCE& instance);

// What follows the last "__" of a value's name; the whole name when it has none.
std::string_view asm2_value_without_prefix(std::string_view value);
