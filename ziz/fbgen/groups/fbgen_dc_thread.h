#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fbgen_imblock_group.h"
#include "groups/fbgen_block_group_pr.h"

class FBGEN_DBLOCK;
class FBGEN_MBLOCK;

// One data stream of the device's decompression engine, inside a group. It owns no block.
//
// Data block k belongs to sector k, and the arrays go by the same position. They have room for four blocks; a thread
// that needs none of them, such as a full one of bead buses, may hold more.
struct FBGEN_DC_THREAD {
  template <typename VALUE>
  using PER_BLOCK = std::array<VALUE, OV_MAX_BLOCKS_PER_THREAD>;

  // From the host
  std::vector<FBGEN_MBLOCK*> m_MBlocksArray;
  std::vector<const FBGEN_DBLOCK*> m_DBlocksArray;
  PER_BLOCK<FBGEN_PR_RANGES> m_pr_ranges;
  bool m_eram_interleave = false;  // the blocks take turns; despite its name, for blocks of any type

  // From routing
  PER_BLOCK<bool> m_bus_select{};  // the sector is on the second bus
  bool m_multi_dc = false;         // the group used the second bus when this thread was routed
  bool m_pair_mode = false;        // two predicted sectors, which the templates put on a bus each

  // From collecting
  std::vector<FBGEN_PR_PLAN> m_pr_plans;  // one for each data block
  std::uint32_t m_DcThreadFrames = 0;     // the slots of the stream
  std::uint32_t m_thread_size = 0;        // of the frames, or of m_comp_data once compressed
  std::vector<std::uint8_t> m_comp_data;

  std::uint32_t block_count() const { return static_cast<std::uint32_t>(m_DBlocksArray.size()); }
  std::uint32_t sector_count() const { return static_cast<std::uint32_t>(m_MBlocksArray.size()); }
  bool is_active() const { return m_thread_size > 0; }

  // Whether a data block belongs to a sector that is routed on the second bus.
  bool selects_second_bus(std::uint32_t block) const;
  bool is_bus_active(bool second_bus) const;

  // Drops all that collecting made.
  void discard_data();

  // Refuses, as an input error, more blocks than the records kept for each block have room for
  // (OV_MAX_BLOCKS_PER_THREAD), as "num_blks can't be greater than array boundary". The routing asks it of every CRAM,
  // ERAM or second-bus thread, and the descriptor records of a thread whose blocks need records.
  //
  // Four other checks of that limit refuse in words of their own, which callers know: set_sector_frame_range a PR range
  // of a block past it ("Invalid PR parameter, sector_idx ..."); the four-CNOC routing a thread of more sectors, before
  // it routes their columns ("dc_blk_count must be < max ..."); the descriptor records more than two blocks on the
  // second bus, whose records begin at the third ("result <= OV_MAX_BLOCKS_PER_THREAD"); and start_pr_plans a partial
  // thread of more blocks in a layout that stitches PR ranges, which only a bead-bus thread can be by then ("blk_count
  // can't be greater than array boundary").
  static void require_room_for(std::uint32_t blocks);
};
