/*
 * Assembles the design's BCM with a bit listener created just before, so that the masks gathered
 * on the way stay with the struct after the call.
 */
#include "listened_assembly.h"

#include "asm2_itype_device.h"
#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_bcm_assemble.h"

LISTENED_ASSEMBLY::LISTENED_ASSEMBLY(std::string_view design) : assembly(design) {
  const HOST_PROJECT& project = assembly.project();
  // Has to come before the assemble call, which gets only the raw pointer; the ownership stays
  // with the struct.
  listener = vantor_create_bit_listener(assembly.image(), *assembly.instance().get_asmm_iinstance(),
                                        project.get_pr_partitions(), project.get_asd_partitions());
  ASMM_IINSTANCE& instance = *assembly.instance().get_asmm_iinstance();
  const auto control =
      vantor_create_iassemble_control(instance, assembly.image().get_asm2_itype_device().get_device_name());
  vantor_create_ibcm_assemble(instance, *assembly.instance().get_iconvert_dbcm(), ASM2_IBCM_ASSEMBLE::A2B)
      ->assemble(*control, project.get_dbcm_chip(), project.get_dbcm_device(), assembly.device(),
                 project.get_pr_partitions(), listener.get());
}

const ASM2_IPR_PARTITIONS& LISTENED_ASSEMBLY::pr_partitions() {
  // The cast is to a reference, so partitions of another kind throw std::bad_cast instead of
  // giving null.
  return dynamic_cast<const ASM2_IPR_PARTITIONS&>(assembly.project().get_pr_partitions());
}

const ASM2_IASD_PARTITIONS& LISTENED_ASSEMBLY::asd_partitions() {
  return dynamic_cast<const ASM2_IASD_PARTITIONS&>(assembly.project().get_asd_partitions());
}
