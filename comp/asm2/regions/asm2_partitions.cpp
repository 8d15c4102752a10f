/*
 * Presents the host's DBCM_REGIONS as PR or ASD partition lists, and names the files that the
 * region steps read and write. vantor_create_ipartitions picks the class by type. Both classes
 * share a base that forwards to the host's regions and holds the revision info, and each builds a
 * map from block to region when constructed. A block has at most one PR region but may have many
 * ASD regions, so each class answers only one of get_partition and get_partitions. The last two
 * functions work from finished lists and test the partition count before they cast.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "asm2_ipartitions.h"
#include "asmmdb_symbols.h"
#include "gen_names.h"
#include "msg_check.h"
#include "regions/asm2_asd_assemble.h"
#include "regions/asm2_pr_assemble.h"
#include "regions/asm2_regions_analyzer.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_partitions");

// The revision info of a project

ASM2_PROJECT_REVISION_INFO::ASM2_PROJECT_REVISION_INFO(std::string sof_path, std::string revision_name,
                                                       std::vector<REGION_REVISION> region_revisions)
    : m_sof_path(std::move(sof_path)),
      m_revision_name(std::move(revision_name)),
      m_region_revisions(std::move(region_revisions)),
      m_revisions_report(std::make_unique<std::vector<std::string>>()) {}

// NOLINTNEXTLINE(performance-noexcept-move-constructor): it copies, as the header says.
ASM2_PROJECT_REVISION_INFO::ASM2_PROJECT_REVISION_INFO(ASM2_PROJECT_REVISION_INFO&& other)
    : m_sof_path(other.m_sof_path),  // NOLINT(performance-move-constructor-init)
      m_revision_name(other.m_revision_name),
      m_region_revisions(other.m_region_revisions),
      m_revisions_report(std::move(other.m_revisions_report)) {}

const ASM2_IPROJECT_REVISION_INFO::REGION_REVISION* ASM2_PROJECT_REVISION_INFO::get_revision_info(int region) const {
  ASM2_ASSERT(region >= 0 && static_cast<std::size_t>(region) < m_region_revisions.size(),
              "index >= 0 && index < m_region_revisions.size()");
  // Points into the vector itself, so the caller sees later changes to the record, such as the IDs
  // that the PR list adds.
  return &m_region_revisions[static_cast<std::size_t>(region)];
}

const std::vector<std::string>& ASM2_PROJECT_REVISION_INFO::get_revisions_report() const {
  // The move constructor copies the other fields but takes the report away, so a moved-from object
  // still knows its path and name and fails here.
  ASM2_ASSERT(m_revisions_report != nullptr, "m_revisions_report != nullptr");
  return *m_revisions_report;
}

void ASM2_PROJECT_REVISION_INFO::add_revision_report(const std::string& line) const {
  ASM2_ASSERT(m_revisions_report != nullptr, "m_revisions_report != nullptr");
  // Allowed in a const method because the lines sit behind a pointer, whose constness does not
  // extend to what it points to.
  m_revisions_report->push_back(line);
}

namespace {

using UID = ASM2_IPARTITIONS::UID;

// The device database's symbols of some uids, in order. A uid that the device lacks is the design's fault.
std::vector<ASMMDB_SYMBOL> convert_block_uids(const std::vector<UID>& uids, const ASMMDB_ISYMBOLS& symbols) {
  std::vector<ASMMDB_SYMBOL> result;
  result.reserve(uids.size());
  for (const UID uid : uids) {
    const ASMMDB_SYMBOL symbol = symbols.find(uid.name());
    // Checked for each uid, so the result has one valid symbol for each input, at the same index.
    msg_require(symbol.is_not_null(), "Not able to retrieve a valid block uid from ASMMDB_SYMBOL using %s",
                gen_shown_name(uid.name()));
    result.push_back(symbol);
  }
  return result;
}

// What both kinds have: the host's regions, and the revision info that the host handed over.
template <class INTERFACE>
class DBCM_PARTITION_INFO : public INTERFACE {
 public:
  // Only a reference to the regions is kept, so they must outlive this object. The caller's info
  // loses its report to the copy held here.
  DBCM_PARTITION_INFO(const DBCM_REGIONS& regions, ASM2_PROJECT_REVISION_INFO&& info)
      : m_regions(regions), m_project_revision_info(std::move(info)) {}

  int get_npartitions() const override { return m_regions.get_nregions(); }
  // The object is its own revision info: the overrides below pass each question on to the stored
  // one.
  const ASM2_IPROJECT_REVISION_INFO& get_project_revision_info() const override { return *this; }

  const char* get_sof_path() const override { return m_project_revision_info.get_sof_path(); }
  const char* get_revision_name() const override { return m_project_revision_info.get_revision_name(); }
  const std::vector<std::string>& get_revisions_report() const override {
    return m_project_revision_info.get_revisions_report();
  }
  void add_revision_report(const std::string& line) const override {
    m_project_revision_info.add_revision_report(line);
  }

 protected:
  const DBCM_REGIONS& regions() const { return m_regions; }
  const ASM2_PROJECT_REVISION_INFO& revisions() const { return m_project_revision_info; }
  // The writable form exists for the PR constructor, which extends the ID lists of nested regions.
  ASM2_PROJECT_REVISION_INFO& revisions() { return m_project_revision_info; }

 private:
  const DBCM_REGIONS& m_regions;
  ASM2_PROJECT_REVISION_INFO m_project_revision_info;
};

class ASM2_PR_DBCM_PARTITION_INFO final : public DBCM_PARTITION_INFO<ASM2_IPR_PARTITIONS> {
 public:
  ASM2_PR_DBCM_PARTITION_INFO(const DBCM_REGIONS& regions, ASM2_PROJECT_REVISION_INFO&& info);

  // A block outside every PR region is a normal case and gives ASM2_PR_UNKNOWN_REGION, which lies
  // below every valid index.
  int get_partition(UID uid) const override {
    const auto found = m_location_map.find(uid);
    return found == m_location_map.end() ? ASM2_PR_UNKNOWN_REGION : found->second;
  }
  // Not served, as a block has one PR region at most; get_partition is the question to ask here.
  const std::vector<int>& get_partitions(UID /*uid*/) const override { ASM2_FAIL("Should not reach here"); }

  const std::string& get_name(int partition) const override { return regions().get_name(checked(partition)); }
  const std::vector<UID>& get_blocks(int partition) const override { return regions().get_blocks(checked(partition)); }
  const std::vector<std::uint32_t>& get_routing(int partition) const override {
    return regions().get_routing(checked(partition));
  }
  const ROUTING_BLOCKS& get_routing_blocks(int partition) const override {
    return regions().get_routing_blocks(checked(partition));
  }
  const std::vector<UID>& get_power_tiles_blocks(int partition) const override {
    return regions().get_power_tiles_blocks(checked(partition));
  }
  const RESTRICTED_BLOCKS& get_restricted_blocks(int partition) const override {
    return regions().get_restricted_blocks(checked(partition));
  }
  const REGION_REVISION* get_revision_info(int partition) const override {
    return revisions().get_revision_info(static_cast<int>(checked(partition)));
  }

  std::vector<std::string> get_base_sof_paths() const override;
  // These blocks belong to the design as a whole, so no partition is asked for.
  std::vector<ASMMDB_SYMBOL> get_initialized_ram(const ASMMDB_ISYMBOLS& symbols) const override {
    return convert_block_uids(regions().get_initialized_ram(), symbols);
  }
  std::vector<ASMMDB_SYMBOL> get_blocks(int partition, const ASMMDB_ISYMBOLS& symbols) const override {
    ASM2_ASSERT(partition > ASM2_PR_UNKNOWN_REGION, "partition>ASM2_PR_UNKNOWN_REGION");
    return convert_block_uids(regions().get_blocks(static_cast<unsigned>(partition)), symbols);
  }
  std::vector<ASMMDB_SYMBOL> get_routing_blocks(int partition, const ASMMDB_ISYMBOLS& symbols) const override;

 private:
  // Every index goes through here before it is cast, since a negative one would turn into a huge
  // unsigned number.
  unsigned checked(int partition) const {
    ASM2_ASSERT(partition > ASM2_PR_UNKNOWN_REGION && partition < regions().get_nregions(),
                "partition > ASM2_PR_UNKNOWN_REGION && partition < m_pr_masks.get_nregions()");
    return static_cast<unsigned>(partition);
  }

  void update_hierarchical_revisions();
  void add_children_revisions(std::vector<std::uint64_t>& ids, const std::string& parent) const;

  std::unordered_map<UID, int> m_location_map;
};

ASM2_PR_DBCM_PARTITION_INFO::ASM2_PR_DBCM_PARTITION_INFO(const DBCM_REGIONS& regions, ASM2_PROJECT_REVISION_INFO&& info)
    : DBCM_PARTITION_INFO(regions, std::move(info)) {
  // Regions and revision records are matched by index, so their numbers must agree before either
  // is used to look up the other.
  msg_require(static_cast<std::size_t>(regions.get_nregions()) == revisions().get_region_revisions().size(),
              "m_pr_masks.get_nregions() == m_sof_and_rev_info.base_revisions.size()");
  for (int region = 0; region < regions.get_nregions(); ++region) {
    for (const UID uid : regions.get_blocks(static_cast<unsigned>(region))) {
      // emplace refuses a uid that is already there, so a block listed by two regions, or twice by
      // one, ends the construction.
      msg_require(m_location_map.emplace(uid, region).second, "Mapping already exists for %s",
                  gen_shown_name(uid.name()));
    }
  }
  // Comes after the size check, because it uses one index for both the records and the region
  // names.
  update_hierarchical_revisions();
}

// In a design of nested regions, a region's bitstream carries the IDs of the regions inside it too.
void ASM2_PR_DBCM_PARTITION_INFO::update_hierarchical_revisions() {
  std::vector<REGION_REVISION>& records = revisions().get_region_revisions();
  // With fewer than two records there is no region beyond region 0, which takes no part in the
  // nesting, and records[1] below would not exist.
  if (records.size() < 2) {
    return;
  }
  const std::vector<std::uint64_t>& first_ids = records[1].pr_bitstream_ids;
  // The first ID of region 1 decides for the whole design: if it is missing or flat, no list is
  // changed.
  if (first_ids.empty() || REGION_REVISION::is_flat_id(first_ids.front())) {
    return;
  }
  // Runs in ascending order and changes the lists as it goes. Take regions 1 to 3 named a, a.b and
  // a.b.c with the IDs 30, 20 and 10: the first becomes 10, 20, 30, the second 10, 20, and the
  // third stays 10.
  for (std::size_t region = 1; region < records.size(); ++region) {
    add_children_revisions(records[region].pr_bitstream_ids, regions().get_name(static_cast<unsigned>(region)));
  }
}

// The descendants are read as they stand now, so one that comes first gives the smallest ID of its updated list.
void ASM2_PR_DBCM_PARTITION_INFO::add_children_revisions(std::vector<std::uint64_t>& ids,
                                                         const std::string& parent) const {
  // The dot keeps a region from matching itself or a mere namesake: "a." is a prefix of "a.b" but
  // not of "a" or "ab". Deeper descendants such as "a.b.c" match as well.
  const std::string prefix = parent + '.';
  for (int region = 1; region < regions().get_nregions(); ++region) {
    if (regions().get_name(static_cast<unsigned>(region)).starts_with(prefix)) {
      const std::vector<std::uint64_t>& child_ids = revisions().get_revision_info(region)->pr_bitstream_ids;
      // A descendant without IDs adds nothing, and front() must not be called on its empty list.
      if (!child_ids.empty()) {
        ids.push_back(child_ids.front());
      }
    }
  }
  // Puts the smallest ID in front, which is the one that an enclosing region takes when its turn
  // comes later.
  std::sort(ids.begin(), ids.end());
}

std::vector<std::string> ASM2_PR_DBCM_PARTITION_INFO::get_base_sof_paths() const {
  // The set drops paths that several regions share and puts the rest in order, so the result does
  // not depend on the order of the regions.
  std::set<std::string> paths;
  for (int region = 0; region < regions().get_nregions(); ++region) {
    const std::string& path = get_revision_info(region)->base_sof_path;
    if (!path.empty()) {
      paths.insert(path);
    }
  }
  return {paths.begin(), paths.end()};
}

std::vector<ASMMDB_SYMBOL> ASM2_PR_DBCM_PARTITION_INFO::get_routing_blocks(int partition,
                                                                           const ASMMDB_ISYMBOLS& symbols) const {
  ASM2_ASSERT(partition > ASM2_PR_UNKNOWN_REGION, "partition > ASM2_PR_UNKNOWN_REGION");
  const ROUTING_BLOCKS& blocks = regions().get_routing_blocks(static_cast<unsigned>(partition));
  std::vector<UID> uids;
  uids.reserve(blocks.size());
  // Only the uids are wanted here; the paths that go with each block are left behind.
  for (const auto& [uid, paths] : blocks) {
    uids.push_back(uid);
  }
  return convert_block_uids(uids, symbols);
}

class ASM2_ASD_DBCM_PARTITION_INFO final : public DBCM_PARTITION_INFO<ASM2_IASD_PARTITIONS> {
 public:
  ASM2_ASD_DBCM_PARTITION_INFO(const DBCM_REGIONS& regions, ASM2_PROJECT_REVISION_INFO&& info);

  // Not served, as a block may lie in several ASD regions and a single answer would hide the
  // others.
  int get_partition(UID /*uid*/) const override { ASM2_FAIL("Should not reach here"); }
  const std::vector<int>& get_partitions(UID uid) const override {
    // A reference is returned, so the empty answer has to outlive the call; one static vector
    // serves every unknown block.
    static const std::vector<int> s_none;
    const auto found = m_location_map.find(uid);
    return found == m_location_map.end() ? s_none : found->second;
  }

  const std::string& get_name(int partition) const override { return regions().get_name(checked(partition)); }
  const std::vector<UID>& get_blocks(int partition) const override {
    return regions().get_blocks(checked_list(partition));
  }
  const std::vector<std::uint32_t>& get_routing(int partition) const override {
    return regions().get_routing(checked(partition));
  }
  const ROUTING_BLOCKS& get_routing_blocks(int partition) const override {
    return regions().get_routing_blocks(checked_list(partition));
  }
  const std::vector<UID>& get_power_tiles_blocks(int partition) const override {
    return regions().get_power_tiles_blocks(checked(partition));
  }
  const REGION_REVISION* get_revision_info(int /*partition*/) const override { ASM2_FAIL("Should not reach here"); }

  int get_tag(int partition) const override { return m_tags[checked(partition)]; }

 private:
  unsigned checked(int partition) const {
    ASM2_ASSERT(partition > ASM2_ASD_UNKNOWN_REGION && partition < regions().get_nregions(),
                "partition>ASM2_ASD_UNKNOWN_REGION && partition<m_asd_regions.get_nregions()");
    return static_cast<unsigned>(partition);
  }
  unsigned checked_list(int partition) const {
    ASM2_ASSERT(partition > ASM2_ASD_UNKNOWN_REGION && partition < regions().get_nregions(),
                "partition>ASM2_ASD_UNKNOWN_REGION && partition < m_asd_regions.get_nregions()");
    return static_cast<unsigned>(partition);
  }

  std::unordered_map<UID, std::vector<int>> m_location_map;
  std::vector<int> m_tags;  // by partition
};

// "root", or a number as `atoi` reads one: white space first, a sign, and anything after the digits.
int read_tag(const std::string& name) {
  if (name == "root") {
    return 0;
  }
  const char* first = name.c_str();
  // The range from tab to carriage return holds the five control characters that count as white
  // space in C. The string's closing zero ends the loop.
  while (*first == ' ' || (*first >= '\t' && *first <= '\r')) {
    ++first;
  }
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
  if (*first == '+') {
    ++first;
  }
  int tag = 0;
  const char* last = name.c_str() + name.size();
  const auto [end, error] = std::from_chars(first, last, tag);
  // A name without digits and a number too large for an int both fail here. " +12abc" passes and
  // gives 12, as what follows the digits is not looked at.
  msg_require(error == std::errc() && end != first, "ASD region name %s is neither \"root\" nor a number",
              gen_shown_name(name));
  return tag;
}

ASM2_ASD_DBCM_PARTITION_INFO::ASM2_ASD_DBCM_PARTITION_INFO(const DBCM_REGIONS& regions,
                                                           ASM2_PROJECT_REVISION_INFO&& info)
    : DBCM_PARTITION_INFO(regions, std::move(info)) {
  for (int region = 0; region < regions.get_nregions(); ++region) {
    // One tag is pushed for each region in order, so the region's index finds it in get_tag. A
    // name that read_tag rejects ends the construction.
    m_tags.push_back(read_tag(regions.get_name(static_cast<unsigned>(region))));
    for (const UID uid : regions.get_blocks(static_cast<unsigned>(region))) {
      // Creates the list at the block's first region and appends at later ones, so the regions of
      // a block stand in ascending order.
      m_location_map[uid].push_back(region);
    }
  }
}

}  // namespace

ASM2_IPARTITIONS* vantor_create_ipartitions(const DBCM_REGIONS& regions, ASM2_IPARTITIONS::TYPE type,
                                            ASM2_PROJECT_REVISION_INFO& info) {
  // Nothing here keeps the new object, so the caller owns it. The report inside `info` moves into
  // it, and `info` cannot take report lines afterwards.
  return msg_guard([&]() -> ASM2_IPARTITIONS* {
    switch (type) {
      case ASM2_IPARTITIONS::PR:
        return new ASM2_PR_DBCM_PARTITION_INFO(regions, std::move(info));
      case ASM2_IPARTITIONS::ASD:
        return new ASM2_ASD_DBCM_PARTITION_INFO(regions, std::move(info));
    }
    // Reached only by a value that is neither PR nor ASD.
    ASM2_FAIL("Unknown DBCM Regions Type");
  });
}

ASM2_REGION_FILES vantor_get_region_files(const ASM2_IPARTITIONS& partitions, const std::string& family) {
  // Must come before the casts: the shared empty list is neither a PR nor an ASD list, and the
  // reference cast at the end would throw std::bad_cast for it.
  if (partitions.get_npartitions() == 0) {
    return {};
  }
  if (const auto* pr = dynamic_cast<const ASM2_IPR_PARTITIONS*>(&partitions)) {
    return {.m_written = asm2_pr_written_files(*pr, family), .m_read = asm2_pr_base_files(*pr)};
  }
  // What is not PR must be ASD. That kind writes the one file named here, and m_read stays empty.
  return {.m_written = {asm2_asd_smh_path(dynamic_cast<const ASM2_IASD_PARTITIONS&>(partitions)).fullpath()}};
}

// The PR step runs before the ASD step, and the log that it opens serves both.
std::vector<std::string> vantor_get_log_files(const ASM2_IPARTITIONS& pr, const ASM2_IPARTITIONS& asd) {
  std::vector<std::string> files;
  // At most one log is named. With both kinds present it takes its path from the PR step, and the
  // ASD path counts only when there are no PR partitions.
  std::optional<std::string> log;
  if (pr.get_npartitions() > 0) {
    log = ASM2_IREGIONS_VDEBUG::log_path(asm2_pr_debug_path(dynamic_cast<const ASM2_IPR_PARTITIONS&>(pr)));
  } else if (asd.get_npartitions() > 0) {
    log = ASM2_IREGIONS_VDEBUG::log_path(asm2_asd_smh_path(dynamic_cast<const ASM2_IASD_PARTITIONS&>(asd)).fullpath());
  }
  if (log) {
    files.push_back(*log);
  }
  // Asked apart from the log, because the check points belong to ASD even when PR named the log.
  // They may have no path, and then no file is added.
  if (asd.get_npartitions() > 0) {
    if (std::optional<std::string> points =
            asm2_asd_check_points_path(dynamic_cast<const ASM2_IASD_PARTITIONS&>(asd))) {
      files.push_back(*points);
    }
  }
  return files;
}
