#pragma once

#include "export_sys.h"

// The texts that name this software in the files that it writes. They live as long as the process.
class ASM2_IVERSION {
 public:
  virtual ~ASM2_IVERSION() = default;

  // The product's name, then the version.
  virtual const char* get_creator() const = 0;
  // With the patches, if there are any.
  virtual const char* get_version() const = 0;
};

// The one version object, fixed by the first call. The caller does not own it.
CORVANE_EXPORT ASM2_IVERSION* vantor_get_iversion();
