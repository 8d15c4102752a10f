/*
 * Turns planned ranges into stream messages, with waits around them. CRAM goes through an object
 * for each block that remembers whether a command has already been sent, so its slots must be
 * written in stream order. ERAM uses a free function that keeps no state: it works out from the
 * frame and block numbers whether a command is due, and returns the frame's column for the caller.
 */
#include "groups/fbgen_block_group_pr_commands.h"

#include "cfg_setting.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr std::uint32_t CRAM_FLUSH_CHANNEL = 1;
constexpr std::uint32_t CRAM_COMMAND_CHANNEL = 2;
constexpr std::uint32_t RANGE_NOP_CYCLES = 0x500;
constexpr std::uint32_t RECTANGLE_NOP_CYCLES = 500;

const CFG_WAIT SPARSE_COMMAND_WAIT{"fbgen_pr_sparse_cmd_nop", RECTANGLE_NOP_CYCLES,
                                   "On a four-CNOC device, the wait after each command of a partial CRAM write."};
constexpr std::uint32_t MAX_COMMAND_FRAMES = 0xFFFF;
constexpr std::uint32_t RECTANGLE_FLAG = 0x40000000;

constexpr std::uint32_t ERAM_COMMAND_CHANNEL = 3;
constexpr std::uint32_t ERAM_COMMAND_THREAD = 1;  // in the plain layout, where the channels are all taken by columns
constexpr std::uint32_t ERAM_COMMAND_CYCLES = 0x100;
constexpr std::uint32_t ERAM_NEXT_BLOCK_CYCLES = 100;

}  // namespace

FBGEN_CRAM_PR_COMMANDS::FBGEN_CRAM_PR_COMMANDS(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block,
                                               const FBGEN_PR_PLAN& plan)
    : m_grid(group.m_grid),
      m_plan(plan),
      m_dr1_bytes(cvtl_bytes_for_bits(get_dr1_bits(block))),
      m_nop_cycles(group.layout().settable_sparse_command_nop ? SPARSE_COMMAND_WAIT.get() : RANGE_NOP_CYCLES) {
  // Looks at the last turn alone, so dummies must reach the end of the map, which must not be
  // empty. With a dummy anywhere else the delay would stay 0.
  if (plan.m_InterleaveMap.back().kind == FBGEN_PR_SLOT::DUMMY) {
    m_dummy_cycles = FBGEN_LSM_DELAYS(group).single(block).inter_frame;
  }
}

// FRAME and SKIP slots write nothing here.
void FBGEN_CRAM_PR_COMMANDS::write(FBGEN_STREAM_WRITER& out, std::uint32_t sel, const FBGEN_PR_SLOT& slot) {
  if (slot.kind == FBGEN_PR_SLOT::COMMAND) {
    insert_pr_cmd(out, sel, slot);
  } else if (slot.kind == FBGEN_PR_SLOT::DUMMY) {
    out.wait({.thr = sel}, m_dummy_cycles);
  }
}

void FBGEN_CRAM_PR_COMMANDS::insert_pr_cmd(FBGEN_STREAM_WRITER& out, std::uint32_t sel, const FBGEN_PR_SLOT& slot) {
  const FBGEN_PR_RANGE* const range = m_plan.find_range(slot.frame);
  FBGEN_ASSERT(range != nullptr, "cmd_size > 0");

  // The last frame of the range before is still in the data registers, until zeros push it out.
  if (m_started) {
    out.item({.channel = {CRAM_FLUSH_CHANNEL, sel}}, m_dr1_bytes);
    out.wait({.thr = sel}, m_nop_cycles);
  }
  m_started = true;

  std::uint32_t frames = range->length();
  std::uint32_t operation = range->opcode;
  if (slot.rows > 0) {
    // A range of 10 frames repeated in 3 rows adds 0x400A0300 to the opcode and counts as 30
    // frames.
    operation |= slot.rows << 8 | range->length() << 16 | RECTANGLE_FLAG;
    frames *= slot.rows;
  }
  // The limit holds for the product: 0x1000 frames in 16 rows make 0x10000 and throw.
  msg_require(frames <= MAX_COMMAND_FRAMES, "frame_count <= 0xFFFF");
  out.message({CRAM_COMMAND_CHANNEL, sel},
              {FBGEN_LSM_CRAM_PR_WRITE, pr_window_word(m_grid, range->first, frames), operation});
  out.wait({.thr = sel}, m_nop_cycles);
}

FBGEN_ERAM_COLUMN insert_eram_pr_cmd(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group,
                                     const FBGEN_PR_PLAN& plan, std::uint32_t columns, FBGEN_STREAM_SLOT slot,
                                     std::uint32_t sel) {
  const std::uint32_t row = slot.frame / columns;
  const FBGEN_PR_RANGE* const range = plan.find_range(slot.frame);
  if (range != nullptr && !range->chained) {
    const bool first_of_block = range == &plan.m_ranges.front();
    // The very first command of the stream has nothing ahead of it to wait for.
    if (!first_of_block || slot.block > 0) {
      out.wait(FBGEN_PLAIN_WAIT, ERAM_COMMAND_CYCLES);
    }
    if (first_of_block && slot.block > 0) {
      out.wait(FBGEN_NOP_WAIT, ERAM_NEXT_BLOCK_CYCLES);
    }
    // Rows are counted inclusively and sent from 1: with 8 columns, frames 16 to 31 give row 2 and
    // 2 rows, so the word is 0x20003.
    const std::uint32_t rows = range->last / columns - row + 1;
    out.message({ERAM_COMMAND_CHANNEL, group.layout().eram_command_per_thread ? sel : ERAM_COMMAND_THREAD},
                {FBGEN_LSM_ERAM_PR_WRITE, rows << 16 | (row + 1), 0});
    out.wait({FBGEN_PLAIN_WAIT.ch, sel & FBGEN_SECOND_BUS_THREAD}, ERAM_COMMAND_CYCLES);
  }
  const std::uint32_t column = slot.frame % columns;
  // An empty list, or a row without a last column, compares as false, so no row end is reported.
  return {column, row < plan.m_eram_pr_columns.size() && plan.m_eram_pr_columns[row] == column};
}
