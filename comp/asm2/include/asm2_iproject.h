// What a host provides for an assembly. The host implements both interfaces in one object; vantor only calls it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cvgl_forest.h"
#include "export_sys.h"

class ASM2_IPARTITIONS;
class ASM2_IROUTE_INFO;
class DBCM_CHIP;
class DBCM_DEVICE;

// The design to assemble. All that it hands out stays the host's, and lives as long as the chip.
class CORVANE_EXPORT ASM2_ICHIP {
 public:
  virtual ~ASM2_ICHIP() = default;

  virtual const char* get_part_name() const = 0;
  virtual const DBCM_CHIP& get_dbcm_chip() const = 0;
  virtual const DBCM_DEVICE& get_dbcm_device() const = 0;

  // A design without partitions of a kind answers with vantor_get_empty_partitions().
  virtual const ASM2_IPARTITIONS& get_pr_partitions() const = 0;
  virtual const ASM2_IPARTITIONS& get_asd_partitions() const = 0;

  // Told 0 when every configuration bit is in place, before the regions and the hashes.
  virtual void sof_bits_assembled(int status) = 0;

  // May be null.
  virtual CVGL::FOREST<int, int>* get_routing_forest() = 0;

  // The route info is handed out before it is loaded. Loading may throw MSG_USER_ERROR.
  virtual ASM2_IROUTE_INFO& get_route_info() = 0;
  virtual bool is_route_info_loaded() const = 0;
  virtual void load_route_info() = 0;
};

// The embedded logic analyzer's data. Each member may be null.
struct ASM2_TRACELET_INFO {
  const char* crc = nullptr;
  const std::string* debug_files = nullptr;
};

class CORVANE_EXPORT ASM2_IENCRYPTED_IP_INFO {
 public:
  virtual ~ASM2_IENCRYPTED_IP_INFO() = default;

  virtual bool is_enabled() const = 0;
  virtual const std::string& get_ip_code() const = 0;

  // Separated by commas; one may follow the last.
  virtual const std::string& get_ip_core_strings() const = 0;
};

// The design together with the settings of its output files, and the receiver of its digests.
class CORVANE_EXPORT ASM2_IPROJECT : public ASM2_ICHIP {
 public:
  static constexpr std::uint32_t NO_CONFIGURATION_SCHEME = 0xFFFFFFFF;

  // Pairs of a sector key, x0 << 16 | x1, and the number of trailing tiles of each chain that are HPIO tiles.
  using HPIO_SECTORS = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  // Null when no SOF is to be written.
  virtual const char* get_sof_file_path() const = 0;

  virtual std::uint32_t get_user_code() const = 0;
  virtual bool use_checksum_as_user_code() const = 0;

  // Digests are handed over as text that lives only during the call.
  virtual void set_cvp_hash(const char* digest) = 0;
  virtual void set_io_hash(const char* digest) = 0;
  virtual void set_pmsf_hash(const char* base_name, const char* digest) = 0;
  virtual void set_msf_hash(const char* digest) = 0;
  virtual HPIO_SECTORS get_hpio_sectors(bool& hbm) const = 0;
  virtual void set_hpio_hash(const char* digest) = 0;
  virtual void set_cram_hash(const char* digest) = 0;

  // The record is never null.
  virtual const ASM2_TRACELET_INFO* get_tracelet_info() const = 0;
  virtual const ASM2_IENCRYPTED_IP_INFO& get_encrypted_ip_info() const = 0;

  virtual std::uint32_t get_pof_id() const = 0;
  virtual const std::string& get_design_hash() const = 0;
  virtual std::uint32_t get_configuration_scheme() const = 0;
  virtual std::uint32_t get_pr_pof_id() const = 0;
  virtual bool use_sof1_header() const = 0;
  virtual bool compress_output_files() const = 0;
};
