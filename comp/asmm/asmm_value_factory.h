#pragma once

#include <memory>

#include "asmm_iinstance.h"

// The type factory must outlive the value factory and the values that it makes.
std::unique_ptr<ASMM_IVALUE_FACTORY> lumet_create_value_factory(const ASMMDB_ITYPE_FACTORY& type_factory);
