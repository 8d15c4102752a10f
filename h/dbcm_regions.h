// How a host divides a design into regions of one kind: for partial reconfiguration (PR), or for advanced SEU
// detection (ASD).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cvsym_sys.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// PR region 0 is the static one, and a region that lies in another is named "outer.inner". An ASD region is named by
// its tag in decimal, or "root". The host implements this, and keeps every list alive as long as the object.
class CORVANE_EXPORT DBCM_REGIONS {
 public:
  using UID = CVSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

  // Blocks of the routing fabric, each with the paths that are used: indexes into its type's sorted RTL prefixes.
  using ROUTING_BLOCKS = std::vector<std::pair<UID, std::vector<std::uint16_t>>>;

  // An index into the block type's sorted flat attribute names, with the settings that a persona must not take. These
  // are ordered by their text, so that two runs list them alike.
  using RESTRICTED_ATTRIBUTE = std::pair<std::uint16_t, std::vector<CVSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>>;
  using RESTRICTED_BLOCKS = std::vector<std::pair<UID, std::vector<RESTRICTED_ATTRIBUTE>>>;

  virtual ~DBCM_REGIONS() = default;

  virtual int get_nregions() const = 0;
  virtual const std::vector<UID>& get_blocks(unsigned region) const = 0;
  virtual const ROUTING_BLOCKS& get_routing_blocks(unsigned region) const = 0;
  virtual const RESTRICTED_BLOCKS& get_restricted_blocks(unsigned region) const = 0;

  // The global ids of the region's routing elements.
  virtual const std::vector<std::uint32_t>& get_routing(unsigned region) const = 0;
  virtual const std::vector<UID>& get_power_tiles_blocks(unsigned region) const = 0;
  virtual const std::string& get_name(unsigned region) const = 0;

  // The RAM blocks of the whole design that have initial contents.
  virtual const std::vector<UID>& get_initialized_ram() const = 0;
};

// What an earlier revision left of a PR region, and how to write the region's files: the host fills one in for each
// region, and vantor reads it. Paths are usable from the working directory; an empty text means none.
struct DBCM_REGION_REVISION {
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

  // Carried for the host; nothing here reads it.
  bool host_flag = false;

  // The extension "cmsf" takes the place of "pmsf", also in the base revision.
  bool use_cmsf = false;
};

CORVANE_PLATFORM_END
