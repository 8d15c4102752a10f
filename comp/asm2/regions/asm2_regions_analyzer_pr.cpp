// The analyzer of PR regions: no bit may belong to two regions, nested regions take their children's bits, and each
// region, the static one and the preserved logic must match what the base revision compiled.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asm2_ipartitions.h"
#include "asm2_itype_device.h"
#include "cfg_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "pof_sys.h"
#include "regions/asm2_core_grid.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer_base.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_regions_analyzer");

namespace {

const CFG_SWITCH SECTOR_PR_DEBUG{
    "asm2_sector_pr_debug", false,
    "After verifying each PR region, lists its CRAM and ERAM bits by sector in the debug lines."};
const CFG_SWITCH PR_SECURITY{
    "debug_pr_security", false,
    "Also verifies each PR region's masks and attack vectors against the base revision's SMSF. A failure, or a region "
    "without restricted blocks, ends the run. A hierarchical design is not verified, with an error."};
const CFG_SWITCH SHARED_PLACE_REGION{"cvhd_pr_enable_shared_place_region", false,
                                     "When every region is compiled into a base SOF already, a difference of preserved "
                                     "logic is reported as a failed verification. Off, it ends the run."};

namespace fs = std::filesystem;

// The files of the folder of `path` whose names are near its own: a blank or a letter too many, or one of another
// case, is a slip of the design's hand more likely than a base that was never assembled.
std::vector<std::string> files_of_near_name(const std::string& path) {
  const fs::path missing(path);
  const fs::path folder = missing.parent_path().empty() ? fs::path(".") : missing.parent_path();
  const std::string name = missing.filename().string();
  std::vector<std::string> near;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string other = entry->path().filename().string();
    if (other != name && gen_is_near_name(name, other)) {
      near.push_back((missing.parent_path() / other).string());
    }
  }
  std::ranges::sort(near);
  return near;
}

// A file of the base revision is missing most often because that revision has not been assembled yet, or because its
// path in the design is misspelt.
void post_missing_base_file(MSG_POST* message, const std::string& path) {
  const std::vector<std::string> near = files_of_near_name(path);
  std::string advice = "Assemble the base revision first: a new persona is verified against the files that it writes";
  if (!near.empty()) {
    advice = "There is " + gen_shown_text(near.front()) + ", of a name near the one that the design gives";
    for (auto other = near.begin() + 1; other != near.end(); ++other) {
      advice += ", and " + gen_shown_text(*other);
    }
    advice += ": is that the base revision's file?";
  }
  message->add_submessage(std::make_unique<MSG_REASON>(advice).release());
  asm2_post(message);
}

using enum IASMMDB_PARSE_SECTION_TYPE;
using REGION_REVISION = ASM2_IPROJECT_REVISION_INFO::REGION_REVISION;

constexpr char LINE_PREFIX[] = "ASM2_PR_REGIONS_ANALYZER - ";

// Only the low 24 bits of the marker count.
constexpr std::uint32_t HPR_MARKER_BITS = 0xFFFFFF;

class ASM2_PR_MASKS_ANALYZER final : public ASM2_REGIONS_ANALYZER {
 public:
  ASM2_PR_MASKS_ANALYZER(ASMM_IINSTANCE& instance, ASM2_IPR_REGIONS& regions, std::ostream& vdebug,
                         const char* vdebug_msg)
      : ASM2_REGIONS_ANALYZER(regions, vdebug, vdebug_msg), m_pr_regions(regions), m_instance(instance) {}

  void check_conflicts(const ASM2_IPARTITIONS& /*partitions*/) override {
    check_for_overlaps(CRAM);
    check_for_overlaps(ERAM);
  }

  bool verify_regions(ASM2_IDEVICE& device, const ASM2_IPARTITIONS& partitions) override;
  void merge_regions(const ASM2_IPARTITIONS& partitions) override;
  void account_for_differences(const ASM2_SECTOR_MASK_ANALYZER& sector, IASMMDB_PARSE_SECTION_TYPE nspace,
                               ASM2_WRITABLE_BYTES differences) override;

 private:
  void check_for_overlaps(IASMMDB_PARSE_SECTION_TYPE nspace);

  bool ref_file_exists(FIO_PATH& path, const std::string& name, bool is_static);
  bool verify_region_mask(ASM2_IDEVICE& device, ASM2_IPR_REGION& region, const std::string& name, FIO_PATH path);
  bool compare_region_pr_masks(ASM2_PRMASK_KIND kind, ASM2_IPR_REGION& ref_region, ASM2_IPR_REGION& region,
                               const std::string& name);

  bool verify_preserved_settings(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions, const FIO_PATH& base_sof);
  void create_changed_regions_list(const ASM2_IPR_PARTITIONS& partitions, const FIO_PATH& base_sof);

  bool verify_regions_security(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions);
  bool verify_region_security(ASM2_IDEVICE& device, ASM2_IPR_REGION& region, const std::string& name,
                              const FIO_PATH& smsf);
  bool compare_region_vectors(ASM2_IPR_REGION& ref_region, ASM2_IPR_REGION& region, const std::string& name);

  ASM2_IPR_REGIONS& m_pr_regions;
  ASMM_IINSTANCE& m_instance;

  // The regions that the base SOF under verification does not hold, and that may therefore differ from it.
  std::vector<ASM2_IREGION*> m_change_regions;
};

// The base revision's mask that a reconfigurable region with a base MSF is verified against: beside that MSF, with the
// extension of this revision's files, or as a CMSF.
FIO_PATH base_mask_path(const ASM2_IPR_PARTITIONS& partitions, const REGION_REVISION& revision) {
  FIO_PATH reference(revision.base_msf_path);
  reference.extension(revision.use_cmsf ? "cmsf" : FIO_PATH(partitions.get_revision_name()).extension());
  return reference;
}

// The base revision's security mask of such a region; a CMSF has none.
std::optional<FIO_PATH> base_security_mask_path(const REGION_REVISION& revision) {
  if (revision.base_msf_path.empty() || revision.use_cmsf) {
    return std::nullopt;
  }
  FIO_PATH smsf(revision.base_msf_path);
  smsf.extension("smsf");
  return smsf;
}

// The region files that the base revision of `sof` wrote beside it, named as it names them: its static MSF after the
// SOF, and each region's mask files, of any kind, after the region. The verification reads only some of them, but a
// new persona is made from the base's files as a set.
std::vector<std::string> base_region_files_beside(const ASM2_IPR_PARTITIONS& partitions, const std::string& sof) {
  FIO_PATH file(sof);
  file.filename(file.base() + ".static.msf");
  std::vector<std::string> files{file.fullpath()};
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    file.base(partitions.get_name(index));
    for (const char* extension : {"pmsf", "cmsf", "msf", "smsf"}) {
      file.extension(extension);
      files.push_back(file.fullpath());
    }
  }
  return files;
}

// By the rule of a set of files, a revision's files belong together only when its SOF is there and no older than the
// region files beside it: a run stopped while its files landed leaves the SOF of an earlier run beside its own region
// files. Each base SOF is held to the base's region files in its folder, those that the design names and those that
// the base wrote for its regions; a missing one is reported by the check that reads it, if any does.
void refuse_base_of_two_runs(const ASM2_IPR_PARTITIONS& partitions) {
  const auto place_of = [](const std::string& path) {
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal();
  };
  const std::vector<std::string> named = asm2_pr_base_files(partitions);
  for (const std::string& sof : partitions.get_base_sof_paths()) {
    std::error_code error;
    const fs::file_time_type sof_time = fs::last_write_time(sof, error);
    if (error) {
      continue;
    }
    const fs::path sof_place = place_of(sof);
    std::vector<std::string> files = named;
    const std::vector<std::string> beside = base_region_files_beside(partitions, sof);
    files.insert(files.end(), beside.begin(), beside.end());
    for (const std::string& file : files) {
      const fs::path place = place_of(file);
      const fs::file_time_type time = fs::last_write_time(file, error);
      if (!error && place != sof_place && place.parent_path() == sof_place.parent_path() && time > sof_time) {
        msg_fail(
            "The base revision's files are not of one run: its SOF %s is older than %s beside it, as when a run "
            "is stopped while its files land; assemble the base revision again",
            gen_shown_text(sof), gen_shown_text(file));
      }
    }
  }
}

// The names of the regions whose mask files lie beside the static region's, named after them: "blinky" for
// blinky.pmsf, blinky.cmsf or, in the first generation, blinky.msf; a static region's "top.static.msf" is none.
std::vector<std::string> regions_with_files_beside(const fs::path& static_msf) {
  const fs::path folder = static_msf.parent_path().empty() ? fs::path(".") : static_msf.parent_path();
  std::vector<std::string> regions;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path name = entry->path().filename();
    const bool is_mask_file = name.extension() == ".pmsf" || name.extension() == ".cmsf" ||
                              (name.extension() == ".msf" && name.stem().extension() != ".static");
    if (is_mask_file && name != static_msf.filename()) {
      regions.push_back(name.stem().string());
    }
  }
  std::ranges::sort(regions);
  return regions;
}

// A region that is new in a persona has nothing of the base to be verified against but the static region and the
// preserved logic, which it passes whatever it holds: a region renamed since the base is a likely slip, and told. A
// base whose folder holds no region's file says nothing of its regions.
void warn_of_regions_that_the_base_lacks(const ASM2_IPR_PARTITIONS& partitions) {
  const std::string& static_msf = partitions.get_revision_info(ASM2_PR_STATIC_REGION)->base_msf_path;
  if (fs::path(static_msf).extension() != ".msf" || !FIO_FILE_SYSTEM::exists(static_msf)) {
    return;
  }
  const std::vector<std::string> regions = regions_with_files_beside(static_msf);
  if (regions.empty()) {
    return;
  }
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    const std::string& name = partitions.get_name(index);
    if (partitions.get_revision_info(index)->base_msf_path.empty() && !std::ranges::binary_search(regions, name)) {
      std::string known;
      for (const std::string& region : regions) {
        known += (known.empty() ? "" : ", ") + gen_shown_name(region);
      }
      asm2_post(MSG_ASM2::W::WITHOUT_ID(
          "The base revision of " + gen_shown_text(static_msf) + " has no region " + gen_shown_name(name) + ", only " +
          known + ": the region is verified as a new one, against the static region and the preserved logic alone"));
    }
  }
}

const ASM2_IPR_PARTITIONS& pr_partitions_of(const ASM2_IPARTITIONS& partitions) {
  const auto* pr = dynamic_cast<const ASM2_IPR_PARTITIONS*>(&partitions);
  ASM2_ASSERT(pr != nullptr, "The partitions are not those of partial reconfiguration");
  return *pr;
}

// The base SOF must be one of the device that is assembled, with the same sectors and sections.
void check_base_sof(const POF_ISECTORS& ref_sectors, const POF_ISECTORS& sectors, const ASM2_ITYPE_DEVICE& type_device,
                    const std::string& file) {
  asm2_check_file_device(ref_sectors.get_device(), type_device, file);
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ITYPE_SECTOR_ID& id = sectors.get_type().get_sector_id(index);
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    const POF_ISECTIONS* ref_sector =
        ref_sectors.get_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type());
    bool is_same = ref_sector != nullptr && ref_sector->get_sections() == sector.get_sections();
    for (int section = 0; is_same && section < sector.get_n_sections(); ++section) {
      const POF_ISECTION& expected = sector.get_section_by_index(section);
      is_same = ref_sector->get_section_by_index(section).bytes().size() == expected.bytes().size();
    }
    if (!is_same) {
      throw asm2_read_failure(file, MORVIK::fmt_sprintf("Its sector %s(%d,%d) differs from the device's.",
                                                        id.get_sector_type_name(), id.get_x0(), id.get_x1()));
    }
  }
}

// Overlaps and merges

void ASM2_PR_MASKS_ANALYZER::check_for_overlaps(IASMMDB_PARSE_SECTION_TYPE nspace) {
  for_each_sector_of_regions(nspace, [&](ASM2_SECTOR_MASK_ANALYZER& sector, ASM2_WRITABLE_BYTES acc,
                                         const std::vector<const ASMM_IMASK*>& later_masks) {
    for (const ASMM_IMASK* mask : later_masks) {
      sector.set_defined_bytes(nspace, acc, asm2_bytes_of(*mask), true);
    }
  });
}

void or_mask(ASMM_IMASK* to, const ASMM_IMASK* from) {
  ASM2_ASSERT(to != nullptr && from != nullptr && to->get_width() == from->get_width(),
              "to.get_width() == from.get_width()");
  bitwise_or(asm2_bytes_of(*to), asm2_bytes_of(*from), asm2_bytes_of(*to));
}

// HIPI masks are left as they are.
void merge_region(ASM2_IPR_REGION& from, ASM2_IPR_REGION& to) {
  for (const auto [x0, x1] : asm2_get_core_places(to.get_type_device())) {
    ASM2_IPR_REGION_SECTOR& to_sector = to.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    const ASM2_IPR_REGION_SECTOR& from_sector = from.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    if (to_sector.get_type_sector() == nullptr) {
      continue;
    }
    for (const IASMMDB_PARSE_SECTION_TYPE nspace : {CRAM, ERAM}) {
      if (to_sector.has_section(nspace)) {
        or_mask(to_sector.get_mask(nspace), from_sector.get_mask(nspace));
      }
    }
    for (const ASM2_PRMASK_KIND kind : to.get_pr_masks()) {
      if (to_sector.has_section(ASM2_PRMASK_TYPE::get_nspace(kind))) {
        or_mask(to_sector.get_pr_mask(kind), from_sector.get_pr_mask(kind));
      }
    }
  }
}

// Grandchildren are matched directly, since their names begin with the grandparent's too.
void ASM2_PR_MASKS_ANALYZER::merge_regions(const ASM2_IPARTITIONS& partitions) {
  for (int parent = 1; parent < partitions.get_npartitions(); ++parent) {
    const std::string prefix = partitions.get_name(parent) + ".";
    for (int child = 1; child < partitions.get_npartitions(); ++child) {
      if (child != parent && partitions.get_name(child).starts_with(prefix)) {
        merge_region(m_pr_regions.get_pr_region(child), m_pr_regions.get_pr_region(parent));
      }
    }
  }
}

// Verification of the masks

bool ASM2_PR_MASKS_ANALYZER::verify_regions(ASM2_IDEVICE& device, const ASM2_IPARTITIONS& partitions) {
  const ASM2_IPR_PARTITIONS& pr = pr_partitions_of(partitions);
  refuse_base_of_two_runs(pr);
  warn_of_regions_that_the_base_lacks(pr);
  bool ok = true;
  for (int index = 1; index < pr.get_npartitions(); ++index) {
    const REGION_REVISION& revision = *pr.get_revision_info(index);
    const std::string& name = pr.get_name(index);
    if (revision.base_msf_path.empty()) {
      m_vdebug << LINE_PREFIX << "nothing to do for region " << name << " - going ahead with writing mask\n";
    } else {
      ok = verify_region_mask(device, m_pr_regions.get_pr_region(index), name, base_mask_path(pr, revision)) && ok;
    }
    if (SECTOR_PR_DEBUG.is_on()) {
      report_sector_bits(m_pr_regions.get_region(index), name);
    }
  }

  // A region that failed makes the static region and the preserved logic moot.
  const REGION_REVISION& static_revision = *pr.get_revision_info(ASM2_PR_STATIC_REGION);
  if (static_revision.base_msf_path.empty()) {
    m_vdebug << LINE_PREFIX << "nothing to do for static region - going ahead with writing mask\n";
  } else if (ok) {
    ok = verify_region_mask(device, m_pr_regions.get_pr_region(ASM2_PR_STATIC_REGION), "static",
                            FIO_PATH(static_revision.base_msf_path));
    if (ok) {
      for (const std::string& base_sof : pr.get_base_sof_paths()) {
        ok = verify_preserved_settings(device, pr, FIO_PATH(base_sof)) && ok;
      }
    }
  }

  // Its failure ends the run, so it leaves the result alone.
  if (PR_SECURITY.is_on()) {
    verify_regions_security(device, pr);
  }
  return ok;
}

// A reconfigurable region's base may have been written as either kind of mask file.
bool ASM2_PR_MASKS_ANALYZER::ref_file_exists(FIO_PATH& path, const std::string& name, bool is_static) {
  if (FIO_FILE_SYSTEM::exists(path)) {
    return true;
  }
  if (is_static) {
    post_missing_base_file(MSG_ASM2::E::ASM2_PR_MISSING_STATIC_MSF_FILE(path.fullpath()), path.fullpath());
    return false;
  }
  const std::string extension = path.extension();
  path.extension(extension == "pmsf" ? "msf" : "pmsf");
  if (FIO_FILE_SYSTEM::exists(path)) {
    return true;
  }
  path.extension(extension);
  post_missing_base_file(MSG_ASM2::E::ASM2_PR_MISSING_REFERENCE_MSF_FILE(path.fullpath(), name), path.fullpath());
  return false;
}

bool ASM2_PR_MASKS_ANALYZER::verify_region_mask(ASM2_IDEVICE& device, ASM2_IPR_REGION& region, const std::string& name,
                                                FIO_PATH path) {
  const bool is_static = region.get_pr_masks().empty();
  if (!ref_file_exists(path, name, is_static)) {
    return false;
  }
  asm2_post(is_static ? MSG_ASM2::I::ASM2_PR_BASE_STATIC_MSF_FILE(path.fullpath())
                      : MSG_ASM2::I::ASM2_PR_BASE_MSF_FILE(path.fullpath(), name));

  const std::unique_ptr<ASM2_IPR_REGION> reference =
      m_pr_regions.create_reference_region(device.get_asmm_idevice(m_instance), region.get_name(), is_static);
  // The static region's base file is its MSF, whatever the design calls it.
  const bool is_pmsf = !is_static && (path.extension() == "pmsf" || path.extension() == "cmsf");
  const std::unique_ptr<POF_ISECTORS> read = is_pmsf ? reference->read_pmsf(device.get_asm2_itype_device(), path)
                                                     : reference->read_msf(device.get_asm2_itype_device(), path);

  const bool ok = msg_with_context(
      [&] {
        const bool is_cram_equal = compare_region_masks(CRAM, *reference, region, name);
        const bool is_eram_equal = compare_region_masks(ERAM, *reference, region, name);
        bool is_equal = is_cram_equal && is_eram_equal;
        // The mask of initialised RAM is not compared.
        for (const ASM2_PRMASK_KIND kind : region.get_pr_masks()) {
          if (kind != ASM2_PRMASK_KIND::INIT_RAM) {
            is_equal = compare_region_pr_masks(kind, *reference, region, name) && is_equal;
          }
        }
        return is_equal;
      },
      "%s: damaged: ", gen_shown_text(path.fullpath()));
  m_vdebug << LINE_PREFIX << name << (ok ? " mask looks good\n" : " mask verification FAILED\n");
  return ok;
}

bool ASM2_PR_MASKS_ANALYZER::compare_region_pr_masks(ASM2_PRMASK_KIND kind, ASM2_IPR_REGION& ref_region,
                                                     ASM2_IPR_REGION& region, const std::string& name) {
  const std::string full_name = name + " " + ASM2_PRMASK_TYPE::get_name(kind);
  return compare_masks_of_regions(ASM2_PRMASK_TYPE::get_nspace(kind), region, full_name, [&](int x0, int x1) {
    return std::pair<const ASMM_IMASK*, const ASMM_IMASK*>(
        ref_region.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_pr_mask(kind),
        region.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_pr_mask(kind));
  });
}

// Verification of the preserved logic

bool ASM2_PR_MASKS_ANALYZER::verify_preserved_settings(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions,
                                                       const FIO_PATH& base_sof) {
  if (!FIO_FILE_SYSTEM::exists(base_sof)) {
    post_missing_base_file(MSG_ASM2::E::ASM2_PR_MISSING_BASE_SOF_FILE(base_sof.fullpath()), base_sof.fullpath());
    return false;
  }
  create_changed_regions_list(partitions, base_sof);

  const std::unique_ptr<ASM2_IDEVICE> base(device.get_asm2_itype_device().create_idevice());
  msg_require_success(base->read_sof(base_sof));
  const POF_ISECTORS* ref_sectors = base->get_sectors();
  const POF_ISECTORS* sectors = device.get_sectors();
  ASM2_ASSERT(ref_sectors != nullptr, "ref_sectors");
  ASM2_ASSERT(sectors != nullptr, "sectors");
  check_base_sof(*ref_sectors, *sectors, device.get_asm2_itype_device(), base_sof.fullpath());

  using enum POF_SECTION_TYPE;
  const ASM2_IREGION& static_region = m_asm2_regions.get_region(ASM2_PR_STATIC_REGION);
  // Every check runs, so that all differences are reported at once, and each bit once.
  const ONE_REPORT_PER_BIT once(*this);
  const bool cram_differs = diff_sectors_section(CRAM, *ref_sectors, *sectors, "preserved CRAM");
  const bool eram_differs = diff_sectors_section(ERAM, *ref_sectors, *sectors, "preserved ERAM");
  const bool hipi_differs = diff_sectors_section(HIPI, *ref_sectors, *sectors, "preserved HIPI");
  const bool static_cram = compare_sectors_masked_section(CRAM, *ref_sectors, *sectors, static_region, "static CRAM");
  const bool static_eram = compare_sectors_masked_section(ERAM, *ref_sectors, *sectors, static_region, "static ERAM");
  const bool options = compare_sectors_section(OPTIONS, *ref_sectors, *sectors, "OPTIONS");
  const bool cff = compare_sectors_section(CFF, *ref_sectors, *sectors, "CFF");
  const bool beadbus = compare_sectors_section(BEADBUS, *ref_sectors, *sectors, "BEADBUS");

  const bool ok =
      !cram_differs && !eram_differs && !hipi_differs && static_cram && static_eram && options && cff && beadbus;
  m_vdebug << LINE_PREFIX << "preserved logic" << (ok ? " looks good\n" : " verification FAILED\n");
  return ok;
}

void ASM2_PR_MASKS_ANALYZER::create_changed_regions_list(const ASM2_IPR_PARTITIONS& partitions,
                                                         const FIO_PATH& base_sof) {
  m_change_regions.clear();
  m_change_regions.reserve(static_cast<std::size_t>(partitions.get_npartitions()));
  std::string preserved_names;
  for (int index = 0; index < partitions.get_npartitions(); ++index) {
    if (base_sof == partitions.get_revision_info(index)->base_sof_path) {
      preserved_names += partitions.get_name(index) + ", ";
    } else {
      m_change_regions.push_back(&m_asm2_regions.get_region(index));
    }
  }
  if (m_change_regions.empty()) {
    asm2_post(MSG_ASM2::W::ASM2_PR_MISSING_NEW_REVISIONS(base_sof.fullpath()));
    return;
  }
  ASM2_ASSERT(!preserved_names.empty(), "preserved_names.size()");
  preserved_names.resize(preserved_names.size() - 2);
  asm2_post(MSG_ASM2::I::ASM2_PR_BASE_SOF_FILE(base_sof.fullpath(), preserved_names));
}

// A difference is accounted for when a region that is compiled anew holds the bit.
void ASM2_PR_MASKS_ANALYZER::account_for_differences(const ASM2_SECTOR_MASK_ANALYZER& sector,
                                                     IASMMDB_PARSE_SECTION_TYPE nspace,
                                                     ASM2_WRITABLE_BYTES differences) {
  if (m_change_regions.empty()) {
    // With regions that share their places, a difference needs no region of its own to be reported.
    msg_require(bitwise_count(differences) == 0 || SHARED_PLACE_REGION.is_on(), "m_change_regions.size()!=0");
    return;
  }
  const ASMMDB_ITYPE_SECTOR_ID& id = sector.get_sector_id();
  for (const ASM2_IREGION* region : m_change_regions) {
    const ASM2_IREGION_SECTOR& changed = region->get_sector(id.get_type(), id.get_x0(), id.get_x1());
    if (const ASMM_IMASK* mask = changed.has_section(nspace) ? changed.get_mask(nspace) : nullptr) {
      bitwise_set_only_if_unset(asm2_bytes_of(*mask), differences);
    }
  }
}

// Verification of the security data

bool ASM2_PR_MASKS_ANALYZER::verify_regions_security(ASM2_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions) {
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    if ((partitions.get_revision_info(index)->hpr_marker & HPR_MARKER_BITS) != 0) {
      asm2_post(MSG_ASM2::E::ASM2_HPR_NOT_SUPPORTED());
      return false;
    }
  }
  bool ok = true;
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    const REGION_REVISION& revision = *partitions.get_revision_info(index);
    const std::string& name = partitions.get_name(index);
    const std::optional<FIO_PATH> smsf = base_security_mask_path(revision);
    if (!smsf) {
      m_vdebug << LINE_PREFIX << "nothing to do for region " << name << " security mask checks\n";
      continue;
    }
    msg_require(!partitions.get_restricted_blocks(index).empty(),
                "The attack vector information from previous compilation stage is missing for region %s", name);
    ok = verify_region_security(device, m_pr_regions.get_pr_region(index), name, *smsf) && ok;
  }
  msg_require(ok, "Secure PR masks verification FAILED! See debug information for more details");
  return true;
}

bool ASM2_PR_MASKS_ANALYZER::verify_region_security(ASM2_IDEVICE& device, ASM2_IPR_REGION& region,
                                                    const std::string& name, const FIO_PATH& smsf) {
  if (!FIO_FILE_SYSTEM::exists(smsf)) {
    asm2_post(MSG_ASM2::E::ASM2_PR_MISSING_REFERENCE_SMSF_FILE(smsf.fullpath(), name));
    return false;
  }
  m_vdebug << "Using security mask " << smsf.fullpath() << " as base for " << name << " security verification\n";
  // An SMSF holds masks and security data, and no auxiliary masks.
  const std::unique_ptr<ASM2_IPR_REGION> reference =
      m_pr_regions.create_reference_region(device.get_asmm_idevice(m_instance), region.get_name(), true);
  const std::unique_ptr<POF_ISECTORS> read = reference->read_msf(device.get_asm2_itype_device(), smsf);
  const auto [is_cram_equal, is_eram_equal] = msg_with_context(
      [&] {
        const bool cram = compare_region_masks(CRAM, *reference, region, name);
        return std::pair(cram, compare_region_masks(ERAM, *reference, region, name));
      },
      "%s: damaged: ", gen_shown_text(smsf.fullpath()));
  const bool are_vectors_equal = compare_region_vectors(*reference, region, name);
  const bool ok = is_cram_equal && is_eram_equal && are_vectors_equal;
  m_vdebug << LINE_PREFIX << name << " security mask " << (ok ? "looks good\n" : "verification FAILED\n");
  return ok;
}

bool ASM2_PR_MASKS_ANALYZER::compare_region_vectors(ASM2_IPR_REGION& ref_region, ASM2_IPR_REGION& region,
                                                    const std::string& name) {
  bool ok = true;
  const ASMMDB_TYPE_GRID_SIZE size = region.get_type_device().get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE);
  for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
    // A failure passes over the rest of its line of sectors.
    for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
      const ASM2_IPR_REGION_SECTOR& sector = region.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1);
      if (!sector.has_section(CRAM)) {
        continue;
      }
      const PRSEC_IVECTORS* vectors = sector.get_vectors();
      const PRSEC_IVECTORS* ref_vectors = ref_region.get_pr_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_vectors();
      msg_require((vectors == nullptr) == (ref_vectors == nullptr),
                  "Missing attack vector information for CORE sector (%d, %d) in%s security masks", x0, x1,
                  ref_vectors == nullptr ? " reference" : "");
      if (vectors == nullptr) {
        continue;
      }
      ASM2_SECTOR_MASK_ANALYZER analyzer({POF_SECTOR_TYPE::CORE, x0, x1}, *sector.get_type_sector(), *this);
      if (!analyzer.compare_vectors(*ref_vectors, *vectors, "peek vectors", m_vdebug)) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    m_vdebug << "VECTORS comparison FAILED for region " << name << " mask!\n";
    return false;
  }
  m_vdebug << "Compare " << name << " vectors - looks good\n";
  return true;
}

}  // namespace

std::unique_ptr<ASM2_IREGIONS_ANALYZER> vantor_create_pr_regions_analyzer(ASMM_IINSTANCE& instance,
                                                                          ASM2_IPR_REGIONS& regions,
                                                                          std::ostream& vdebug,
                                                                          const char* vdebug_msg) {
  return std::make_unique<ASM2_PR_MASKS_ANALYZER>(instance, regions, vdebug, vdebug_msg);
}

std::vector<std::string> asm2_pr_base_files(const ASM2_IPR_PARTITIONS& partitions) {
  std::vector<std::string> files = partitions.get_base_sof_paths();
  for (int index = 0; index < partitions.get_npartitions(); ++index) {
    const REGION_REVISION& revision = *partitions.get_revision_info(index);
    if (revision.base_msf_path.empty()) {
      continue;
    }
    files.push_back(revision.base_msf_path);
    if (index != ASM2_PR_STATIC_REGION) {
      files.push_back(base_mask_path(partitions, revision).fullpath());
      if (const std::optional<FIO_PATH> smsf = base_security_mask_path(revision)) {
        files.push_back(smsf->fullpath());
      }
    }
  }
  return files;
}
