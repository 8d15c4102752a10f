// Where the region files of a revision go, and what each region was compiled against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export_sys.h"

class CORVANE_EXPORT ASM2_IPROJECT_REVISION_INFO {
 public:
  // What the host knows of one PR region. An empty text means none.
  struct REGION_REVISION {
    // An ID whose upper half is all ones is a 32-bit ID, and marks a design without nested regions.
    static constexpr bool is_flat_id(std::uint64_t id) { return id >> 32 == 0xFFFFFFFF; }

    std::string tracelet_debug_files;

    // The base revision's mask file, against which the region is verified. A reconfigurable region that has one gets
    // no new MSF.
    std::string base_msf_path;

    // The SOF that holds the region's logic already, so that it must not change.
    std::string base_sof_path;

    // The region's own ID. The partitions add those of the regions nested in it, and sort the list.
    std::vector<std::uint64_t> pr_bitstream_ids;
    std::string pr_options;

    // Reported when there are no `pr_bitstream_ids`.
    std::string pr_bitstream_id;
    std::string design_hash;

    // What the region's security data is bound to.
    std::string prpof_hash;

    // Only its low 24 bits count. They are not 0 in a hierarchical design.
    std::uint32_t hpr_marker = 0;
    bool skip_file_generation = false;

    // The host's own.
    bool host_flag = false;

    // The extension "cmsf" takes the place of "pmsf", also in the base revision.
    bool use_cmsf = false;
  };

  virtual ~ASM2_IPROJECT_REVISION_INFO() = default;

  // Together they name the output, as FIO_PATH(sof path, revision name). Neither is null.
  virtual const char* get_sof_path() const = 0;
  virtual const char* get_revision_name() const = 0;

  // PR only. The record lives as long as this object.
  virtual const REGION_REVISION* get_revision_info(int region) const = 0;

  // One line for each file that assemblies have written.
  virtual const std::vector<std::string>& get_revisions_report() const = 0;
};

// A host fills one in for each kind of partition, and vantor_create_ipartitions moves it away.
class CORVANE_EXPORT ASM2_PROJECT_REVISION_INFO final : public ASM2_IPROJECT_REVISION_INFO {
 public:
  ASM2_PROJECT_REVISION_INFO(std::string sof_path, std::string revision_name,
                             std::vector<REGION_REVISION> region_revisions = {});

  // The texts and the records are copied, so this may throw. The report moves, and `other` is left without one.
  // NOLINTNEXTLINE(performance-noexcept-move-constructor)
  ASM2_PROJECT_REVISION_INFO(ASM2_PROJECT_REVISION_INFO&& other);

  const char* get_sof_path() const override { return m_sof_path.c_str(); }
  const char* get_revision_name() const override { return m_revision_name.c_str(); }
  const REGION_REVISION* get_revision_info(int region) const override;
  const std::vector<std::string>& get_revisions_report() const override;

  std::vector<REGION_REVISION>& get_region_revisions() { return m_region_revisions; }
  void add_revision_report(const std::string& line) const;

 private:
  std::string m_sof_path;
  std::string m_revision_name;
  std::vector<REGION_REVISION> m_region_revisions;
  std::unique_ptr<std::vector<std::string>> m_revisions_report;
};
