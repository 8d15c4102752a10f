/*
 * Turns the frame ranges of a partial write into a plan for each block of a thread: the frames to
 * send and, for sparse CRAM, the map of commands, frames and fillers that the stream follows.
 * start_pr_plans() has to come first, as it creates the plans and copies the ranges in;
 * finish_pr_plans() then widens or interleaves them by mode and marks the frames last, from the
 * ranges as they ended up. Ranges include both their ends, and the plans' lists are searched and
 * padded as sorted by first frame. The interleaved maps of a thread must come out equally long.
 */
#include "groups/fbgen_block_group_pr.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <tuple>

#include "blocks/fbgen_dblock.h"
#include "groups/fbgen_block_group_state.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

using SLOTS = std::vector<FBGEN_PR_SLOT>;

constexpr std::uint32_t MAX_RECTANGLE_ROWS = 0xFF;

// A range, repeated at the same column in consecutive rows.
struct RECTANGLE {
  std::uint32_t start;
  std::uint32_t width;
  std::uint32_t rows;
};

// By column, then width, then first frame.
std::vector<RECTANGLE> find_rectangles(FBGEN_PR_RANGES ranges, const FBGEN_FRAME_GRID& grid) {
  // Brings the rows of one column together; in frame order, the ranges of a second column would
  // lie between them and break up the rectangles. The list is taken by value, so the plan keeps
  // its own order.
  std::ranges::sort(ranges, {}, [&](const FBGEN_PR_RANGE& range) {
    return std::tuple(grid.column_of(range.first), range.length(), range.first);
  });
  std::vector<RECTANGLE> rectangles;
  for (const FBGEN_PR_RANGE& range : ranges) {
    RECTANGLE* const open = rectangles.empty() ? nullptr : &rectangles.back();
    // The range must have the same width and lie exactly one row below the last one. With 100
    // frames a row, ranges [5, 9], [105, 109] and [205, 209] make one rectangle of 3 rows, while a
    // missing [105, 109] would leave two.
    if (open && range.length() == open->width && range.first == open->start + open->rows * grid.m_frames_per_row) {
      ++open->rows;
    } else {
      rectangles.push_back({range.first, range.length(), 1});
    }
  }
  return rectangles;
}

SLOTS lay_out_rectangles(const FBGEN_PR_RANGES& ranges, const FBGEN_FRAME_GRID& grid) {
  SLOTS slots;
  for (const RECTANGLE& rectangle : find_rectangles(ranges, grid)) {
    msg_require(rectangle.rows <= MAX_RECTANGLE_ROWS, "number of row exceeds 0xFF");
    // One command opens the whole rectangle and carries its row count, which is why the count is
    // limited. Three rows of 5 frames take 1 + 15 = 16 slots.
    slots.push_back({FBGEN_PR_SLOT::COMMAND, rectangle.start, rectangle.rows});
    for (std::uint32_t row = 0; row < rectangle.rows; ++row) {
      for (std::uint32_t column = 0; column < rectangle.width; ++column) {
        slots.push_back({FBGEN_PR_SLOT::FRAME, rectangle.start + row * grid.m_frames_per_row + column});
      }
    }
  }
  return slots;
}

void interleave_rectangles(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid) {
  std::size_t longest = 0;
  for (FBGEN_PR_PLAN& plan : plans) {
    plan.m_InterleaveMap = lay_out_rectangles(plan.m_ranges, grid);
    longest = std::max(longest, plan.m_InterleaveMap.size());
  }
  for (FBGEN_PR_PLAN& plan : plans) {
    // Two passes, since the longest map is not known before all are laid out. Maps of 16 and 11
    // slots both end with 16, and a block without ranges gets nothing but dummies.
    plan.m_InterleaveMap.resize(longest, {FBGEN_PR_SLOT::DUMMY});
  }
}

// Adds `frames` frames to the ranges: in front of each while one frame still parts it from the one before, and the rest
// behind the last.
void grow_ranges(FBGEN_PR_RANGES& ranges, std::uint32_t frames, const FBGEN_FRAME_GRID& grid) {
  // `floor` is the lowest frame that the current range may grow down to. For [10, 12] and [20, 22]
  // with 20 frames to add, the first takes 10 and becomes [0, 12], the second takes 6 and becomes
  // [14, 22], and the last 4 make it [14, 26]. Frame 13 stays out, so the ranges do not run
  // together.
  std::uint32_t floor = 0;
  for (auto range = ranges.begin(); range != ranges.end() && frames > 0; ++range) {
    // Without this the subtraction below could wrap. It also refuses ranges that touch, as `floor`
    // is two past the end of the range before; they have to be stitched first.
    msg_require(range->first >= floor, "start_bit >= top_frame_range");
    const std::uint32_t taken = std::min(frames, range->first - floor);
    range->first -= taken;
    frames -= taken;
    floor = range->last + 2;
  }
  if (frames > 0) {
    // Needs at least one range, which the caller sees to.
    ranges.back().last += frames;
    msg_require(ranges.back().last < std::uint64_t{grid.m_frames_per_row} * grid.m_num_rows,
                "dummy_frames + end_bit < (m_frames_per_row * m_num_rows)");
  }
}

// Makes all blocks take the same number of turns. `in_turn`: each block also pauses for the commands of the blocks
// before it.
void adjust_pr_ranges_for_sparse_interleaving(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid,
                                              bool in_turn) {
  std::vector<std::uint32_t> turns;
  std::uint32_t pauses = 0;
  for (FBGEN_PR_PLAN& plan : plans) {
    // Padding is real frames, which need a command too.
    if (plan.m_ranges.empty()) {
      plan.m_ranges.push_back({});
    }
    // A block starts with the commands of the blocks before it, then adds one turn for each
    // command and one for each frame. In turn, blocks with one range of 4 and one of 2 frames need
    // 5 and 1 + 1 + 2 = 4 turns, so the second grows by one frame.
    turns.push_back(pauses);
    for (const FBGEN_PR_RANGE& range : plan.m_ranges) {
      turns.back() += 1 + range.length();
      pauses += in_turn ? 1 : 0;
    }
  }
  const std::uint32_t longest = std::ranges::max(turns);
  for (std::size_t block = 0; block < plans.size(); ++block) {
    grow_ranges(plans[block].m_ranges, longest - turns[block], grid);
  }
}

// `before` is the map of the block that this one must let finish its commands, and pause with; or it is empty.
SLOTS lay_out_ranges(const FBGEN_PR_RANGES& ranges, std::span<const FBGEN_PR_SLOT> before) {
  SLOTS slots;
  // Compares slot by slot with the block before and lets this one skip where that one has no
  // frame. Skips count like commands there, so a third block also waits for the commands of the
  // first. With an empty `before` it does nothing.
  const auto pause = [&] {
    while (slots.size() < before.size() && before[slots.size()].kind != FBGEN_PR_SLOT::FRAME) {
      slots.push_back({FBGEN_PR_SLOT::SKIP});
    }
  };
  for (const FBGEN_PR_RANGE& range : ranges) {
    pause();
    // For a map before it of one command and 4 frames, a range of 3 frames gives skip, command and
    // 3 frames: 5 slots in both, and no turn with two commands.
    slots.push_back({FBGEN_PR_SLOT::COMMAND, range.first});
    for (std::uint32_t frame = range.first; frame <= range.last; ++frame) {
      pause();
      slots.push_back({FBGEN_PR_SLOT::FRAME, frame});
    }
  }
  pause();
  return slots;
}

void interleave_ranges(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid, bool in_turn) {
  // Must come first: the layout adds no padding of its own, and the counts made there already
  // include the skips made here.
  adjust_pr_ranges_for_sparse_interleaving(plans, grid, in_turn);
  std::span<const FBGEN_PR_SLOT> before;
  for (FBGEN_PR_PLAN& plan : plans) {
    plan.m_InterleaveMap = lay_out_ranges(plan.m_ranges, before);
    if (in_turn) {
      // Views the map inside the plan, which stays valid because the later rounds write to the
      // maps of other plans.
      before = plan.m_InterleaveMap;
    }
  }
}

// The stream takes its turns across the blocks by position in these maps, so a difference here is
// an internal error. Both lengths are printed first because the failure text does not contain
// them.
void check_equal_lengths(std::span<const FBGEN_PR_PLAN> plans) {
  const std::size_t length = plans.front().m_InterleaveMap.size();
  for (std::size_t block = 1; block < plans.size(); ++block) {
    if (const std::size_t own = plans[block].m_InterleaveMap.size(); own != length) {
      std::cout << "first block size = " << length << " but block #" << block << " size is " << own << '\n';
      FBGEN_FAIL("size == m_InterleaveMap[i].size()");
    }
  }
}

std::uint32_t get_eram_frames_per_row(const FBGEN_DBLOCK& block, NPCF_ARGUMENT_TYPE spare_rows) {
  // The first spare row's two values are its first and last physical row, both included. With rows
  // 8 to 15, 2 rows and 2 columns to a block and 6 columns, the result is (8 / 2) * (6 / 2) = 12
  // frames. Both divisions drop a remainder.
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

void check_pr_ranges(const FBGEN_DBLOCK& block, const FBGEN_PR_RANGES& ranges) {
  FBGEN_ASSERT(is_one_of(block, {NPCF_BLOCK_CRAM, NPCF_BLOCK_ERAM}),
               "NPCF_BLOCK_CRAM == (NPCF_BLOCK_TYPE)bl->block_type() || "
               "NPCF_BLOCK_ERAM == (NPCF_BLOCK_TYPE)bl->block_type()");
  const std::uint32_t frames = block.get_number_of_frames();
  for (const FBGEN_PR_RANGE& range : ranges) {
    // The end belongs to the range, so it must be below the frame count. A block without frames
    // passes with any range.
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
  // Takes the row width of the first block for the whole thread.
  return {.m_num_rows = group.m_grid.m_num_rows, .m_frames_per_row = thread.m_DBlocksArray[0]->eram_row_frames()};
}

// Completes the plans of a "CRAM" or "ERAM" thread.
void create_pr_mask(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  // Checks the ranges as they were given, before widening or padding changes the copies in the
  // plans.
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    check_pr_ranges(*thread.m_DBlocksArray[k], thread.m_pr_ranges[k]);
  }
  // Other combinations, such as sparse ERAM, keep their ranges as they are and get no interleave
  // map.
  if (group.params().pr_mode == FBGEN_OV_PR_ROWS) {
    widen_pr_ranges_to_rows(thread.m_pr_plans, pr_row_grid(group, thread));
  } else if (group.params().pr_mode == FBGEN_OV_PR_SPARSE && group.is_cram()) {
    fill_interleaving_masks(thread.m_pr_plans, group.m_grid, group.layout().sparse_interleaving);
  }
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    const FBGEN_DBLOCK& block = *thread.m_DBlocksArray[k];
    FBGEN_PR_PLAN& plan = thread.m_pr_plans[k];
    // Has to follow the widening and padding, or the added frames would not be marked. It also has
    // to come before chain_eram_ranges(), which stretches a range over frames that are not to be
    // sent.
    plan.fill_mask(block.get_number_of_frames());
    if (group.is_eram()) {
      const std::uint32_t columns = block.eram_row_frames();
      if (block.get_number_of_frames() > 0) {
        plan.chain_eram_ranges(columns);
      }
    }
  }
}

}  // namespace

std::uint32_t FBGEN_FRAME_GRID::row_of(std::uint32_t frame) const {
  FBGEN_ASSERT(m_frames_per_row > 0, "m_frames_per_row > 0");
  return frame / m_frames_per_row;
}

// Keeps the list sorted by first frame. A range with the same start replaces the old one, so [10,
// 12] followed by [10, 20] leaves [10, 20]; other overlaps are neither merged nor refused.
void add_pr_range(FBGEN_PR_RANGES& ranges, const FBGEN_PR_RANGE& range) {
  const auto place = std::ranges::lower_bound(ranges, range.first, {}, &FBGEN_PR_RANGE::first);
  if (place != ranges.end() && place->first == range.first) {
    *place = range;
  } else {
    ranges.insert(place, range);
  }
}

// Ranges on both sides of a spare row touch once without_spare_rows() has taken the row out of
// their numbers. [90, 99] and [100, 109] become [90, 109], which keeps the other fields of the
// first; a gap of even one frame keeps them apart. The list must be sorted.
void stitch_pr_ranges_for_spare_row(FBGEN_PR_RANGES& ranges) {
  FBGEN_PR_RANGES stitched;
  for (const FBGEN_PR_RANGE& range : ranges) {
    if (!stitched.empty() && stitched.back().last + 1 == range.first) {
      stitched.back().last = range.last;
    } else {
      stitched.push_back(range);
    }
  }
  ranges = std::move(stitched);
}

// Finds a range by its first frame alone, so a frame further inside gives null. The pointer is
// good until the ranges change.
const FBGEN_PR_RANGE* FBGEN_PR_PLAN::find_range(std::uint32_t frame) const {
  const auto range = std::ranges::lower_bound(m_ranges, frame, {}, &FBGEN_PR_RANGE::first);
  return range != m_ranges.end() && range->first == frame ? &*range : nullptr;
}

void FBGEN_PR_PLAN::fill_mask(std::uint32_t frame_count) {
  m_mask.assign(frame_count, false);
  for (const FBGEN_PR_RANGE& range : m_ranges) {
    // Cut off at the block's end, since the ranges may be wider than the block: with 100 frames,
    // [95, 104] marks 95 to 99.
    std::fill(m_mask.begin() + std::min(range.first, frame_count),
              m_mask.begin() + std::min(range.last + 1, frame_count), true);
  }
}

// Notes the last column written in each row and joins ranges whose rows are the same or adjacent.
// With 3 columns, [0, 1] and [3, 4] form a chain, and [9, 10] starts a new one because row 2 is
// empty.
void FBGEN_PR_PLAN::chain_eram_ranges(std::uint32_t columns) {
  FBGEN_PR_RANGE* head = nullptr;
  for (FBGEN_PR_RANGE& range : m_ranges) {
    m_eram_pr_columns.resize(std::max<std::size_t>(m_eram_pr_columns.size(), range.last / columns + 1));
    for (std::uint32_t frame = range.first; frame <= range.last; ++frame) {
      // Later frames of a row overwrite the earlier, so the highest column remains. With 3
      // columns, [4, 7] leaves column 2 for row 1 and column 1 for row 2.
      m_eram_pr_columns[frame / columns] = frame % columns;
    }
    const std::uint32_t row = range.first / columns;
    range.chained = head && (row == head->last / columns || row == head->last / columns + 1);
    if (range.chained) {
      // The head comes to span its whole chain, and the next range is compared with the end of
      // that span.
      head->last = range.last;
    } else {
      head = &range;
    }
  }
}

void widen_pr_ranges_to_rows(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid) {
  // These starting values are not used unless a range exists, as plans without ranges are passed
  // over below.
  std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t last = 0;
  for (const FBGEN_PR_PLAN& plan : plans) {
    for (const FBGEN_PR_RANGE& range : plan.m_ranges) {
      first = std::min(first, range.first);
      last = std::max(last, range.last);
    }
  }
  for (FBGEN_PR_PLAN& plan : plans) {
    if (!plan.m_ranges.empty()) {
      // Blocks with ranges all get the one window, so they stay in step: [120, 130] in one and
      // [310, 320] in another give [120, 320] before it is widened to rows. The opcode is that of
      // the block's own first range.
      plan.m_ranges = {{fbgen_whole_rows({first, last}, grid.m_frames_per_row), plan.m_ranges.front().opcode}};
    }
  }
}

void fill_interleaving_masks(std::span<FBGEN_PR_PLAN> plans, const FBGEN_FRAME_GRID& grid,
                             FBGEN_PR_INTERLEAVING interleaving) {
  // Leaves the maps empty. If just some blocks lack ranges, those still get a map, filled up to
  // the common length.
  if (std::ranges::all_of(plans, [](const FBGEN_PR_PLAN& plan) { return plan.m_ranges.empty(); })) {
    return;
  }
  if (interleaving == FBGEN_PR_INTERLEAVING::RECTANGLES) {
    interleave_rectangles(plans, grid);
  } else {
    interleave_ranges(plans, grid, interleaving == FBGEN_PR_INTERLEAVING::RANGES_IN_TURN);
  }
  check_equal_lengths(plans);
}

// Takes the spare rows below a range out of its frame numbers. With 100 frames a row and spare
// rows at 2 and 5, [650, 660] moves down by 200 to [450, 460].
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
    // Compares with the range as it was passed in, which is why the shift is applied after the
    // loop and the order of the spare rows does not matter.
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

void start_pr_plans(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  const bool stitched = group.layout().stitched_spare_rows && group.is_partial();
  // Only a thread that the routing does not limit gets here with more blocks: a partial one of bead buses.
  msg_require(!stitched || thread.block_count() <= OV_MAX_BLOCKS_PER_THREAD,
              "blk_count can't be greater than array boundary");
  thread.m_pr_plans.resize(thread.block_count());
  for (std::uint32_t k = 0; k < std::min(thread.block_count(), OV_MAX_BLOCKS_PER_THREAD); ++k) {
    // A copy, so stitching, widening and padding leave the thread's own ranges as they were given.
    // Blocks past the limit get a plan with no ranges copied into it.
    thread.m_pr_plans[k].m_ranges = thread.m_pr_ranges[k];
    if (stitched) {
      stitch_pr_ranges_for_spare_row(thread.m_pr_plans[k].m_ranges);
    }
  }
}

// Needs the plans of start_pr_plans(), which it indexes by block. For a group that is not partial,
// or neither CRAM nor ERAM, the plans stay as they are.
void finish_pr_plans(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  if (group.is_partial() && (group.is_cram() || group.is_eram())) {
    create_pr_mask(group, thread);
  }
}
