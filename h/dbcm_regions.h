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

CORVANE_PLATFORM_END
