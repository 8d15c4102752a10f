// A design's partitions of one kind: for partial reconfiguration (PR), or for advanced SEU detection (ASD).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cvsym_sys.h"
#include "export_sys.h"

class ASM2_IPROJECT_REVISION_INFO;

inline constexpr int ASM2_PR_UNKNOWN_REGION = -1;
inline constexpr int ASM2_ASD_UNKNOWN_REGION = -1;
inline constexpr int ASM2_PR_STATIC_REGION = 0;

// Partitions are numbered from 0. The lists that are handed out live as long as this object.
class CORVANE_EXPORT ASM2_IPARTITIONS {
 public:
  enum TYPE { PR = 0, ASD = 1 };

  using UID = CVSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

  // Blocks of the routing fabric, each with the paths that are used: indexes into its type's sorted RTL prefixes.
  using ROUTING_BLOCKS = std::vector<std::pair<UID, std::vector<std::uint16_t>>>;

  virtual ~ASM2_IPARTITIONS() = default;

  virtual int get_npartitions() const = 0;

  // PR only: the one partition that lists the block, or ASM2_PR_UNKNOWN_REGION.
  virtual int get_partition(UID uid) const = 0;

  // ASD only: the partitions that list the block, in ascending order.
  virtual const std::vector<int>& get_partitions(UID uid) const = 0;

  virtual const std::string& get_name(int partition) const = 0;
  virtual const std::vector<UID>& get_blocks(int partition) const = 0;

  // The global ids of the partition's routing elements.
  virtual const std::vector<std::uint32_t>& get_routing(int partition) const = 0;
  virtual const ROUTING_BLOCKS& get_routing_blocks(int partition) const = 0;
  virtual const std::vector<UID>& get_power_tiles_blocks(int partition) const = 0;
  virtual const ASM2_IPROJECT_REVISION_INFO& get_project_revision_info() const = 0;
};

// The partitions of a design that has none. They answer only get_npartitions(), and belong to the library.
CORVANE_EXPORT const ASM2_IPARTITIONS* vantor_get_empty_partitions();
