// A placed and routed design, as read from a design file (see docs/designs.md).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvgl_forest.h"
#include "dbcm_instance_sys.h"
#include "dbcm_regions.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// What a design says about its output files, beside the bits.
struct DBCM_PROJECT_OPTIONS {
  static constexpr std::uint32_t UNSET = 0xFFFFFFFF;

  std::uint32_t user_code = UNSET;
  bool use_checksum_as_user_code = false;
  std::uint32_t pof_id = 0;
  std::uint32_t pr_pof_id = 0;
  std::uint32_t configuration_scheme = UNSET;
  std::string design_hash;
  bool use_sof1_header = false;
  bool compress_output_files = false;

  std::vector<std::pair<std::uint32_t, std::uint32_t>> hpio_sectors;  // (x0 << 16 | x1, tile count)
  bool hbm = false;

  std::optional<std::string> tracelet_crc;
  std::optional<std::string> tracelet_debug_files;

  bool has_encrypted_ip = false;
  std::string encrypted_ip_code;
  std::string encrypted_ip_core_strings;

  // The project assignments.
  std::string acr_configuration_file;  // usable from the working directory; empty when there is none
  bool cram_hash = false;
};

// A design's regions of one kind, as its file lists them. Routing paths and restricted attributes are checked against
// the intents of the blocks' types when the design is read.
class DBCM_DESIGN_REGIONS final : public DBCM_REGIONS {
 public:
  struct REGION {
    std::string name;
    std::vector<UID> blocks;
    ROUTING_BLOCKS routing_blocks;
    RESTRICTED_BLOCKS restricted_blocks;
    std::vector<std::uint32_t> routing;
    std::vector<UID> power_tiles;
    DBCM_REGION_REVISION revision;
  };

  // Empty: the design has no region of this kind.
  std::string revision_name;
  std::vector<REGION> regions;
  std::vector<UID> initialized_ram;

  int get_nregions() const override { return static_cast<int>(regions.size()); }
  const std::vector<UID>& get_blocks(unsigned region) const override { return regions.at(region).blocks; }
  const ROUTING_BLOCKS& get_routing_blocks(unsigned region) const override { return regions.at(region).routing_blocks; }
  const RESTRICTED_BLOCKS& get_restricted_blocks(unsigned region) const override {
    return regions.at(region).restricted_blocks;
  }
  const std::vector<std::uint32_t>& get_routing(unsigned region) const override { return regions.at(region).routing; }
  const std::vector<UID>& get_power_tiles_blocks(unsigned region) const override {
    return regions.at(region).power_tiles;
  }
  const std::string& get_name(unsigned region) const override { return regions.at(region).name; }
  const std::vector<UID>& get_initialized_ram() const override { return initialized_ram; }
};

class DBCM_DESIGN {
 public:
  // Whether the design's sectors, uids and block types are checked against its part's device database. A person writes
  // a design file, so the hosts have it checked; the assembly skips whatever the device lacks, and only the tests of
  // that ask for the names as given.
  enum class NAMES { CHECKED, AS_GIVEN };

  // Reads the design file, in text or binary form, and the intents and the database of its part's device from the
  // devices directory. Throws MSG_USER_ERROR, naming the file, when one cannot be read, the catalogue says that the
  // part is not supported, or the design does not fit the device; for an error in a sector or an instance, the text
  // names it with its line and column in the text form.
  explicit DBCM_DESIGN(const std::string& path, NAMES names = NAMES::CHECKED);

  // As the design file spells it.
  const std::string& get_part_name() const { return m_part_name; }

  const DBCM_BUNDLE& get_bundle() const { return *m_bundle; }
  const DBCM_DEVICE& get_device() const { return *m_device; }
  const DBCM_CHIP& get_chip() const { return *m_chip; }
  const DBCM_PROJECT_OPTIONS& get_options() const { return m_options; }

  // The values are element indexes of the routing graph. A parent drives its children.
  CVGL::FOREST<int, int>& get_routing_forest() { return m_routing_forest; }

  const DBCM_DESIGN_REGIONS& get_pr_regions() const { return m_pr_regions; }
  const DBCM_DESIGN_REGIONS& get_asd_regions() const { return m_asd_regions; }

 private:
  std::string m_part_name;
  std::unique_ptr<DBCM_BUNDLE> m_bundle;
  std::unique_ptr<DBCM_DEVICE> m_device;
  std::unique_ptr<DBCM_CHIP> m_chip;
  DBCM_PROJECT_OPTIONS m_options;
  CVGL::FOREST<int, int> m_routing_forest;
  DBCM_DESIGN_REGIONS m_pr_regions;
  DBCM_DESIGN_REGIONS m_asd_regions;
};

// The names nearest to one that is none of them, as the loader offers them for a misspelt name: ", only A, B" when
// there are no more than it shows, else ", the nearest are A, B, C, D, E"; empty when there are none. For the hosts'
// refusals of their own names, so that every near name is ranked alike.
std::string dbcm_suggest_names(std::string_view name, std::vector<std::string_view> names);

CORVANE_PLATFORM_END
