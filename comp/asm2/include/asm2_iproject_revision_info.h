// Where the region files of a revision go, and what each region was compiled against.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbcm_regions.h"
#include "export_sys.h"

class CORVANE_EXPORT ASM2_IPROJECT_REVISION_INFO {
 public:
  using REGION_REVISION = DBCM_REGION_REVISION;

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
