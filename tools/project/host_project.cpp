/*
 * Binds one loaded design to the process-wide state that vantor reads, and answers an assembly's
 * questions from that design. Construction loads the design, points the tracelet info at its
 * options, makes the project current and then builds the PR and ASD partitions. The lists of files
 * read and written come from those partitions and the project's own paths, and landing compares
 * what really landed with the list. Route info is made on first demand. Destruction clears the
 * process-wide state only while this project's bundle is still the current one.
 */
#include "host_project.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "acf_sys.h"
#include "asm2_ipartitions.h"
#include "asm2_iroute_info.h"
#include "fio_output_file.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "pof_io.h"

namespace {

// What of a set had landed when a file of it failed: "nor any file beside it", or "though A and B were". The files
// land one by one, so a rename that fails may come after others.
std::string landed_before_failure(const std::vector<std::string>& landed) {
  if (landed.empty()) {
    return "nor any file beside it";
  }
  std::string text = "though ";
  for (const std::string& file : landed) {
    // Elements are told apart by address, so equal names do no harm. Three files give "A, B and
    // C"; a single file is both front and back, and the front test, which comes first, gives it no
    // separator.
    text += (&file == &landed.front() ? "" : &file == &landed.back() ? " and " : ", ") + gen_shown_text(file);
  }
  return text + (landed.size() == 1 ? " was" : " were");
}

// The file is looked at a second time only after loading has failed. When it turns out to be no
// programming file, the bare throw passes on the loader's own error.
DBCM_DESIGN read_design(const std::string& path, DBCM_DESIGN::NAMES names) {
  try {
    return DBCM_DESIGN(path, names);
  } catch (const MSG_USER_ERROR&) {
    host_refuse_programming_file(path, "design file");
    throw;
  }
}

}  // namespace

void host_refuse_programming_file(const std::string& path, std::string_view noun) {
  std::error_code ignored;
  // With the error_code overload, a path that cannot be examined counts as no regular file, where
  // the other overload would throw a filesystem_error in place of the caller's own error.
  if (!std::filesystem::is_regular_file(path, ignored)) {
    return;
  }
  POF_PROGRAMMING_OBJECT header;
  bool is_programming_file = false;
  try {
    is_programming_file = static_cast<bool>(POF_CONTAINER_INPUT(path, noun).read_header(header));
  } catch (const MSG_USER_ERROR&) {
    return;  // then the first error holds
  }
  if (is_programming_file) {
    msg_fail("%s is %s, not a %s", gen_shown_text(path),
             pof_file_kind_name(header.kind, POF_KIND_WORDING::WITH_ARTICLE), noun);
  }
}

HOST_PROJECT::HOST_PROJECT(const std::string& design_path, std::optional<std::string> sof_path,
                           DBCM_DESIGN::NAMES names)
    : m_design_path(design_path), m_design(read_design(design_path, names)), m_sof_path(std::move(sof_path)) {
  // Both pointers lead into the options that m_design holds, so the tracelet info is valid only as
  // long as those options stay unchanged.
  if (options().tracelet_crc) {
    m_tracelet_info.crc = options().tracelet_crc->c_str();
  }
  if (options().tracelet_debug_files) {
    m_tracelet_info.debug_files = &*options().tracelet_debug_files;
  }
  // Comes before the partitions are made, so that vantor finds this project's device, bundle and
  // assignments while it builds them.
  make_current();
  m_pr_partitions = make_partitions(m_design.get_pr_regions(), ASM2_IPARTITIONS::PR, ".pmsf");
  m_asd_partitions = make_partitions(m_design.get_asd_regions(), ASM2_IPARTITIONS::ASD, ".smh");
}

// The region files go beside the SOF, or beside the design when no SOF is written, and are named after it.
std::unique_ptr<ASM2_IPARTITIONS> HOST_PROJECT::make_partitions(const DBCM_DESIGN_REGIONS& regions,
                                                                ASM2_IPARTITIONS::TYPE type,
                                                                const char* extension) const {
  // Null stands for "no regions": the loops over both kinds skip it, and the public getters give
  // vantor's empty partitions instead.
  if (regions.get_nregions() == 0) {
    return nullptr;
  }
  const std::filesystem::path output = m_sof_path ? *m_sof_path : m_design_path;
  std::string revision_name = regions.revision_name;
  // A name given by the design wins. Otherwise "out/top.sof" with ".pmsf" gives "top.pmsf", to go
  // in the folder "out".
  if (revision_name.empty()) {
    revision_name = output.stem().string() + extension;
  }
  std::vector<ASM2_IPROJECT_REVISION_INFO::REGION_REVISION> records;
  // Only PR regions carry revision records here; for ASD the list stays empty.
  if (type == ASM2_IPARTITIONS::PR) {
    for (const DBCM_DESIGN_REGIONS::REGION& region : regions.regions) {
      records.push_back(region.revision);
    }
  }
  std::string folder = output.parent_path().string();
  // A bare "top.sof" has an empty parent path, which is passed on as ".".
  ASM2_PROJECT_REVISION_INFO info(folder.empty() ? "." : folder, revision_name, std::move(records));
  std::unique_ptr<ASM2_IPARTITIONS> partitions(vantor_create_ipartitions(regions, type, info));
  msg_with_context([&] { msg_require_success(partitions != nullptr); }, "%s: ", gen_shown_text(m_design_path));
  return partitions;
}

std::vector<std::string> HOST_PROJECT::get_revisions_report() const {
  std::vector<std::string> report;
  for (const ASM2_IPARTITIONS* partitions : {m_pr_partitions.get(), m_asd_partitions.get()}) {
    if (partitions != nullptr) {
      const std::vector<std::string>& lines = partitions->get_project_revision_info().get_revisions_report();
      report.insert(report.end(), lines.begin(), lines.end());
    }
  }
  return report;
}

std::vector<std::string> HOST_PROJECT::get_input_files() const {
  std::vector<std::string> files{m_design_path};
  if (!options().acr_configuration_file.empty()) {
    files.push_back(options().acr_configuration_file);
  }
  const std::vector<std::string> read = region_files().m_read;
  files.insert(files.end(), read.begin(), read.end());
  return files;
}

std::vector<std::string> HOST_PROJECT::get_output_files() const {
  std::vector<std::string> files;
  // The SOF must stay first: land_output_files names the front entry in its error and takes all
  // entries after it for region files.
  if (m_sof_path) {
    files.push_back(*m_sof_path);
  }
  const std::vector<std::string> written = region_files().m_written;
  files.insert(files.end(), written.begin(), written.end());
  return files;
}

std::vector<std::string> HOST_PROJECT::get_log_files() const {
  return vantor_get_log_files(get_pr_partitions(), get_asd_partitions());
}

void HOST_PROJECT::land_output_files(FIO_OUTPUT_SET& files) const {
  const std::vector<std::string> outputs = get_output_files();
  if (!files.land()) {
    // The list is empty when there is neither a SOF nor a region file to write, yet some other
    // file in the set may have failed; that one is then named.
    const std::string first = outputs.empty() ? files.failed().front() : outputs.front();
    const std::string& reason = files.rename_failure();
    msg_fail("%s was not written, %s, as %s could not be%s", gen_shown_text(first),
             landed_before_failure(files.landed()), gen_shown_text(files.failed().front()),
             reason.empty() ? "" : ": " + reason);
  }
  // Not every region has every kind of file, so only a SOF with none of them lacks its region files.
  const auto landed = [&](const std::string& path) {
    // Both sides are made absolute and normal, so "./top.sof" and "top.sof" match. This works on
    // the text alone and does not resolve symbolic links.
    const std::filesystem::path normal = std::filesystem::absolute(path).lexically_normal();
    return std::ranges::any_of(files.landed(), [&](const std::string& file) {
      return std::filesystem::absolute(file).lexically_normal() == normal;
    });
  };
  // With a SOF present the first entry is the SOF itself, so a size above 1 means that region
  // files were expected, and the search for them starts at the second entry.
  if (m_sof_path && outputs.size() > 1 && landed(*m_sof_path) &&
      std::none_of(outputs.begin() + 1, outputs.end(), landed)) {
    const bool is_persona = !region_files().m_read.empty();
    std::cerr << "Warning: " << gen_shown_text(*m_sof_path) << " was written, but not its region files"
              << (is_persona ? ": it is no persona of the base revision" : "") << '\n';
  }
}

// Of both kinds of partition.
ASM2_REGION_FILES HOST_PROJECT::region_files() const {
  ASM2_REGION_FILES files;
  for (const ASM2_IPARTITIONS* partitions : {m_pr_partitions.get(), m_asd_partitions.get()}) {
    if (partitions != nullptr) {
      const ASM2_REGION_FILES kind = vantor_get_region_files(*partitions, family());
      files.m_written.insert(files.m_written.end(), kind.m_written.begin(), kind.m_written.end());
      files.m_read.insert(files.m_read.end(), kind.m_read.begin(), kind.m_read.end());
    }
  }
  return files;
}

std::string HOST_PROJECT::family() const {
  return stl_tolower(dstr_get_debug_string(m_device.get_basic_info().get_family_enum()));
}

void HOST_PROJECT::make_current() {
  DMGR_UTILITY::set_current_device(dstr_get_dev_part_enum_by_string(m_design.get_part_name()));
  // The device is copied, so this project keeps its own when a newer one changes the current
  // device.
  m_device = *DMGR_UTILITY::get_current_device();
  // The address of this bundle also marks who is current: the destructor compares it to decide
  // whether the shared state is still its own to clear.
  DBCM_BUNDLE_SINGLETON::set_bundle(&m_design.get_bundle());

  ACF_MANAGER& assignments = *ACF_MANAGER::get_acf_manager();
  assignments.set_value(ACF_ACR_CONFIGURATION_FILE, options().acr_configuration_file);
  assignments.set_value(ACF_ENABLE_CRAM_HASH, options().cram_hash);
}

HOST_PROJECT::~HOST_PROJECT() {
  if (DBCM_BUNDLE_SINGLETON::get_bundle() != &m_design.get_bundle()) {
    return;  // a newer project has taken over
  }
  // Members are destroyed after this body, so the shared pointer is cleared while the bundle that
  // it points to still exists.
  DBCM_BUNDLE_SINGLETON::set_bundle(nullptr);
  DMGR_UTILITY::set_current_device(DEV_PART_GENERIC);
  ACF_MANAGER::get_acf_manager()->clear_value(ACF_ACR_CONFIGURATION_FILE);
  ACF_MANAGER::get_acf_manager()->clear_value(ACF_ENABLE_CRAM_HASH);
}

const ASM2_IPARTITIONS& HOST_PROJECT::get_pr_partitions() const {
  return m_pr_partitions ? *m_pr_partitions : *vantor_get_empty_partitions();
}

const ASM2_IPARTITIONS& HOST_PROJECT::get_asd_partitions() const {
  return m_asd_partitions ? *m_asd_partitions : *vantor_get_empty_partitions();
}

ASM2_IROUTE_INFO& HOST_PROJECT::get_route_info() {
  if (!m_route_info) {
    // The die info comes first because the route info is built on it. The members are declared in
    // the same order, so the route info is also destroyed before the die info and the device that
    // it refers to.
    m_die = std::make_unique<DYGR_DIE_INFO>(dygr_get_file_path(m_device));
    m_route_info.reset(vantor_create_iroute_info(*m_die, family(), &m_device));
    msg_require_success(m_route_info != nullptr);
  }
  return *m_route_info;
}

// Asking does not create the route info, unlike get_route_info().
bool HOST_PROJECT::is_route_info_loaded() const { return m_route_info && m_route_info->is_data_loaded(); }

void HOST_PROJECT::load_route_info() {
  msg_with_context([&] { msg_require_success(get_route_info().load_data()); }, "Cannot load the routing graph: ");
}

void HOST_PROJECT::set_pmsf_hash(const char* base_name, const char* digest) {
  // The base name keeps the digests of several region files apart: "a" is recorded as "PMSF a".
  // Both texts are copied into the record.
  m_digests.push_back({std::string("PMSF ") + base_name, digest});
}

ASM2_IPROJECT::HPIO_SECTORS HOST_PROJECT::get_hpio_sectors(bool& hbm) const {
  hbm = options().hbm;
  return options().hpio_sectors;
}
