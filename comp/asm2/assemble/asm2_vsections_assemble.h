// The last step of an assembly: hands the design's virtual sections to the image.
#pragma once

#include <memory>

class ASM2_IDEVICE;
class ASMM_IINSTANCE;
class DBCM_CHIP;
class DBCM_DEVICE;

class ASM2_IVSECTIONS_ASSEMBLE {
 public:
  virtual ~ASM2_IVSECTIONS_ASSEMBLE() = default;

  // Takes the sections that are marked for the SOF, in order. Their bytes are not copied, so the design must live until
  // the image is written.
  virtual void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device) = 0;
};

std::unique_ptr<ASM2_IVSECTIONS_ASSEMBLE> vantor_create_ivsections_assemble(ASMM_IINSTANCE& instance);
