// The rules of each layout, as the values of four_cnoc_mode select them.
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fbgen_mgr_param.h"

namespace {

using RULE_VALUES = std::vector<std::pair<std::string_view, int>>;

// Every rule by name. The binding has a name for each rule, so that a rule added to the table must be added here too.
RULE_VALUES values_of(const FBGEN_LAYOUT_RULES& rules) {
  const auto& [by_column, one_nop_entry, sorted_interleaved_templates, column_eram_templates, eram_column_headers,
               eram_pairs, bus_sharing_in_descriptor, interior_spare_rows, four_cnoc_row_history, scattered_eram,
               one_clock_phase, four_cnoc_firmware_preamble, no_mlab_offsets, upper_columns_last, plain_nop_word,
               partial_pr_mode, sparse_interleaving, stitched_spare_rows, fixed_pr_delays,
               one_sector_for_targeted_eram_rows, settable_sparse_command_nop, eram_command_per_thread] = rules;
  const auto value = [](const auto& rule) { return static_cast<int>(rule.value); };
  return {{"by_column", value(by_column)},
          {"one_nop_entry", value(one_nop_entry)},
          {"sorted_interleaved_templates", value(sorted_interleaved_templates)},
          {"column_eram_templates", value(column_eram_templates)},
          {"eram_column_headers", value(eram_column_headers)},
          {"eram_pairs", value(eram_pairs)},
          {"bus_sharing_in_descriptor", value(bus_sharing_in_descriptor)},
          {"interior_spare_rows", value(interior_spare_rows)},
          {"four_cnoc_row_history", value(four_cnoc_row_history)},
          {"scattered_eram", value(scattered_eram)},
          {"one_clock_phase", value(one_clock_phase)},
          {"four_cnoc_firmware_preamble", value(four_cnoc_firmware_preamble)},
          {"no_mlab_offsets", value(no_mlab_offsets)},
          {"upper_columns_last", value(upper_columns_last)},
          {"plain_nop_word", value(plain_nop_word)},
          {"partial_pr_mode", value(partial_pr_mode)},
          {"sparse_interleaving", value(sparse_interleaving)},
          {"stitched_spare_rows", value(stitched_spare_rows)},
          {"fixed_pr_delays", value(fixed_pr_delays)},
          {"one_sector_for_targeted_eram_rows", value(one_sector_for_targeted_eram_rows)},
          {"settable_sparse_command_nop", value(settable_sparse_command_nop)},
          {"eram_command_per_thread", value(eram_command_per_thread)}};
}

// The plain layout: one bus a thread, the spare rows ahead of the others, whole rows in a partial bitstream, and the
// NOP word, column order and turn-taking of ranges that only the plain mode has.
constexpr FBGEN_LAYOUT_RULES PLAIN{.by_column = false,
                                   .one_nop_entry = false,
                                   .sorted_interleaved_templates = false,
                                   .column_eram_templates = false,
                                   .eram_column_headers = false,
                                   .eram_pairs = false,
                                   .bus_sharing_in_descriptor = false,
                                   .interior_spare_rows = false,
                                   .four_cnoc_row_history = false,
                                   .scattered_eram = false,
                                   .one_clock_phase = false,
                                   .four_cnoc_firmware_preamble = false,
                                   .no_mlab_offsets = false,
                                   .upper_columns_last = true,
                                   .plain_nop_word = true,
                                   .partial_pr_mode = FBGEN_OV_PR_ROWS,
                                   .sparse_interleaving = FBGEN_PR_INTERLEAVING::RANGES_IN_TURN,
                                   .stitched_spare_rows = false,
                                   .fixed_pr_delays = false,
                                   .one_sector_for_targeted_eram_rows = true,
                                   .settable_sparse_command_nop = false,
                                   .eram_command_per_thread = false};

// The four-CNOC layout: every rule of its own, and a partial bitstream of single frames in rectangles.
constexpr FBGEN_LAYOUT_RULES FOUR_CNOC{.by_column = true,
                                       .one_nop_entry = true,
                                       .sorted_interleaved_templates = true,
                                       .column_eram_templates = true,
                                       .eram_column_headers = true,
                                       .eram_pairs = true,
                                       .bus_sharing_in_descriptor = true,
                                       .interior_spare_rows = true,
                                       .four_cnoc_row_history = true,
                                       .scattered_eram = true,
                                       .one_clock_phase = true,
                                       .four_cnoc_firmware_preamble = true,
                                       .no_mlab_offsets = true,
                                       .upper_columns_last = false,
                                       .plain_nop_word = false,
                                       .partial_pr_mode = FBGEN_OV_PR_SPARSE,
                                       .sparse_interleaving = FBGEN_PR_INTERLEAVING::RECTANGLES,
                                       .stitched_spare_rows = true,
                                       .fixed_pr_delays = true,
                                       .one_sector_for_targeted_eram_rows = false,
                                       .settable_sparse_command_nop = true,
                                       .eram_command_per_thread = true};

// The mode set without the layout: the plain layout, less the three things that only the plain mode does (its NOP
// word, its upper columns last, its ranges taking turns: the ranges are still sent whole, as ranges).
constexpr FBGEN_LAYOUT_RULES addressing() {
  FBGEN_LAYOUT_RULES rules = PLAIN;
  rules.plain_nop_word = false;
  rules.upper_columns_last = false;
  rules.sparse_interleaving = FBGEN_PR_INTERLEAVING::RANGES;
  return rules;
}
constexpr FBGEN_LAYOUT_RULES ADDRESSING = addressing();

TEST(LayoutRules, OfEveryValueOfTheModeHoldEveryRule) {
  const std::pair<std::uint32_t, const FBGEN_LAYOUT_RULES*> cases[] = {
      {0, &PLAIN}, {1, &FOUR_CNOC}, {2, &ADDRESSING}, {3, &ADDRESSING}, {0xFFFFFFFF, &ADDRESSING}};
  for (const auto& [mode, expected] : cases) {
    const FBGEN_MGR_PARAM switches{.four_cnoc_mode = mode};
    EXPECT_EQ(values_of(fbgen_layout_rules(switches)), values_of(*expected)) << "four_cnoc_mode " << mode;
  }
}

}  // namespace
