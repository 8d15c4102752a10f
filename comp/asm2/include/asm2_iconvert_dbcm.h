// Copies the settings of one block instance of a design into attribute values that lumet can turn into bits.
#pragma once

#include "dbcm_instance_sys.h"
#include "export_sys.h"

class ASMM_IATTRIBUTES;

// One thread at a time.
class CORVANE_EXPORT ASM2_ICONVERT_DBCM {
 public:
  virtual ~ASM2_ICONVERT_DBCM() = default;

  // The caller gives the result back with release(). An attribute that the instance does not set gets its default,
  // with a warning on standard output, unless the setting asm2_populate_missing_attributes is off. That case, an
  // unknown block type or value, and a vector of the wrong width throw MSG_USER_ERROR.
  virtual ASMM_IATTRIBUTES* create_from(DBCM_SYMBOL block_type, DBCM_FLATTENED_INSTANCE& instance) = 0;
  virtual ASMM_IATTRIBUTES* create_from(DBCM_SYMBOL block_type, DBCM_FLAT_INSTANCE& instance) = 0;

  // Does nothing for null.
  virtual void release(ASMM_IATTRIBUTES* attributes) = 0;
};
