#include "groups/fbgen_block_group_collect.h"

#include <algorithm>

#include "cvtl_bits.h"
#include "frames/ov/fbgen_ov_cram_frame_mgr.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// In CNOC_ADDRESSES: an array position that holds nothing.
constexpr std::uint32_t NO_CNOC_ADDRESS = 63;

// A PR command without its flush of the data register: four headers and the payload.
constexpr std::uint32_t PR_COMMAND_BYTES = 48;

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
  finish_pr_plans(group, thread);
  thread.m_DcThreadFrames = count_slots(group, thread_index);
}
