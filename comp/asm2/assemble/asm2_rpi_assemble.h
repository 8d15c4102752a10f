// The step of a Velshar assembly that writes the design's RPI settings: single routing bits, each of which is given
// with the block instance that owns it.
#pragma once

#include <memory>

class ASMM_IDEVICE;
class ASMM_IINSTANCE;
class DBCM_CHIP;
class DBCM_DEVICE;

class ASM2_IRPI_ASSEMBLE {
 public:
  virtual ~ASM2_IRPI_ASSEMBLE() = default;

  // Overwrites bits of the first core sector, in ascending order of key.
  virtual void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASMM_IDEVICE& device) = 0;
};

// The result borrows the instance.
std::unique_ptr<ASM2_IRPI_ASSEMBLE> vantor_create_irpi_assemble(ASMM_IINSTANCE& instance);
