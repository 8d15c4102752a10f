#include "stream_plan.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "npcf_enums.h"
#include "stream_switches.h"

namespace {

constexpr std::uint32_t MAX_SECTORS_PER_COLUMN = 2;
// Sector thread t of a bus takes the slots 4 t to 4 t + 3, and a CRAM template of targeted prediction sets slot bit 3
// as its flag: the templates of sector threads 0 and 2, or 1 and 3, would share their slots and so their sector.
constexpr std::uint32_t MAX_TARGETED_CRAM_SECTORS_PER_THREAD = 2;
// Unless library rows are padded, the CRAM of the sector at this CNOC address is not predicted, and the group that
// holds it says so for all of its threads.
constexpr std::uint32_t EXEMPT_CNOC_X = 5;
constexpr std::uint32_t EXEMPT_CNOC_Y = 2;

bool is_sent_apart(std::uint32_t block_type, const FBGEN_MGR_PARAM& params, const STREAM_SECTOR& sector) {
  return block_type == NPCF_BLOCK_CRAM && (params.two_d_enables & FBGEN_2D_CRAM) != 0 && params.cram_bbm_mode == 0 &&
         sector.m_cnoc_x == EXEMPT_CNOC_X && sector.m_cnoc_y == EXEMPT_CNOC_Y;
}

bool has_targeted_templates(std::uint32_t block_type, const FBGEN_MGR_PARAM& params) {
  return block_type == NPCF_BLOCK_CRAM && (params.two_d_enables & FBGEN_2D_TARGETED) != 0 && params.cram_dr_mode == 0 &&
         params.cram_bbm_mode != 0;
}

bool joins(std::uint32_t block_type, const FBGEN_MGR_PARAM& params, const STREAM_THREAD& thread,
           const STREAM_SECTOR& sector) {
  if (fbgen_layout(params) == FBGEN_LAYOUT::PLAIN) {
    // A partial ERAM write in the plain layout puts the column into the frame headers, where the sector would be,
    // and gives all templates of the bus to its first sector: a thread reaches only one sector's ERAM.
    const bool one_sector = params.pr_mode != FBGEN_OV_PR_NONE && block_type == NPCF_BLOCK_ERAM;
    const std::size_t most =
        has_targeted_templates(block_type, params) ? MAX_TARGETED_CRAM_SECTORS_PER_THREAD : OV_MAX_BLOCKS_PER_THREAD;
    return !one_sector && thread.size() < most;
  }
  const STREAM_SECTOR& last = thread.back();
  return thread.size() < MAX_SECTORS_PER_COLUMN && last.m_cnoc_x == sector.m_cnoc_x &&
         last.m_cnoc_y + 1 == sector.m_cnoc_y;
}

// A bead-bus thread's frames take turns on channels masked by its count of sectors less one, so a thread holds a power
// of two: the last thread of three is sent as two and one.
void split_bead_bus_threads(std::vector<STREAM_THREAD>& threads) {
  std::vector<STREAM_THREAD> split;
  for (STREAM_THREAD& thread : threads) {
    while (!std::has_single_bit(thread.size())) {
      const auto most = static_cast<std::ptrdiff_t>(std::bit_floor(thread.size()));
      split.emplace_back(std::make_move_iterator(thread.begin()), std::make_move_iterator(thread.begin() + most));
      thread.erase(thread.begin(), thread.begin() + most);
    }
    split.push_back(std::move(thread));
  }
  threads = std::move(split);
}

}  // namespace

STREAM_SECTOR stream_sector(FBGEN_IGEN& gen, const std::string& array, std::uint32_t x, std::uint32_t y) {
  const FBGEN_IBLOCK* block = gen.get_block(array, false);
  if (block == nullptr) {
    return {};
  }
  const std::uint32_t index = y * block->get_param_value("ARRAY_COUNT", 0) + x;
  return {.m_block = gen.get_meta_block(array, x, y),
          .m_cnoc_x = block->get_arg_value("CNOC_ADDRESSES", index, 0),
          .m_cnoc_y = block->get_arg_value("CNOC_ADDRESSES", index, 1)};
}

std::vector<FBGEN_FRAME_RANGE> stream_region_frames(FBGEN_IBLOCK& block, const std::uint8_t* mask, std::uint64_t bits) {
  const std::uint32_t count = block.get_number_of_potential_frames();
  std::vector<std::uint8_t> marked(cvtl_bytes_for_bits(count));
  stream_require(block.get_frames_of_bits(mask, bits, marked.data(), static_cast<std::uint32_t>(marked.size())),
                 "get_frames_of_bits");
  stream_require(block.set_region_frames(marked.data(), count), "set_region_frames");
  std::vector<FBGEN_FRAME_RANGE> frames;
  for (std::uint32_t frame = 0; frame < count; ++frame) {
    if (!cvtl_get_bit(marked.data(), frame)) {
      continue;
    }
    if (!frames.empty() && frames.back().last + 1 == frame) {
      frames.back().last = frame;
    } else {
      frames.push_back({.first = frame, .last = frame});
    }
  }
  return frames;
}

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
      return fbgen_layout(params) == FBGEN_LAYOUT::PLAIN || next.front().m_cnoc_x != group.front().front().m_cnoc_x;
    });
    if (other != threads.end()) {
      group.push_back(std::move(*other));
      threads.erase(other);
    }
  }
  return groups;
}
