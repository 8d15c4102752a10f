// Partial reconfiguration: from the frame ranges that a host asks for to the frames and commands that a thread sends.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fbgen_iblock.h"
#include "fbgen_mgr_param.h"

struct FBGEN_GROUP_STATE;
struct FBGEN_DC_THREAD;
class FBGEN_MBLOCK;

// How the frames of a sector's CRAM form rows.
struct FBGEN_FRAME_GRID {
  std::uint32_t m_num_rows = 0;
  std::uint32_t m_frames_per_row = 0;

  // A grid without frames is an internal error here.
  std::uint32_t row_of(std::uint32_t frame) const;
  std::uint32_t column_of(std::uint32_t frame) const { return frame - row_of(frame) * m_frames_per_row; }
};

// A run of frames of one block that is sent, and what its command does.
struct FBGEN_PR_RANGE : FBGEN_FRAME_RANGE {
  std::uint32_t opcode = 0;
  bool chained = false;  // ERAM: the command of an earlier range covers this one

  std::uint32_t length() const { return last - first + 1; }
};

// By ascending first frame.
using FBGEN_PR_RANGES = std::vector<FBGEN_PR_RANGE>;

// Replaces a range with the same first frame.
void add_pr_range(FBGEN_PR_RANGES& ranges, const FBGEN_PR_RANGE& range);

// Joins ranges that touch, as those on both sides of a spare row do. The joined range keeps the first opcode.
void stitch_pr_ranges_for_spare_row(FBGEN_PR_RANGES& ranges);

// What a CRAM block sends in one of its turns in sparse interleaving.
struct FBGEN_PR_SLOT {
  enum KIND : std::uint8_t {
    FRAME,
    COMMAND,  // announces the range that starts at `frame`
    SKIP,     // nothing: an earlier block sends a command in this turn
    DUMMY,    // a delay in place of a frame
  };

  KIND kind = FRAME;
  std::uint32_t frame = 0;
  std::uint32_t rows = 0;  // not 0: the command is for a rectangle, which repeats the range in this many rows
};

// What is sent of one block. Without a mask, all of it.
struct FBGEN_PR_PLAN {
  FBGEN_PR_RANGES m_ranges;
  std::vector<bool> m_mask;                                     // by frame
  std::vector<FBGEN_PR_SLOT> m_InterleaveMap;                   // CRAM in sparse interleaving: by turn
  std::vector<std::optional<std::uint32_t>> m_eram_pr_columns;  // ERAM: the last column that is sent, by row

  bool is_sent(std::uint32_t frame) const { return m_mask.empty() || m_mask[frame]; }
  // The range that starts at `frame`, or null.
  const FBGEN_PR_RANGE* find_range(std::uint32_t frame) const;

  // Marks the frames of the ranges, as far as the block has them.
  void fill_mask(std::uint32_t frame_count);
  // Notes where each ERAM row ends, and puts ranges in the same or neighbouring rows under one command.
  void chain_eram_ranges(std::uint32_t columns);
};

// Gives every block that has ranges one and the same window of whole rows, which encloses them all.
void widen_pr_ranges_to_rows(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid);

// Fills the interleave maps of a thread's blocks, all to the same length. Throws MSG_USER_ERROR when the ranges cannot
// be grown to it, or a rectangle is too tall.
void fill_interleaving_masks(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid,
                             FBGEN_PR_INTERLEAVING interleaving);

// The planning of a group's partial reconfiguration, from the host's ranges to each block's plan.

// Renumbers a range that counts the spare rows of a sector's block `type`, which are never sent.
FBGEN_PR_RANGE without_spare_rows(FBGEN_PR_RANGE range, const FBGEN_MBLOCK& sector, const std::string& type,
                                  const FBGEN_FRAME_GRID& grid);

// Starts each block's plan of a routed thread from the host's ranges, which stay as they were given.
void start_pr_plans(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread);
// Completes the plans of a partial "CRAM" or "ERAM" thread once its bytes are counted: checks the ranges, widens them
// to rows or interleaves them with their commands, and marks the frames that are sent.
void finish_pr_plans(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread);
