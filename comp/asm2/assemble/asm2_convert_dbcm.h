#pragma once

#include <memory>
#include <string_view>

#include "asm2_iconvert_dbcm.h"

class ASMM_IINSTANCE;

// The instance must outlive the converter.
std::unique_ptr<ASM2_ICONVERT_DBCM> vantor_create_iconvert_dbcm(ASMM_IINSTANCE& instance);

// What follows the last "__" of a value's name; the whole name when it has none.
std::string_view asm2_value_without_prefix(std::string_view value);
