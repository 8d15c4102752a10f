// The region routing assemblers give each region the routing bits of its partition, after the BCM assemblers have run.
// Regions are walked from the last down to the static one, so that an overlap is found by the region that comes later.
//
// On Velshar a partition's routing is a list of routing elements, whose bit groups address the one CRAM sector. On
// other families it is a list of routing blocks, each with the paths that the partition uses; the paths are translated
// to the device database's prefixes of the block type, whose bits a registry hands to the region sectors.
#pragma once

#include <iosfwd>
#include <memory>

class ASM2_IPARTITIONS;
class ASM2_IREGIONS;
class ASM2_IREGIONS_ANALYZER;
class ASM2_IREGIONS_BCM_BITS;
class ASM2_IREGIONS_CRF_ROUTING_ANALYZER;
class ASM2_IROUTE_INFO;
class ASMM_IINSTANCE;
class DBCM_DEVICE;

class ASM2_IREGIONS_CRF_ASSEMBLE {
 public:
  virtual ~ASM2_IREGIONS_CRF_ASSEMBLE() = default;

  // A routing bit that two PR regions claim, or that one claims twice on Velshar, is an input error, and so is a
  // routing element or path that the device lacks. ASD regions may share bits, which are only counted.
  virtual void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions,
                        ASM2_IREGIONS_ANALYZER& analyzer) = 0;
};

// Velshar. Each borrows its arguments and writes its counts to `debug`; the analyzer is the one of the regions given
// to `assemble`.
std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_pr_crf_assemble(ASM2_IROUTE_INFO& route_info,
                                                                          ASM2_IREGIONS_CRF_ROUTING_ANALYZER& analyzer,
                                                                          std::ostream& debug);
std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_asd_crf_assemble(ASM2_IROUTE_INFO& route_info,
                                                                           ASM2_IREGIONS_CRF_ROUTING_ANALYZER& analyzer,
                                                                           std::ostream& debug);

// Other families. Each borrows its arguments; with debug_regions_routing_translation on, the path translation is
// written to `debug` too. The PR assembler first gives the static region the STATIC bits of every region's routing
// blocks.
std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_pr_crf_assemble2(const DBCM_DEVICE& dbcm_device,
                                                                           const ASM2_IREGIONS_BCM_BITS& bits,
                                                                           ASMM_IINSTANCE& instance,
                                                                           std::ostream& debug);
std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_asd_crf_assemble2(const DBCM_DEVICE& dbcm_device,
                                                                            ASMM_IINSTANCE& instance,
                                                                            std::ostream& debug);
