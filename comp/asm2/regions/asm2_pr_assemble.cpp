/*
 * Runs one partial reconfiguration assembly, from the bit listener's masks to the mask files of
 * each region. A single call builds the regions and their analyzer, fills the regions' masks in
 * several passes, merges and verifies them, and only then writes. The regions and the analyzer are
 * shared by all the passes, so each pass works on what the earlier ones left. File names come from
 * a few path helpers used both by the writer and by the function that lists the files, which keeps
 * the two in agreement. The static region is handled apart from the others, whose loops start at
 * index 1.
 */
#include "regions/asm2_pr_assemble.h"

#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "asm2_idevice.h"
#include "asm2_ipartitions.h"
#include "asm2_iroute_info.h"
#include "asm2_itype_device.h"
#include "asmm_iinstance.h"
#include "cfg_sys.h"
#include "fio_sys.h"
#include "gen_profile.h"
#include "gen_string.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer.h"
#include "regions/asm2_regions_bcm_assemble.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_bit_lookup.h"
#include "regions/asm2_regions_crf_assemble.h"
#include "regions/asm2_regions_vdebug.h"
#include "regions/asm2_regions_vector_assemble.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_pr_assemble");

namespace {

const CFG_SWITCH DISABLE_MASK_VERIFICATION{
    "asm_pr_disable_mask_verification", false,
    "Skips the verification of the PR regions' masks; their files are written all the same."};

using REGION_REVISION = ASM2_IPROJECT_REVISION_INFO::REGION_REVISION;

// Applies to the reconfigurable regions only; the static region's MSF is written whatever these
// flags say.
struct FILE_TYPES {
  bool msf;
  bool pmsf;
};

// A Velshar revision names either its MSFs or its PMSFs, by the extension; the other families write both.
FILE_TYPES generate_file_types(const std::string& family, const FIO_PATH& path) {
  if (family != "velshar") {
    return {true, true};
  }
  // Any extension other than "msf", or none at all, selects the PMSFs: a revision path ending in
  // .msf gives {true, false}, one ending in .pmsf gives {false, true}.
  const bool msf = path.extension() == "msf";
  return {msf, !msf};
}

// A partition name that would lead a file out of the output directory, or end its name early, names no file. The
// design's loader refuses such a name with its place; a host of its own may hand one over all the same.
bool is_file_name(const std::string& name) {
  // A std::string can carry a zero byte in its middle, where a C string interface would stop
  // reading the name.
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// A region's partial mask file is a CMSF when its revision asks for one.
const char* pmsf_extension(const REGION_REVISION& revision) { return revision.use_cmsf ? "cmsf" : "pmsf"; }

// The mask files are named after the revision, in the SOF's folder.
FIO_PATH revision_path(const ASM2_IPR_PARTITIONS& partitions) {
  return {partitions.get_sof_path(), partitions.get_revision_name()};
}

// The static region's MSF, unless its revision skips file generation.
std::optional<FIO_PATH> static_msf_path(const ASM2_IPR_PARTITIONS& partitions) {
  // The revision info is dereferenced unchecked, here and for the other regions, so each partition
  // must have one.
  if (partitions.get_revision_info(ASM2_PR_STATIC_REGION)->skip_file_generation) {
    return std::nullopt;
  }
  FIO_PATH path = revision_path(partitions);
  // Replaces the whole file name and keeps the folder: a base of "top" becomes "top.static.msf".
  path.filename(path.base() + ".static.msf");
  return path;
}

// A reconfigurable region's mask files, in the order written: its PMSF (or CMSF), and its MSF (an SMSF beside a PMSF)
// when it has no base revision's. Each is marked true for a partial one.
std::vector<std::pair<FIO_PATH, bool>> region_paths(const ASM2_IPR_PARTITIONS& partitions, int index,
                                                    const FILE_TYPES& types) {
  const REGION_REVISION& revision = *partitions.get_revision_info(index);
  FIO_PATH path = revision_path(partitions);
  // The partition's name takes the place of the revision's, so within the folder a region's files
  // are told apart by that name and the extension.
  path.base(partitions.get_name(index));
  std::vector<std::pair<FIO_PATH, bool>> paths;
  if (types.pmsf) {
    path.extension(pmsf_extension(revision));
    // The path is copied into the list, because the same object gets another extension below.
    paths.emplace_back(path, true);
  }
  // For a region "cpu" with both types wanted, the list is cpu.pmsf, cpu.smsf, or cpu.pmsf alone
  // when a base MSF is named. With only the MSF wanted, it is cpu.msf, or empty when a base MSF is
  // named, so callers must cope with an empty list.
  if (types.msf && revision.base_msf_path.empty()) {
    path.extension(types.pmsf ? "smsf" : "msf");
    paths.emplace_back(path, false);
  }
  return paths;
}

}  // namespace

// Stored revision reports are compared by this text, so its spelling stays: the IDs in lower case, the hash in upper.
std::string asm2_byte_array_to_hex_string(const std::string& bytes) {
  return gen_to_hex(gen_as_bytes(bytes), GEN_LETTER_CASE::UPPER);
}

std::string asm2_create_revision_report(const REGION_REVISION& revision, bool with_design_hash) {
  std::string text = "PR bitstream ID = ";
  const std::vector<std::uint64_t>& ids = revision.pr_bitstream_ids;
  // The list of IDs takes precedence; the single ID is appended as it stands only when the list is
  // empty.
  if (ids.empty()) {
    text += revision.pr_bitstream_id;
  } else {
    // A flat ID is reported by its low 32 bits: 0x500001234 would print as 0x1234. Only the first
    // ID is cut this way, the rest are printed in full, so IDs {0x1A, 0x2B} that are not flat give
    // "PR bitstream ID = 0x1a 0x2b".
    const std::uint64_t first = REGION_REVISION::is_flat_id(ids.front()) ? ids.front() & 0xFFFFFFFF : ids.front();
    text += fmt::format("0x{:x}", first);
    for (std::size_t index = 1; index < ids.size(); ++index) {
      text += fmt::format(" 0x{:x}", ids[index]);
    }
  }
  // An empty hash adds nothing, even when the caller asked for it.
  if (with_design_hash && !revision.design_hash.empty()) {
    text += ",Design hash = " + asm2_byte_array_to_hex_string(revision.design_hash);
  }
  return text;
}

namespace {

class ASM2_PR_ASSEMBLE final : public ASM2_IMASKS_ASSEMBLE {
 public:
  ASM2_PR_ASSEMBLE(ASMM_IINSTANCE& instance, ASM2_IROUTE_INFO& route_info)
      : m_instance(instance), m_route_info(route_info), m_symbols(instance.get_type_factory().get_symbols()) {}

  void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device,
                const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks) override;

 private:
  void assemble_region_masks(const DBCM_DEVICE& dbcm_device, const ASM2_IPR_PARTITIONS& partitions,
                             ASM2_IPR_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer);
  void assemble_routing_masks(const DBCM_DEVICE& dbcm_device, const ASM2_IREGIONS_BCM_BITS& bits,
                              const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions,
                              ASM2_IREGIONS_ANALYZER& analyzer);
  void post_assemble_region_masks(const DBCM_DEVICE& dbcm_device, ASMM_IDEVICE& asmm_device,
                                  const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions,
                                  ASM2_IREGIONS_ANALYZER& analyzer);
  bool verify_regions(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions, ASM2_IREGIONS_ANALYZER& analyzer);
  void write_files(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions);

  ASMM_IINSTANCE& m_instance;
  ASM2_IROUTE_INFO& m_route_info;
  // Taken from the instance's type factory, to turn the family's symbol into its name.
  const ASMMDB_ISYMBOLS& m_symbols;
};

void ASM2_PR_ASSEMBLE::assemble(const DBCM_CHIP& /*chip*/, const DBCM_DEVICE& dbcm_device, ASM2_IDEVICE& device,
                                const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks) {
  // Without masks there is nothing to assemble: no region is built, no file written and no report
  // line added.
  if (masks == nullptr) {
    return;
  }
  // The cast is to a reference, so partitions of another kind raise std::bad_cast.
  const auto& pr_partitions = dynamic_cast<const ASM2_IPR_PARTITIONS&>(partitions);
  // Declared before the regions, the analyzer and the lookup, and so destroyed after them at the
  // end of the call.
  const ASM2_REGIONS_VDEBUG_SCOPE debug(asm2_pr_debug_path(pr_partitions));

  ASMM_IDEVICE& asmm_device = device.get_asmm_idevice(m_instance);
  const std::unique_ptr<ASM2_IPR_REGIONS> regions = vantor_create_pr_regions(asmm_device, *masks, pr_partitions);
  const std::unique_ptr<ASM2_IREGIONS_ANALYZER> analyzer = vantor_create_pr_regions_analyzer(
      m_instance, *regions, ASM2_IREGIONS_VDEBUG::get_vdebug(), ASM2_IREGIONS_VDEBUG::get_vdebug_msg().c_str());
  const std::unique_ptr<ASM2_IREGIONS_BIT_LOOKUP> lookup =
      vantor_create_regions_bit_lookup(asmm_device.get_type(), m_route_info);
  // The analyzer gets a bare pointer while ownership stays here, so the lookup has to live until
  // the last use of the analyzer, which is the verification.
  analyzer->set_bit_location_finder(lookup.get());

  assemble_region_masks(dbcm_device, pr_partitions, *regions, *analyzer);
  post_assemble_region_masks(dbcm_device, asmm_device, pr_partitions, *regions, *analyzer);
  // A failed verification leaves no files at all, not even the static region's, and no report
  // lines.
  if (verify_regions(device, pr_partitions, *analyzer)) {
    write_files(device, pr_partitions, *regions);
  }
}

void ASM2_PR_ASSEMBLE::assemble_region_masks(const DBCM_DEVICE& dbcm_device, const ASM2_IPR_PARTITIONS& partitions,
                                             ASM2_IPR_REGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_region_masks");
  // Both the assembler below and the routing pass use these bits by reference, so they must
  // outlive the two.
  const std::unique_ptr<ASM2_IREGIONS_BCM_BITS> bits =
      vantor_create_pr_bcm_bits(dbcm_device, m_instance, ASM2_IREGIONS_BCM_BITS::PR);
  const std::unique_ptr<ASM2_IREGIONS_BCM_PR_ASSEMBLE> assembler = vantor_create_pr_bcm_assemble(m_instance, *bits);
  assembler->assemble(partitions, regions, analyzer);
  assemble_routing_masks(dbcm_device, *bits, partitions, regions, analyzer);
  // Comes last, when the regions already hold the results of the block and routing passes.
  assembler->assemble_auxiliary(partitions, regions);
}

void ASM2_PR_ASSEMBLE::assemble_routing_masks(const DBCM_DEVICE& dbcm_device, const ASM2_IREGIONS_BCM_BITS& bits,
                                              const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions,
                                              ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "assemble_routing_masks");
  std::ostream& debug = ASM2_IREGIONS_VDEBUG::get_vdebug();
  const bool is_velshar = m_symbols.get_name(m_instance.get_type_factory().get_family()) == "velshar";
  // Velshar routing masks come from the route information and the analyzer's own routing analyzer;
  // the other families work from the device database and the bits shared with the caller.
  const std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> assembler =
      is_velshar ? vantor_create_pr_crf_assemble(m_route_info, analyzer.get_crf_routing_analyzer(), debug)
                 : vantor_create_pr_crf_assemble2(dbcm_device, bits, m_instance, debug);
  assembler->assemble(partitions, regions, analyzer);
}

void ASM2_PR_ASSEMBLE::post_assemble_region_masks(const DBCM_DEVICE& dbcm_device, ASMM_IDEVICE& asmm_device,
                                                  const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions,
                                                  ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "post_assemble_region_masks");
  vantor_create_pr_vector_assemble(dbcm_device, m_instance, ASM2_IREGIONS_VDEBUG::get_vdebug())
      ->assemble(asmm_device, partitions, regions);
  // Merging follows the vector pass, so that it sees the regions with their vectors handled, and
  // precedes the verification.
  analyzer.merge_regions(partitions);
}

bool ASM2_PR_ASSEMBLE::verify_regions(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions,
                                      ASM2_IREGIONS_ANALYZER& analyzer) {
  const GEN_PROFILE_SCOPE step("ASM2", "verify_regions");
  // With the switch on, the analyzer is not asked at all and the regions count as passed.
  return DISABLE_MASK_VERIFICATION.is_on() || analyzer.verify_regions(device, partitions);
}

// Only a file that was written gets its line in the report.
void ASM2_PR_ASSEMBLE::write_files(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions,
                                   ASM2_IPR_REGIONS& regions) {
  const GEN_PROFILE_SCOPE step("ASM2", "write_files");
  // The static region's line has no ID or hash, just "; " and the path.
  if (const std::optional<FIO_PATH> static_path = static_msf_path(partitions);
      static_path && regions.get_pr_region(ASM2_PR_STATIC_REGION).write_msf(device, *static_path)) {
    partitions.add_revision_report("; " + static_path->fullpath());
  }
  const FILE_TYPES types =
      generate_file_types(device.get_asm2_itype_device().get_family_name(), revision_path(partitions));
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    const REGION_REVISION& revision = *partitions.get_revision_info(index);
    if (revision.skip_file_generation) {
      continue;
    }
    ASM2_IPR_REGION& region = regions.get_pr_region(index);
    // Handed over by pointer before any write, so the partitions' revision info must stay in place
    // while the region writes its files.
    region.set_revision(&revision);
    const std::vector<std::pair<FIO_PATH, bool>> paths = region_paths(partitions, index, types);
    // Checked after the paths are built because the message needs one. A bad name costs only its
    // own region; the loop goes on with the next. A region that would get no files is passed over
    // without a message.
    if (!is_file_name(partitions.get_name(index))) {
      // The message names the first file that the region would get.
      if (!paths.empty()) {
        asm2_post(MSG_ASM2::E::ASM2_FAILED_TO_WRITE_FILE(paths.front().first.fullpath()));
      }
      continue;
    }
    for (const auto& [path, partial] : paths) {
      // Each file stands on its own: if the PMSF cannot be written, the MSF is still tried.
      if (partial ? region.write_pmsf(device, path) : region.write_msf(device, path)) {
        // The partial flag doubles as the request for the design hash, so only PMSF and CMSF lines
        // can carry one.
        partitions.add_revision_report(asm2_create_revision_report(revision, partial) + " ; " + path.fullpath());
      }
    }
  }
}

}  // namespace

std::unique_ptr<ASM2_IMASKS_ASSEMBLE> vantor_create_ipr_assemble(ASMM_IINSTANCE& instance,
                                                                 ASM2_IROUTE_INFO& route_info) {
  return std::make_unique<ASM2_PR_ASSEMBLE>(instance, route_info);
}

std::string asm2_pr_debug_path(const ASM2_IPR_PARTITIONS& partitions) { return revision_path(partitions).fullpath(); }

// Repeats the choices of write_files without writing, so a change to the skip flag, the name check
// or the order there must be made here too. It tells what would be attempted; a write that fails
// is not reflected.
std::vector<std::string> asm2_pr_written_files(const ASM2_IPR_PARTITIONS& partitions, const std::string& family) {
  std::vector<std::string> files;
  if (const std::optional<FIO_PATH> static_path = static_msf_path(partitions)) {
    files.push_back(static_path->fullpath());
  }
  const FILE_TYPES types = generate_file_types(family, revision_path(partitions));
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    if (!partitions.get_revision_info(index)->skip_file_generation && is_file_name(partitions.get_name(index))) {
      // For a revision "top" outside Velshar, with regions "cpu" and "dsp" of which only "dsp" has
      // a base MSF, the names are top.static.msf, cpu.pmsf, cpu.smsf and dsp.pmsf.
      for (const auto& [path, partial] : region_paths(partitions, index, types)) {
        files.push_back(path.fullpath());
      }
    }
  }
  return files;
}
