/*
 * Turns a routed chip into device bits in three stages: a listener is set up if the chip has PR or
 * ASD partitions, the bits are assembled, and the results that depend on finished bits are
 * derived. The listener ties the stages together: BCM assembly is handed it, and the last stage
 * reads its masks. The routing graph is loaded on first need and then shared through the chip. The
 * steps write into the device and its project, so their order matters. Two factory functions at
 * the end build the instance that runs all this.
 */
#include "asm2_idevice.h"
#include "asm2_ipartitions.h"
#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "assemble/asm2_all_assemble_hashes.h"
#include "assemble/asm2_all_assemble_vsections.h"
#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_bcm_assemble.h"
#include "assemble/asm2_convert_dbcm.h"
#include "assemble/asm2_crf_assemble.h"
#include "assemble/asm2_instance.h"
#include "assemble/asm2_rpi_assemble.h"
#include "assemble/asm2_vsections_assemble.h"
#include "cfg_sys.h"
#include "gen_profile.h"
#include "regions/asm2_asd_assemble.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_pr_assemble.h"
#include "support/asm2_module.h"
#include "support/asm2_statistics.h"

ASM2_MODULE("asm2_all_assemble");

namespace {

const CFG_SWITCH BCM_ASSEMBLE_A2B{
    "asm2_bcm_assemble_a2b", true,
    "Off selects the deprecated assembler. It converts through the BCM-to-bits tables, on one thread, and places every "
    "block in CORE (0, 0). No bit listener hears it, so the masks of PR and ASD regions lack the blocks' bits."};
const CFG_SWITCH BCM_ASSEMBLE_COMPARE{"asm2_bcm_assemble_compare", false,
                                      "Converts each block by both tables, and stops the process where they differ."};

// The compare switch counts only while the A2B switch is on: with A2B off and compare on, the
// result is still DEPRECATED.
ASM2_IBCM_ASSEMBLE::TYPE configured_bcm_assembler() {
  if (!BCM_ASSEMBLE_A2B.is_on()) {
    return ASM2_IBCM_ASSEMBLE::DEPRECATED;
  }
  return BCM_ASSEMBLE_COMPARE.is_on() ? ASM2_IBCM_ASSEMBLE::A2B_COMPARE : ASM2_IBCM_ASSEMBLE::A2B;
}

// The first step that needs the routing graph loads it.
ASM2_IROUTE_INFO& get_loaded_route_info(ASM2_ICHIP& chip) {
  ASM2_IROUTE_INFO& route_info = chip.get_route_info();
  // CRF assembly and both mask steps come through here, so whichever runs first pays for the load
  // and the later ones reuse it.
  if (!chip.is_route_info_loaded()) {
    const GEN_PROFILE_SCOPE step("ASM2", "load_crf_bits");
    chip.load_route_info();
  }
  return route_info;
}

// "velshar" is not among these, so a device gets either the CRF and RPI steps or the hashes, never
// both.
bool has_design_hashes(const std::string& family) {
  return family == "orvik" || family == "brismark" || family == "korrigan";
}

}  // namespace

// The converter is built from the member, as the parameter has been moved from by then. This needs
// m_asmm_instance declared before m_convert_dbcm in the class, since members are initialised in
// declaration order.
ASM2_INSTANCE::ASM2_INSTANCE(std::unique_ptr<ASMM_IINSTANCE> asmm_instance)
    : m_asmm_instance(std::move(asmm_instance)), m_convert_dbcm(vantor_create_iconvert_dbcm(*m_asmm_instance)) {}

bool ASM2_INSTANCE::assemble_to_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  return msg_guard([&] {
    const GEN_PROFILE_SCOPE step("ASM2", "assemble_to_bits");
    ASM2_ISTATISTICS::get_instance()->begin("assemble_to_bits");

    const auto control =
        vantor_create_iassemble_control(*m_asmm_instance, device.get_asm2_itype_device().get_device_name());
    // Set before any step receives the control, so that BCM assembly already sees the flag.
    control->force_assemble(m_force_assemble);

    std::unique_ptr<ASM2_IBIT_LISTENER> listener = pre_assemble(chip, device);
    assemble_sof_bits(*control, chip, device, listener.get());
    chip.sof_bits_assembled(0);
    post_assemble(chip, device, std::move(listener));

    ASM2_ISTATISTICS::get_instance()->end();
  });
}

// Returns null when the chip has neither kind of partition; post_assemble takes that as the sign
// to skip both mask steps.
std::unique_ptr<ASM2_IBIT_LISTENER> ASM2_INSTANCE::pre_assemble(ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  const GEN_PROFILE_SCOPE step("ASM2", "pre_assemble");
  msg_vdebug(MSG_D_MED, "NYI: dump_asmre");
  msg_vdebug(MSG_D_MED, "NYI: dump_asm_netlist");
  // One kind is enough for a listener: with 2 PR and 0 ASD partitions, both mask steps still run
  // later.
  if (chip.get_pr_partitions().get_npartitions() == 0 && chip.get_asd_partitions().get_npartitions() == 0) {
    return nullptr;
  }
  return vantor_create_bit_listener(device, *m_asmm_instance, chip.get_pr_partitions(), chip.get_asd_partitions());
}

void ASM2_INSTANCE::assemble_sof_bits(ASM2_IASSEMBLE_CONTROL& control, ASM2_ICHIP& chip, ASM2_IDEVICE& device,
                                      ASM2_IBIT_LISTENER* listener) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_sof_bits");
  ASMM_IDEVICE& asmm_device = device.get_asmm_idevice(*m_asmm_instance);
  assemble_bcm_bits(control, chip, asmm_device, listener);

  const std::string& family = device.get_asm2_itype_device().get_family_name();
  msg_vdebug(MSG_D_MED, "family name=%s", family.c_str());
  if (family == "velshar") {
    assemble_crf_bits(chip, device);
    assemble_rpi_bits(chip, asmm_device);
  }
  assemble_programming_sequence(*m_asmm_instance, chip, device);
  assemble_acr(*m_asmm_instance, chip, device);
}

// The assembler is created anew on each call, so the switches are read each time. The listener may
// be null.
void ASM2_INSTANCE::assemble_bcm_bits(ASM2_IASSEMBLE_CONTROL& control, ASM2_ICHIP& chip, ASMM_IDEVICE& device,
                                      ASM2_IBIT_LISTENER* listener) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_bcm_bits");
  vantor_create_ibcm_assemble(*m_asmm_instance, *m_convert_dbcm, configured_bcm_assembler())
      ->assemble(control, chip.get_dbcm_chip(), chip.get_dbcm_device(), device, chip.get_pr_partitions(), listener);
}

void ASM2_INSTANCE::assemble_crf_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_crf_bits");
  const CVGL::FOREST<int, int>* forest = chip.get_routing_forest();
  // Leaving here, before the route info is requested, spares a design without a CRF network the
  // load of the routing graph.
  if (forest == nullptr || forest->get_first_root() == forest->NONE) {
    msg_vdebug(MSG_D_MIN, "WARNING: No CRF RE NETWORK in the design");
    return;
  }
  ASM2_IROUTE_INFO& route_info = get_loaded_route_info(chip);
  vantor_create_icrf_assemble(route_info)->assemble(forest, route_info, device);
}

void ASM2_INSTANCE::assemble_rpi_bits(ASM2_ICHIP& chip, ASMM_IDEVICE& device) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_rpi_bits");
  vantor_create_irpi_assemble(*m_asmm_instance)->assemble(chip.get_dbcm_chip(), chip.get_dbcm_device(), device);
}

// Runs after the bits are in place, because the hashes read the sections' bytes. Type cleanup
// comes last, after every step that uses the device.
void ASM2_INSTANCE::post_assemble(ASM2_ICHIP& chip, ASM2_IDEVICE& device,
                                  std::unique_ptr<ASM2_IBIT_LISTENER> listener) {
  const GEN_PROFILE_SCOPE step("ASM2", "post_assemble");
  if (listener != nullptr) {
    assemble_masks("assemble_pr_bits", vantor_create_ipr_assemble, chip, device, chip.get_pr_partitions(),
                   listener->get_pr_masks());
    assemble_masks("assemble_asd_bits", vantor_create_iasd_assemble, chip, device, chip.get_asd_partitions(),
                   listener->get_asd_masks());
    // Released only now, since both mask steps work on masks obtained from it.
    listener.reset();
  }
  // The hash functions write their results through the project without checking it for null, so
  // this test is their precondition. They narrow the family further themselves: for "korrigan",
  // do_hpio_hash returns at once.
  if (has_design_hashes(device.get_asm2_itype_device().get_family_name()) && device.get_project() != nullptr) {
    do_cvp_hash(device, chip);
    do_io_hash(device);
    do_hpio_hash(device, *m_asmm_instance);
    do_cram_hash(device);
  }
  assemble_vsections_bits(chip, device);
  device.get_asm2_itype_device().cleanup();
}

// The PR and ASD steps: regions over the listener's masks, and their files.
void ASM2_INSTANCE::assemble_masks(const char* name, MASKS_ASSEMBLE_FACTORY create, ASM2_ICHIP& chip,
                                   ASM2_IDEVICE& device, const ASM2_IPARTITIONS& partitions,
                                   ASM2_IBIT_LISTENER::IMASKS* masks) {
  const GEN_PROFILE_SCOPE step("ASM2", name);
  // The factory passed in decides between PR and ASD; the rest is common. Outside "velshar" this
  // is the first place in a run that asks for the routing graph.
  create(*m_asmm_instance, get_loaded_route_info(chip))
      ->assemble(chip.get_dbcm_chip(), chip.get_dbcm_device(), device, partitions, masks);
}

void ASM2_INSTANCE::assemble_vsections_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_vsections_bits");
  vantor_create_ivsections_assemble(*m_asmm_instance)->assemble(chip.get_dbcm_chip(), chip.get_dbcm_device(), device);
}

// The caller owns the returned pointer. Until release, unique_ptr holds both objects, so an
// exception during construction frees what was already made.
ASM2_IINSTANCE* vantor_create_iinstance(const ASMMDB_ITYPE_FACTORY& factory) {
  return msg_guard([&] {
    std::unique_ptr<ASMM_IINSTANCE> asmm_instance(lumet_create_iinstance(factory));
    return std::make_unique<ASM2_INSTANCE>(std::move(asmm_instance)).release();
  });
}

// Differs from vantor_create_iinstance only in how the inner instance is made: this one also
// passes on the caller's converter. Ownership of the result is the same.
ASM2_IINSTANCE* vantor_create_iinstance_deprecated(const ASMMDB_ITYPE_FACTORY& factory,
                                                   ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter) {
  return msg_guard([&] {
    std::unique_ptr<ASMM_IINSTANCE> asmm_instance(lumet_create_iinstance_deprecated(factory, converter));
    return std::make_unique<ASM2_INSTANCE>(std::move(asmm_instance)).release();
  });
}
