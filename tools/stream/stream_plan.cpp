#include "stream_plan.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "fbgen_imblock_group.h"
#include "npcf_enums.h"

namespace {

// The group that holds an unpredicted CRAM sector says so for all of its threads.
bool is_sent_apart(std::uint32_t block_type, const FBGEN_MGR_PARAM& params, const STREAM_SECTOR& sector) {
  return block_type == NPCF_BLOCK_CRAM && ov_cram_is_exempt_from_2d(params, sector.m_cnoc_x, sector.m_cnoc_y);
}

// A thread of the plain layout has one bus.
bool joins(std::uint32_t block_type, const FBGEN_MGR_PARAM& params, const STREAM_THREAD& thread,
           const STREAM_SECTOR& sector) {
  if (!fbgen_layout_rules(params).by_column) {
    return thread.size() < ov_max_plain_sectors_per_bus(block_type, params);
  }
  const STREAM_SECTOR& last = thread.back();
  return thread.size() < OV_MAX_SECTORS_PER_COLUMN && last.m_cnoc_x == sector.m_cnoc_x &&
         last.m_cnoc_y + 1 == sector.m_cnoc_y;
}

// The stream interleaves a bead-bus thread, which then holds a power of two: a thread of three is sent as two and one.
void split_bead_bus_threads(std::vector<STREAM_THREAD>& threads) {
  std::vector<STREAM_THREAD> split;
  for (STREAM_THREAD& thread : threads) {
    while (!ov_is_bead_bus_thread_size(static_cast<std::uint32_t>(thread.size()), true)) {
      const auto most = static_cast<std::ptrdiff_t>(std::bit_floor(thread.size()));
      split.emplace_back(std::make_move_iterator(thread.begin()), std::make_move_iterator(thread.begin() + most));
      thread.erase(thread.begin(), thread.begin() + most);
    }
    split.push_back(std::move(thread));
  }
  threads = std::move(split);
}

}  // namespace

std::vector<STREAM_GROUP> stream_plan_groups(std::vector<STREAM_SECTOR> sectors, std::uint32_t block_type,
                                             const FBGEN_MGR_PARAM& params) {
  std::ranges::sort(sectors, {}, &STREAM_SECTOR::cnoc_address);
  std::vector<STREAM_THREAD> threads;
  std::vector<STREAM_GROUP> groups;
  for (STREAM_SECTOR& sector : sectors) {
    if (is_sent_apart(block_type, params, sector)) {
      groups.push_back({{std::move(sector)}});
    } else if (threads.empty() || !joins(block_type, params, threads.back(), sector)) {
      threads.push_back({std::move(sector)});
    } else {
      threads.back().push_back(std::move(sector));
    }
  }
  if (block_type == NPCF_BLOCK_BBUS) {
    split_bead_bus_threads(threads);
  }
  // In the four-CNOC layout the two threads of a group reach different columns; a column's pairs go first.
  std::ranges::stable_sort(threads, std::greater{}, &STREAM_THREAD::size);
  while (!threads.empty()) {
    STREAM_GROUP& group = groups.emplace_back();
    group.push_back(std::move(threads.front()));
    threads.erase(threads.begin());
    const auto other = std::ranges::find_if(threads, [&](const STREAM_THREAD& next) {
      return !fbgen_layout_rules(params).by_column || next.front().m_cnoc_x != group.front().front().m_cnoc_x;
    });
    if (other != threads.end()) {
      group.push_back(std::move(*other));
      threads.erase(other);
    }
  }
  return groups;
}
