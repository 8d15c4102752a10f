// The region BCM assemblers complete the region masks with what the bit listener cannot see: on Velshar the HSLP bits
// of power tiles that serve a region from elsewhere, on other families the bits that lenders lend to a region's
// borrowers, and the auxiliary masks of each PR region. Then they have the analyzer check the regions for conflicts.
#pragma once

#include <memory>

class ASM2_IPARTITIONS;
class ASM2_IPR_PARTITIONS;
class ASM2_IPR_REGIONS;
class ASM2_IREGIONS;
class ASM2_IREGIONS_ANALYZER;
class ASM2_IREGIONS_BCM_BITS;
class ASMM_IINSTANCE;

class ASM2_IREGIONS_BCM_ASSEMBLE {
 public:
  virtual ~ASM2_IREGIONS_BCM_ASSEMBLE() = default;

  // A partition's block or power tile that its sector does not place is an input error.
  virtual void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions,
                        ASM2_IREGIONS_ANALYZER& analyzer) = 0;
};

class ASM2_IREGIONS_BCM_PR_ASSEMBLE : public ASM2_IREGIONS_BCM_ASSEMBLE {
 public:
  // Fills the auxiliary masks of every reconfigurable region from the PR bits of its blocks. A strong bit that the
  // region does not hold is an input error.
  virtual void assemble_auxiliary(const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions) = 0;
};

// Both borrow their arguments, and write their lines to the regions debug stream.
std::unique_ptr<ASM2_IREGIONS_BCM_PR_ASSEMBLE> vantor_create_pr_bcm_assemble(ASMM_IINSTANCE& instance,
                                                                             const ASM2_IREGIONS_BCM_BITS& bits);
std::unique_ptr<ASM2_IREGIONS_BCM_ASSEMBLE> vantor_create_asd_bcm_assemble(ASMM_IINSTANCE& instance,
                                                                           const ASM2_IREGIONS_BCM_BITS& bits);
