// vantor's project, over a design file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm2_ipartitions.h"
#include "asm2_iproject.h"
#include "dbcm_design.h"
#include "dev_sys.h"

class DYGR_DIE_INFO;
class FIO_OUTPUT_SET;

// Throws MSG_USER_ERROR "top.sof is a SOF, not a NOUN" when the regular file at `path` is a programming file, which a
// reader that failed on it would tell only as bytes that it cannot take. Nothing for any other file: a pipe's bytes
// are gone, and cannot be looked at again.
void host_refuse_programming_file(const std::string& path, std::string_view noun);

// The newest project is the current one of the process: its part is the device manager's current device, and its
// assignments and its bundle are the ones that vantor finds. It must outlive the images that are made for it.
class HOST_PROJECT final : public ASM2_IPROJECT, private ASM2_IENCRYPTED_IP_INFO {
 public:
  struct DIGEST {
    std::string name;  // "CVP", "IO", "HPIO", "CRAM", "MSF", or "PMSF " and the file's base name
    std::string text;

    bool operator==(const DIGEST&) const = default;
  };

  // Without a `sof_path` no SOF is written. Throws MSG_USER_ERROR when the design cannot be loaded.
  explicit HOST_PROJECT(const std::string& design_path, std::optional<std::string> sof_path = std::nullopt,
                        DBCM_DESIGN::NAMES names = DBCM_DESIGN::NAMES::CHECKED);
  ~HOST_PROJECT() override;
  HOST_PROJECT(const HOST_PROJECT&) = delete;
  HOST_PROJECT& operator=(const HOST_PROJECT&) = delete;

  // All that assemblies have handed over, in order.
  const std::vector<DIGEST>& get_digests() const { return m_digests; }

  // A line for each region file that assemblies have written: PR, then ASD.
  std::vector<std::string> get_revisions_report() const;

  // The files that an assembly reads: the design, the files that it names and those of base revisions.
  std::vector<std::string> get_input_files() const;
  // The files that an assembly writes: the SOF, and the region files beside it.
  std::vector<std::string> get_output_files() const;
  // The files that it writes as the settings ask, whatever the regions give: the regions' debug log, the check points.
  std::vector<std::string> get_log_files() const;

  // Lands the files that an assembly left waiting in `files`: all of them, or none when one failed, which throws
  // MSG_USER_ERROR. A SOF that lands without its region files gets one warning, as it is no revision of the design's
  // regions.
  void land_output_files(FIO_OUTPUT_SET& files) const;

  const char* get_part_name() const override { return m_design.get_part_name().c_str(); }
  const DBCM_CHIP& get_dbcm_chip() const override { return m_design.get_chip(); }
  const DBCM_DEVICE& get_dbcm_device() const override { return m_design.get_device(); }
  const ASM2_IPARTITIONS& get_pr_partitions() const override;
  const ASM2_IPARTITIONS& get_asd_partitions() const override;
  void sof_bits_assembled(int /*status*/) override {}

  CVGL::FOREST<int, int>* get_routing_forest() override { return &m_design.get_routing_forest(); }
  ASM2_IROUTE_INFO& get_route_info() override;
  bool is_route_info_loaded() const override;
  void load_route_info() override;

  void set_cvp_hash(const char* digest) override { m_digests.push_back({"CVP", digest}); }
  void set_io_hash(const char* digest) override { m_digests.push_back({"IO", digest}); }
  void set_hpio_hash(const char* digest) override { m_digests.push_back({"HPIO", digest}); }
  void set_cram_hash(const char* digest) override { m_digests.push_back({"CRAM", digest}); }
  void set_msf_hash(const char* digest) override { m_digests.push_back({"MSF", digest}); }
  void set_pmsf_hash(const char* base_name, const char* digest) override;
  HPIO_SECTORS get_hpio_sectors(bool& hbm) const override;

  const char* get_sof_file_path() const override { return m_sof_path ? m_sof_path->c_str() : nullptr; }
  std::uint32_t get_user_code() const override { return options().user_code; }
  bool use_checksum_as_user_code() const override { return options().use_checksum_as_user_code; }
  const ASM2_TRACELET_INFO* get_tracelet_info() const override { return &m_tracelet_info; }
  const ASM2_IENCRYPTED_IP_INFO& get_encrypted_ip_info() const override { return *this; }
  std::uint32_t get_pof_id() const override { return options().pof_id; }
  const std::string& get_design_hash() const override { return options().design_hash; }
  std::uint32_t get_configuration_scheme() const override { return options().configuration_scheme; }
  std::uint32_t get_pr_pof_id() const override { return options().pr_pof_id; }
  bool use_sof1_header() const override { return options().use_sof1_header; }
  bool compress_output_files() const override { return options().compress_output_files; }

 private:
  bool is_enabled() const override { return options().has_encrypted_ip; }
  const std::string& get_ip_code() const override { return options().encrypted_ip_code; }
  const std::string& get_ip_core_strings() const override { return options().encrypted_ip_core_strings; }

  const DBCM_PROJECT_OPTIONS& options() const { return m_design.get_options(); }
  std::string family() const;  // in lower case
  ASM2_REGION_FILES region_files() const;
  void make_current();
  std::unique_ptr<ASM2_IPARTITIONS> make_partitions(const DBCM_DESIGN_REGIONS& regions, ASM2_IPARTITIONS::TYPE type,
                                                    const char* extension) const;

  std::string m_design_path;
  DBCM_DESIGN m_design;
  std::optional<std::string> m_sof_path;
  ASM2_TRACELET_INFO m_tracelet_info;
  std::vector<DIGEST> m_digests;

  // Null for a kind that the design has no region of. They borrow the design's regions.
  std::unique_ptr<ASM2_IPARTITIONS> m_pr_partitions;
  std::unique_ptr<ASM2_IPARTITIONS> m_asd_partitions;

  // The route info is made on first use, and refers to the other two.
  DEV_DEVICE m_device;
  std::unique_ptr<DYGR_DIE_INFO> m_die;
  std::unique_ptr<ASM2_IROUTE_INFO> m_route_info;
};
