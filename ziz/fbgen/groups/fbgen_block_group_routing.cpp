// Which bus each sector of a group is on. In the four-CNOC layout a column of sectors is reached over one bus of one
// thread, and a bus serves at most two sectors of a column.
#include <algorithm>
#include <numeric>
#include <set>

#include "cfg_sys.h"
#include "groups/fbgen_block_group_collect.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

const CFG_SWITCH FORCE_CRAM_REMAPPING{
    "fbgen_force_cram_phys_thr_remapping", false,
    "Fills the first bus of a thread before the second for CRAM, as for predicted sectors, also without prediction."};

constexpr FBGEN_MSG_LEVEL ROUTING_DEBUG_LEVEL = 5;

void report_switch(const char* name, bool on) {
  FBGEN_UTIL::print_debug_msg(ROUTING_DEBUG_LEVEL, "Block group collect_data() called with %s: %s\n", name,
                              on ? "on" : "off");
}

// Descriptor records, bus selectors and PR ranges exist for four blocks only.
void require_room(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  const bool limited = group.m_multi_dc || group.kind() == FBGEN_GROUP_KIND::CRAM || group.is_eram();
  if (limited) {
    FBGEN_DC_THREAD::require_room_for(std::max(thread.sector_count(), thread.block_count()));
  }
}

// Interleaved ERAM alternates between the buses, so the blocks are dealt out to put each column on one of them. The bus
// selectors and the sectors stay where they are.
void reorder_cnoc_map(FBGEN_DC_THREAD& thread) {
  std::vector<std::uint32_t> order(thread.block_count());
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      if (thread.m_bus_select[order[i]] && !thread.m_bus_select[order[j]]) {
        std::swap(order[i], order[j]);
        std::swap(thread.m_DBlocksArray[order[i]], thread.m_DBlocksArray[order[j]]);
        std::swap(thread.m_pr_ranges[order[i]], thread.m_pr_ranges[order[j]]);
      }
    }
  }
}

class ROUTER {
 public:
  explicit ROUTER(FBGEN_GROUP_STATE& group)
      : m_group(group),
        m_test_mode(group.params().multi_dc != 0),
        m_by_column(!m_test_mode && group.layout().by_column &&
                    (group.is_cram() || group.is_eram() || group.is_regscan())),
        m_eram_interleave(m_by_column && group.m_interleaving && group.is_eram()) {}

  void report() const {
    report_switch("OV Test Mode", m_test_mode);
    report_switch("BK 4CNOC", m_by_column);
    report_switch("BK ERAM Interleave", m_eram_interleave);
  }

  void assign_sectors(FBGEN_DC_THREAD& thread) {
    if (m_by_column) {
      route_by_column(thread);
    }
    require_room(m_group, thread);
    for (std::uint32_t k = 0; k < thread.sector_count(); ++k) {
      const FBGEN_MBLOCK& sector = *thread.m_MBlocksArray[k];
      auto* const block = dynamic_cast<FBGEN_DBLOCK*>(sector.generator()->get_block(m_group.m_group_type, false));
      msg_require(block != nullptr, "Invalid block group type name");
      thread.m_DBlocksArray.push_back(block);
      if (m_test_mode) {
        thread.m_bus_select.at(k) = sector.cnoc_flag();
        FBGEN_UTIL::print_debug_msg(ROUTING_DEBUG_LEVEL, "%d ", sector.cnoc_flag() ? 1 : 0);
      }
    }
    if (m_eram_interleave) {
      reorder_cnoc_map(thread);
    }
  }

 private:
  // Predicted sectors fill the first bus before they use the second.
  bool is_predicted() const {
    const std::uint32_t enable = m_group.is_eram() ? FBGEN_2D_ERAM : FBGEN_2D_CRAM;
    return (m_group.params().two_d_enables & enable) != 0 || (m_group.is_cram() && FORCE_CRAM_REMAPPING.is_on());
  }

  void route_by_column(FBGEN_DC_THREAD& thread) {
    const std::uint32_t count = thread.sector_count();
    msg_require(count <= OV_MAX_BLOCKS_PER_THREAD,
                "dc_blk_count must be < max %d sector x columns per DC in block group", OV_MAX_BLOCKS_PER_THREAD);
    if (m_eram_interleave) {
      thread.m_eram_interleave = count % 2 == 0;
    }
    const bool alternate = m_eram_interleave && thread.m_eram_interleave;
    const bool predicted = is_predicted();
    const std::uint32_t on_first_bus = alternate || (count <= 2 && !predicted) ? 1 : 2;

    std::multiset<std::uint32_t> columns;
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t column = thread.m_MBlocksArray[k]->cnoc_x();
      const bool repeated = columns.contains(column);
      columns.insert(column);
      check_column(thread, k, columns.count(column));

      const bool stays_on_first = k < on_first_bus || (repeated && count == 2) || (alternate && k % 2 == 0);
      thread.m_bus_select[k] = !stays_on_first;
      if (count == 2 && k == 1 && !repeated) {
        thread.m_pair_mode = predicted;
      }
      m_group.m_multi_dc |= thread.m_bus_select[k] || thread.m_pair_mode;
    }
    m_taken_columns.insert(columns.begin(), columns.end());
  }

  // Sector k is number `rank` of its column.
  void check_column(const FBGEN_DC_THREAD& thread, std::uint32_t k, std::size_t rank) const {
    const std::uint32_t column = thread.m_MBlocksArray[k]->cnoc_x();
    if (rank == 1) {
      msg_require(!m_taken_columns.contains(column), "Can't have multiple DC (CNOC) address the same sector x column");
      return;
    }
    msg_require(rank <= OV_MAX_SECTORS_PER_COLUMN, "No more than %d sectors allowed per sector x column in block group",
                OV_MAX_SECTORS_PER_COLUMN);
    msg_require(thread.m_MBlocksArray[k - 1]->cnoc_x() == column,
                "Sectors with same sector x column must be grouped together");
    // A column's sectors start at a multiple of OV_MAX_SECTORS_PER_COLUMN: its pair leads the thread or ends it.
    msg_require((k + 1 - rank) % OV_MAX_SECTORS_PER_COLUMN == 0,
                "Sectors with same sector x column must be grouped before others in block group");
  }

  FBGEN_GROUP_STATE& m_group;
  bool m_test_mode;  // the device file says which bus a sector is on
  bool m_by_column;
  bool m_eram_interleave;
  std::set<std::uint32_t> m_taken_columns;  // by the earlier thread
};

}  // namespace

void route_sectors(FBGEN_GROUP_STATE& group, bool multithread) {
  ROUTER router(group);
  report_switch("Multithread", multithread);
  router.report();
  for (std::uint32_t index = 0; index < OV_MAX_DC_THREADS; ++index) {
    FBGEN_DC_THREAD& thread = group.m_threads[index];
    if (thread.m_DBlocksArray.empty()) {
      router.assign_sectors(thread);
      FBGEN_UTIL::print_debug_msg(ROUTING_DEBUG_LEVEL, "=> DC%d\n", index);
    }
    thread.m_multi_dc = group.m_multi_dc;
  }
  for (const FBGEN_DC_THREAD& thread : group.m_threads) {
    require_room(group, thread);
  }
}
