/*
 * Picks the chip's virtual sections that are flagged in_sof and gives them to the device image in
 * one call.
 */
#include "assemble/asm2_vsections_assemble.h"

#include "asm2_idevice.h"
#include "dbcm_instance_sys.h"
#include "pof_vsections.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_vsections_assemble");

namespace {

class ASM2_VSECTIONS_ASSEMBLE final : public ASM2_IVSECTIONS_ASSEMBLE {
 public:
  void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& /*dbcm_device*/, ASM2_IDEVICE& device) override {
    const auto& sections = chip.get_vsections()->get_sections();
    POF_VSECTIONS vsections;
    vsections.reserve(sections.size());
    for (const DBCM_VSECTIONS::SECTION& section : sections) {
      if (section.in_sof) {
        // The casts carry the numbers over unchanged, so the design's type and subtype values must
        // agree with those of POF_IVSECTION.
        vsections.add_vsection({section.name, static_cast<POF_IVSECTION::TYPE>(section.type),
                                static_cast<POF_IVSECTION::SUBTYPE>(section.subtype), section.data});
      }
    }
    // Called even when no section was picked; the device then gets an empty list.
    device.set_vsections(vsections);
  }
};

}  // namespace

std::unique_ptr<ASM2_IVSECTIONS_ASSEMBLE> vantor_create_ivsections_assemble(ASMM_IINSTANCE& /*instance*/) {
  return std::make_unique<ASM2_VSECTIONS_ASSEMBLE>();
}
