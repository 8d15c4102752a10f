#pragma once

#include "asm2_iscripting0.h"

class ASM2_IDEVICE;
class ASM2_IINSTANCE;
class ASM2_ITYPE_DEVICE;

// The scripting state as the DURL printer sees it. The state owns what these give.
class ASM2_ISTATE : public ASM2_ISCRIPTING0 {
 public:
  // Of the open part; either may be null.
  virtual ASM2_IINSTANCE* get_instance() = 0;
  virtual ASM2_ITYPE_DEVICE* get_type_device() = 0;

  // Null for a closed handle. One that was never given out throws std::out_of_range.
  virtual ASM2_IDEVICE* get_device(int handle) = 0;
};

// The host's accessor. It is an internal error when none is installed.
CVASM_ACCESSOR_PROXY& asm2_get_accessor();
