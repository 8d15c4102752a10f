// The security vectors of PR regions: for each setting that a restricted attribute must not take, the CRAM positions
// of the bits that the setting drives strongly high. They identify the setting in a later persona's bits, and go to
// the region's security data. Second generation only.
#pragma once

#include <iosfwd>
#include <memory>

class ASM2_IPR_PARTITIONS;
class ASM2_IPR_REGIONS;
class ASMM_IDEVICE;
class ASMM_IINSTANCE;
class DBCM_DEVICE;

class ASM2_IREGIONS_VECTOR_ASSEMBLE {
 public:
  virtual ~ASM2_IREGIONS_VECTOR_ASSEMBLE() = default;

  // Gives every reconfigurable region with restricted blocks new security data, and its vectors. A setting that drives
  // more bits than a vector holds, an attribute index outside the block type's intent and a block type without an
  // intent are input errors.
  virtual void assemble(ASMM_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions) = 0;
};

// It borrows its arguments and writes its counts to `vdebug`; with debug_regions_security_translation on, also how it
// translated each setting.
std::unique_ptr<ASM2_IREGIONS_VECTOR_ASSEMBLE> vantor_create_pr_vector_assemble(const DBCM_DEVICE& dbcm_device,
                                                                                ASMM_IINSTANCE& instance,
                                                                                std::ostream& vdebug);
