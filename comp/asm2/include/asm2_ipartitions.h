// A design's partitions of one kind: for partial reconfiguration (PR), or for advanced SEU detection (ASD).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asm2_iproject_revision_info.h"
#include "asmmdb_values.h"
#include "dbcm_regions.h"
#include "export_sys.h"

class ASMMDB_ISYMBOLS;

inline constexpr int ASM2_PR_UNKNOWN_REGION = -1;
inline constexpr int ASM2_ASD_UNKNOWN_REGION = -1;
inline constexpr int ASM2_PR_STATIC_REGION = 0;

// Partitions are numbered from 0. The lists that are handed out live as long as this object.
class CORVANE_EXPORT ASM2_IPARTITIONS {
 public:
  enum TYPE { PR = 0, ASD = 1 };

  using UID = DBCM_REGIONS::UID;
  using ROUTING_BLOCKS = DBCM_REGIONS::ROUTING_BLOCKS;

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

// Partition 0 is the static one.
class CORVANE_EXPORT ASM2_IPR_PARTITIONS : public ASM2_IPARTITIONS, public ASM2_IPROJECT_REVISION_INFO {
 public:
  using RESTRICTED_BLOCKS = DBCM_REGIONS::RESTRICTED_BLOCKS;

  using ASM2_IPARTITIONS::get_blocks;
  using ASM2_IPARTITIONS::get_routing_blocks;

  // Each path once.
  virtual std::vector<std::string> get_base_sof_paths() const = 0;
  virtual const RESTRICTED_BLOCKS& get_restricted_blocks(int partition) const = 0;

  // The uids as symbols of the device database, in order. One that the device lacks is an input error.
  virtual std::vector<ASMMDB_SYMBOL> get_initialized_ram(const ASMMDB_ISYMBOLS& symbols) const = 0;
  virtual std::vector<ASMMDB_SYMBOL> get_blocks(int partition, const ASMMDB_ISYMBOLS& symbols) const = 0;
  virtual std::vector<ASMMDB_SYMBOL> get_routing_blocks(int partition, const ASMMDB_ISYMBOLS& symbols) const = 0;

  virtual void add_revision_report(const std::string& line) const = 0;
};

class CORVANE_EXPORT ASM2_IASD_PARTITIONS : public ASM2_IPARTITIONS, public ASM2_IPROJECT_REVISION_INFO {
 public:
  // The number that the partition is named by, and 0 for "root".
  virtual int get_tag(int partition) const = 0;

  virtual void add_revision_report(const std::string& line) const = 0;
};

// An ASM2_IPR_PARTITIONS or ASM2_IASD_PARTITIONS, which the caller owns. It takes `info` over and borrows `regions`.
// Null, with the text in msg_last_error(), when PR regions and records differ in number, when two PR regions list one
// block, or when an ASD region's name is no tag.
[[nodiscard]] CORVANE_EXPORT ASM2_IPARTITIONS* vantor_create_ipartitions(const DBCM_REGIONS& regions,
                                                                         ASM2_IPARTITIONS::TYPE type,
                                                                         ASM2_PROJECT_REVISION_INFO& info);

// The partitions of a design that has none. They answer only get_npartitions(), and belong to the library.
CORVANE_EXPORT const ASM2_IPARTITIONS* vantor_get_empty_partitions();

// The files that an assembly of these partitions writes beside the SOF, when its regions pass, and the files of base
// revisions that it reads to verify them. The mask files that a part writes depend on its `family`, in lower case.
struct ASM2_REGION_FILES {
  std::vector<std::string> m_written;
  std::vector<std::string> m_read;
};
[[nodiscard]] CORVANE_EXPORT ASM2_REGION_FILES vantor_get_region_files(const ASM2_IPARTITIONS& partitions,
                                                                       const std::string& family);

// The files that an assembly of these PR and ASD partitions writes as its settings ask, whether its regions pass or
// not: the debug log of the regions' steps, named after the first step's files, and the ASD check points.
[[nodiscard]] CORVANE_EXPORT std::vector<std::string> vantor_get_log_files(const ASM2_IPARTITIONS& pr,
                                                                           const ASM2_IPARTITIONS& asd);
