/*
 * Takes the listener's masks through the whole ASD step: regions are built over them, completed,
 * checked, and written out as a sensitivity map with its report line. The regions and their
 * analyzer live for one assembly and are passed to both completion steps, first the BCM bits, then
 * the routing bits. Verification has to follow both, and its result decides whether a map is
 * written, while the check points depend on the setting alone. The two path functions at the end
 * name the outputs without running anything.
 */
#include "regions/asm2_asd_assemble.h"

#include <fmt/format.h>

#include "asm2_idevice.h"
#include "asm2_ipartitions.h"
#include "asmm_iinstance.h"
#include "cfg_sys.h"
#include "fio_sys.h"
#include "gen_profile.h"
#include "gen_string.h"
#include "regions/asm2_asd_regions.h"
#include "regions/asm2_regions_analyzer.h"
#include "regions/asm2_regions_bcm_assemble.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_crf_assemble.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_asd_assemble");

namespace {

// Any text asks for the check points, and their number is read from it as atoi reads one: a value that begins with no
// number, or with a negative one, gives the file without points, not a refused run.
const CFG_TEXT ASD_GENERATE_TEST_DATA{
    "asm2_asd_generate_test_data",
    "Any text: after the ASD step, writes check points of the SMH to `asd_check_points.txt`, for each region at least "
    "as "
    "many as the number that the text begins with; `abc` or `-1` writes the file without points."};

// Keeps only references, so the instance and the route information must outlive it. Nothing is
// carried from one assembly to the next, since regions and analyzer are locals of assemble.
class ASM2_ASD_ASSEMBLE final : public ASM2_IMASKS_ASSEMBLE {
 public:
  ASM2_ASD_ASSEMBLE(ASMM_IINSTANCE& instance, ASM2_IROUTE_INFO& route_info)
      : m_instance(instance), m_route_info(route_info), m_symbols(instance.get_type_factory().get_symbols()) {}

  void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device,
                const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks) override;

 private:
  void assemble_bcm_bits(const DBCM_DEVICE& dbcm_device, const ASM2_IASD_PARTITIONS& partitions,
                         ASM2_IASD_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer);
  void assemble_routing_bits(const DBCM_DEVICE& dbcm_device, const ASM2_IASD_PARTITIONS& partitions,
                             ASM2_IASD_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer);

  ASMM_IINSTANCE& m_instance;
  ASM2_IROUTE_INFO& m_route_info;
  const ASMMDB_ISYMBOLS& m_symbols;
};

void ASM2_ASD_ASSEMBLE::assemble(const DBCM_CHIP& /*chip*/, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device,
                                 const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks) {
  // This must come before the check of the masks, which may be null when there is nothing to
  // assemble. The constructor of the regions also refuses zero partitions.
  if (partitions.get_npartitions() == 0) {
    return;
  }
  ASM2_ASSERT(masks != nullptr, "masks != NULL");
  // A cast to a reference throws std::bad_cast if the partitions are of another kind, so no null
  // test is needed.
  const auto& asd_partitions = dynamic_cast<const ASM2_IASD_PARTITIONS&>(partitions);
  const FIO_PATH path = asm2_asd_smh_path(asd_partitions);
  // The scope stays open until the method returns, so the map and the check points are also
  // written within it.
  const ASM2_REGIONS_VDEBUG_SCOPE debug(path.fullpath());

  // The regions write straight into the caller's masks. They are declared before the analyzer,
  // which is made from them, and so are destroyed after it.
  const std::unique_ptr<ASM2_IASD_REGIONS> regions =
      vantor_create_asd_regions(device.get_asmm_idevice(m_instance), *masks, asd_partitions);
  const std::unique_ptr<ASM2_IREGIONS_ANALYZER> analyzer = vantor_create_asd_regions_analyzer(
      *regions, ASM2_IREGIONS_VDEBUG::get_vdebug(), ASM2_IREGIONS_VDEBUG::get_vdebug_msg().c_str());
  assemble_bcm_bits(dbcm_device, asd_partitions, *regions, *analyzer);
  assemble_routing_bits(dbcm_device, asd_partitions, *regions, *analyzer);

  // Regions that fail the checks give neither map nor report line, but the check points below are
  // still written.
  if (analyzer->verify_regions(device, asd_partitions)) {
    const std::uint32_t id = regions->generate_smh(device, path);
    // No report line appears for a map that was not written. An ID of 0xBEEF is shown as
    // 0x0000BEEF.
    if (id != ASM2_IASD_REGIONS::NO_SMH) {
      asd_partitions.add_revision_report(fmt::format("SEU sensitivity ID = 0x{:08X} ; {}", id, path.fullpath()));
    }
  }
  if (const std::string count = ASD_GENERATE_TEST_DATA.get(); !count.empty()) {
    regions->generate_smh_validation_data(device.get_asm2_itype_device(), asd_partitions, gen_atoi(count.c_str()));
  }
}

void ASM2_ASD_ASSEMBLE::assemble_bcm_bits(const DBCM_DEVICE& dbcm_device, const ASM2_IASD_PARTITIONS& partitions,
                                          ASM2_IASD_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_bcm_bits");
  const std::unique_ptr<ASM2_IREGIONS_BCM_BITS> bits =
      vantor_create_pr_bcm_bits(dbcm_device, m_instance, ASM2_IREGIONS_BCM_BITS::ASD);
  // The assembler is a temporary that dies with this statement, while the bits it was made from
  // live to the end of the method.
  vantor_create_asd_bcm_assemble(m_instance, *bits)->assemble(partitions, regions, analyzer);
}

void ASM2_ASD_ASSEMBLE::assemble_routing_bits(const DBCM_DEVICE& dbcm_device, const ASM2_IASD_PARTITIONS& partitions,
                                              ASM2_IASD_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_routing_bits");
  std::ostream& debug = ASM2_IREGIONS_VDEBUG::get_vdebug();
  // The family is matched by its exact lower-case name. Velshar's assembler works from the route
  // information and the analyzer's routing analyzer, the others' from the device database and the
  // instance.
  const bool is_velshar = m_symbols.get_name(m_instance.get_type_factory().get_family()) == "velshar";
  const std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> assembler =
      is_velshar ? vantor_create_asd_crf_assemble(m_route_info, analyzer.get_crf_routing_analyzer(), debug)
                 : vantor_create_asd_crf_assemble2(dbcm_device, m_instance, debug);
  assembler->assemble(partitions, regions, analyzer);
}

}  // namespace

std::unique_ptr<ASM2_IMASKS_ASSEMBLE> vantor_create_iasd_assemble(ASMM_IINSTANCE& instance,
                                                                  ASM2_IROUTE_INFO& route_info) {
  return std::make_unique<ASM2_ASD_ASSEMBLE>(instance, route_info);
}

FIO_PATH asm2_asd_smh_path(const ASM2_IASD_PARTITIONS& partitions) {
  return {partitions.get_sof_path(), partitions.get_revision_name()};
}

std::optional<std::string> asm2_asd_check_points_path(const ASM2_IASD_PARTITIONS& partitions) {
  // These are the conditions on which assemble asks for no check points, so the two must change
  // together.
  if (partitions.get_npartitions() == 0 || ASD_GENERATE_TEST_DATA.get().empty()) {
    return std::nullopt;
  }
  return FIO_PATH(ASM2_ASD_CHECK_POINTS_FILE).fullpath();
}
