#include "groups/fbgen_block_group_collect.h"

#include <algorithm>

#include "cvtl_bits.h"
#include "frames/ov/fbgen_ov_cram_frame_mgr.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// In CNOC_ADDRESSES: an array position that holds nothing.
constexpr std::uint32_t NO_CNOC_ADDRESS = 63;

// A PR command without its flush of the data register: four headers and the payload.
constexpr std::uint32_t PR_COMMAND_BYTES = 48;

std::uint32_t get_eram_frames_per_row(const FBGEN_DBLOCK& block, NPCF_ARGUMENT_TYPE spare_rows) {
  const std::uint32_t frames_per_ip_row =
      block.get_arg_value(spare_rows, 0, 1) + 1 - block.get_arg_value(spare_rows, 0, 0);
  FBGEN_ASSERT(frames_per_ip_row > 0, "frames_per_ip_row > 0");
  const std::uint32_t cols_count = block.config().get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT, 0);
  FBGEN_ASSERT(cols_count > 0, "cols_count > 0");
  const std::uint32_t rows_per_block = block.config().get_param_value(NPCF_PARAMETER_ERAM_ROWS_PER_BLOCK, 0);
  FBGEN_ASSERT(rows_per_block > 0, "rows_per_block > 0");
  const std::uint32_t cols_per_block = block.config().get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, 0);
  FBGEN_ASSERT(cols_per_block > 0, "cols_per_block > 0");
  return (frames_per_ip_row / rows_per_block) * (cols_count / cols_per_block);
}

// The IO managers that exist. Each gets one frame of firmware parameters.
std::uint32_t get_cnoc_address_count(const FBGEN_GEN& gen) {
  const FBGEN_EBLOCK* const io_array = gen.find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_IO_ARRAY);
  FBGEN_ASSERT(io_array != nullptr, "emb_block != nullptr");
  const std::uint32_t positions = io_array->get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 0) *
                                  io_array->get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 1);
  std::uint32_t count = 0;
  for (std::uint32_t position = 0; position < positions; ++position) {
    const std::uint32_t x = io_array->get_arg_value(NPCF_ARGUMENT_CNOC_ADDRESSES, position, 0);
    const std::uint32_t y = io_array->get_arg_value(NPCF_ARGUMENT_CNOC_ADDRESSES, position, 1);
    count += x != NO_CNOC_ADDRESS && y != NO_CNOC_ADDRESS ? 1 : 0;
  }
  return count;
}

bool is_exempt_from_2d(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block) {
  return group.is_cram() && fbgen_ov_cram_is_exempt_from_2d(sector_of(block), group.params());
}

// Starts each block's plan from the host's ranges, which stay as they were given.
void start_pr_plans(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  const bool stitched = group.layout().stitched_spare_rows && group.is_partial();
  FBGEN_ASSERT(!stitched || thread.block_count() <= OV_MAX_BLOCKS_PER_THREAD,
               "blk_count can't be greater than array boundary");
  thread.m_pr_plans.resize(thread.block_count());
  for (std::uint32_t k = 0; k < std::min(thread.block_count(), OV_MAX_BLOCKS_PER_THREAD); ++k) {
    thread.m_pr_plans[k].m_ranges = thread.m_pr_ranges[k];
    if (stitched) {
      stitch_pr_ranges_for_spare_row(thread.m_pr_plans[k].m_ranges);
    }
  }
}

void check_pr_ranges(const FBGEN_DBLOCK& block, const FBGEN_PR_RANGES& ranges) {
  FBGEN_ASSERT(is_one_of(block, {NPCF_BLOCK_CRAM, NPCF_BLOCK_ERAM}),
               "NPCF_BLOCK_CRAM == (NPCF_BLOCK_TYPE)bl->block_type() || "
               "NPCF_BLOCK_ERAM == (NPCF_BLOCK_TYPE)bl->block_type()");
  const std::uint32_t frames = block.get_number_of_frames();
  for (const FBGEN_PR_RANGE& range : ranges) {
    msg_require(frames == 0 || range.last < frames, "PR frame range [%d, %d] passes the block's last frame (%d)",
                range.first, range.last, frames - 1);
  }
}

// The rows to which whole-row ranges are widened. An ERAM row is its memory blocks across, which its command counts in
// rows; the group's grid is that of CRAM, whose rows would reach past the blocks' last ERAM row.
//
// The ranges of all blocks of a thread are widened to one window, while under targeted prediction each block's 2D
// engine predicted its ERAM frames from the ones before them, within the rows of its own ranges: they agree only while
// such a thread holds one sector.
FBGEN_FRAME_GRID pr_row_grid(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  if (!group.is_eram() || thread.block_count() == 0) {
    return group.m_grid;
  }
  const FBGEN_MGR_PARAM& params = group.params();
  const bool row_history =
      (params.two_d_enables & FBGEN_2D_ERAM) != 0 && fbgen_prediction_rules(params).targeted_libraries;
  if (row_history && group.layout().one_sector_for_targeted_eram_rows && thread.block_count() > 1) {
    const FBGEN_MBLOCK& second = required_sector_of(*thread.m_DBlocksArray[1]);
    msg_fail(
        "Under targeted prediction a partial ERAM write of whole rows in the plain layout sends one sector a "
        "thread, and sector (%u, %u) is a second",
        second.cnoc_x(), second.cnoc_y());
  }
  return {.m_num_rows = group.m_grid.m_num_rows, .m_frames_per_row = thread.m_DBlocksArray[0]->eram_row_frames()};
}

// Completes the plans of a "CRAM" or "ERAM" thread.
void create_pr_mask(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    check_pr_ranges(*thread.m_DBlocksArray[k], thread.m_pr_ranges[k]);
  }
  if (group.params().pr_mode == FBGEN_OV_PR_ROWS) {
    widen_pr_ranges_to_rows(thread.m_pr_plans, pr_row_grid(group, thread));
  } else if (group.params().pr_mode == FBGEN_OV_PR_SPARSE && group.is_cram()) {
    fill_interleaving_masks(thread.m_pr_plans, group.m_grid, group.layout().sparse_interleaving);
  }
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    const FBGEN_DBLOCK& block = *thread.m_DBlocksArray[k];
    FBGEN_PR_PLAN& plan = thread.m_pr_plans[k];
    plan.fill_mask(block.get_number_of_frames());
    if (group.is_eram()) {
      const std::uint32_t columns = block.eram_row_frames();
      if (block.get_number_of_frames() > 0) {
        plan.chain_eram_ranges(columns);
      }
    }
  }
}

// The block's frames, and in sparse interleaving its commands.
std::uint32_t count_bytes(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block, const FBGEN_PR_PLAN& plan) {
  std::uint32_t bytes = block.get_block_size();
  if (group.is_cram() && group.params().pr_mode == FBGEN_OV_PR_SPARSE && block.get_number_of_frames() > 0) {
    const std::uint32_t flush_bytes = cvtl_round_up(get_dr1_bits(block), 64) / 8;
    bytes += (flush_bytes + PR_COMMAND_BYTES) * static_cast<std::uint32_t>(plan.m_ranges.size());
  }
  return bytes;
}

// Every block gets as many slots as the longest needs, except in a firmware pair.
std::uint32_t count_slots(const FBGEN_GROUP_STATE& group, std::uint32_t thread_index) {
  const FBGEN_DC_THREAD& thread = group.m_threads[thread_index];
  std::uint32_t longest = 0;
  for (const FBGEN_DBLOCK* block : thread.m_DBlocksArray) {
    longest = std::max(longest, block->get_number_of_frames());
  }
  if (group.params().pr_mode == FBGEN_OV_PR_SPARSE) {
    longest = group.is_cram() ? static_cast<std::uint32_t>(thread.m_pr_plans[0].m_InterleaveMap.size()) : longest + 1;
  }
  if (group.params().fw_frame_mode == FBGEN_OV_IO_FW && check_is_fw_block(*thread.m_DBlocksArray.back())) {
    return longest + (thread_index == 0 ? get_cnoc_address_count(*group.m_Gen) : 0);
  }
  return longest * thread.block_count();
}

}  // namespace

FBGEN_PR_RANGE without_spare_rows(FBGEN_PR_RANGE range, const FBGEN_MBLOCK& sector, const std::string& type,
                                  const FBGEN_FRAME_GRID& grid) {
  auto* const block = dynamic_cast<FBGEN_DBLOCK*>(sector.generator()->get_block(type, false));
  msg_require(block != nullptr, "blk != nullptr");
  const std::string name = type + "_SPARE_ROWS";
  const auto argument = NPCF_MANAGER::find<NPCF_ARGUMENT_TYPE>(NPCF_ENUM_TYPE_ARGUMENT, name);
  msg_require(argument.has_value(), "Unrecognized argument name: %s", name);
  msg_require(type == "CRAM" || type == "ERAM", "PR frame range setting only supported for CRAM or ERAM");
  FBGEN_ASSERT(block->get_arg_size(*argument) > 0, "arg_size > 0");

  const NPCF_ARG* const spare_rows = block->config().get_arg(*argument);
  const std::uint32_t frames_per_row =
      type == "CRAM" ? grid.m_frames_per_row : get_eram_frames_per_row(*block, *argument);
  FBGEN_ASSERT(frames_per_row > 0, "frames_per_row > 0");

  std::uint32_t shift = 0;
  for (std::uint32_t k = 0; k < NPCF_MANAGER::get_uint_arg_list(spare_rows).size(); ++k) {
    const std::uint32_t first = NPCF_MANAGER::get_spare_row_location(spare_rows, k) * frames_per_row;
    const std::uint32_t last = first + frames_per_row - 1;
    msg_require(range.last < first || last < range.first,
                "Invalid parameter(s), frame range [%d, %d] can't overlap spare row location [%d, %d]", range.first,
                range.last, first, last);
    shift += last < range.first ? frames_per_row : 0;
  }
  FBGEN_ASSERT(shift <= range.first, "shift <= start");
  range.first -= shift;
  range.last -= shift;
  return range;
}

void plan_thread(FBGEN_GROUP_STATE& group, std::uint32_t thread_index) {
  FBGEN_DC_THREAD& thread = group.m_threads[thread_index];
  if (thread.m_DBlocksArray.empty()) {
    return;
  }
  start_pr_plans(group, thread);
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    const FBGEN_DBLOCK& block = *thread.m_DBlocksArray[k];
    thread.m_thread_size += count_bytes(group, block, thread.m_pr_plans[k]);
    if (is_exempt_from_2d(group, block)) {
      msg_require(thread.block_count() == 1, "m_DcThreads[i].m_DBlocksArray.size() == 1");
      // The descriptor says for the whole group that its CRAM is not predicted.
      msg_require(std::ranges::count_if(group.m_threads,
                                        [](const FBGEN_DC_THREAD& each) { return each.block_count() > 0; }) == 1,
                  "The CRAM of sector (%u, %u) is not predicted, so its group may hold no other thread",
                  sector_of(block)->cnoc_x(), sector_of(block)->cnoc_y());
      group.m_2d_exempt = true;
    }
  }
  if (group.is_partial() && (group.is_cram() || group.is_eram())) {
    create_pr_mask(group, thread);
  }
  thread.m_DcThreadFrames = count_slots(group, thread_index);
}
