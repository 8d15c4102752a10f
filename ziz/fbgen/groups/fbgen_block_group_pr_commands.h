// The commands with which a stream tells a sector which frames follow in partial reconfiguration. `sel` is the sector
// thread of the block.
#pragma once

#include <cstdint>

#include "groups/fbgen_block_group_stream.h"

// For one CRAM block in sparse interleaving.
class FBGEN_CRAM_PR_COMMANDS {
 public:
  FBGEN_CRAM_PR_COMMANDS(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block, const FBGEN_PR_PLAN& plan);

  // Writes what a slot holds in place of a frame. Throws MSG_USER_ERROR for a command with too many frames.
  void write(FBGEN_STREAM_WRITER& out, std::uint32_t sel, const FBGEN_PR_SLOT& slot);

 private:
  void insert_pr_cmd(FBGEN_STREAM_WRITER& out, std::uint32_t sel, const FBGEN_PR_SLOT& slot);

  const FBGEN_FRAME_GRID& m_grid;
  const FBGEN_PR_PLAN& m_plan;
  std::uint32_t m_dr1_bytes;
  std::uint32_t m_nop_cycles;
  std::uint32_t m_dummy_cycles = 0;
  bool m_started = false;
};

// Where a frame lies in its row of ERAM.
struct FBGEN_ERAM_COLUMN {
  std::uint32_t column;
  bool ends_row;  // no later frame of the row is sent
};

// Writes the command of the ERAM range that starts at the frame of `slot`, if one is due. A row has `columns` frames.
FBGEN_ERAM_COLUMN insert_eram_pr_cmd(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group,
                                     const FBGEN_PR_PLAN& plan, std::uint32_t columns, FBGEN_STREAM_SLOT slot,
                                     std::uint32_t sel);
