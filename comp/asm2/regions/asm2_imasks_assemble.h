#pragma once

#include "asm2_ibit_listener.h"

class ASM2_IDEVICE;
class ASM2_IPARTITIONS;
class DBCM_CHIP;
class DBCM_DEVICE;

// Turns the masks that the bit listener filled for one kind of partition into regions, and writes their files.
class ASM2_IMASKS_ASSEMBLE {
 public:
  virtual ~ASM2_IMASKS_ASSEMBLE() = default;

  // `masks` is null for a design without partitions of that kind. An input error ends the work; a file that cannot be
  // written and a failed verification are posted.
  virtual void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device,
                        const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks) = 0;
};
