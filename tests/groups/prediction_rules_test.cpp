// The prediction that the switches select, and its rules.
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fbgen_mgr_param.h"
#include "stream_switches.h"

namespace {

using RULE_VALUES = std::vector<std::pair<std::string_view, bool>>;

// Every rule by name. The binding has a name for each rule, so that a rule added to the table must be added here too.
RULE_VALUES values_of(const FBGEN_PREDICTION_RULES& rules) {
  const auto& [padded_libraries, targeted_libraries, targeted_cram] = rules;
  return {{"padded_libraries", padded_libraries},
          {"targeted_libraries", targeted_libraries},
          {"targeted_cram", targeted_cram}};
}

struct PREDICTION_CASE {
  std::uint8_t bbm_mode;
  std::uint32_t two_d_enables;
  std::uint8_t dr_mode;
  FBGEN_PREDICTION expected;
};

// Padding takes cram_bbm_mode alone; targets need it and the targeted bit; the frames are targeted only without S4.
constexpr PREDICTION_CASE CASES[] = {
    {0, 0, 0, FBGEN_PREDICTION::UNPADDED},
    {0, FBGEN_2D_CRAM | FBGEN_2D_ERAM, 0, FBGEN_PREDICTION::UNPADDED},
    {0, FBGEN_2D_CRAM | FBGEN_2D_TARGETED, 0, FBGEN_PREDICTION::UNPADDED},
    {0, FBGEN_2D_CRAM | FBGEN_2D_TARGETED, 2, FBGEN_PREDICTION::UNPADDED},
    {1, 0, 0, FBGEN_PREDICTION::PADDED},
    {2, FBGEN_2D_CRAM, 0, FBGEN_PREDICTION::PADDED},
    {1, FBGEN_2D_CRAM, 3, FBGEN_PREDICTION::PADDED},
    {1, FBGEN_2D_TARGETED, 0, FBGEN_PREDICTION::TARGETED},
    {255, FBGEN_2D_CRAM | FBGEN_2D_ERAM | FBGEN_2D_TARGETED, 0, FBGEN_PREDICTION::TARGETED},
    {1, FBGEN_2D_CRAM | FBGEN_2D_TARGETED, 1, FBGEN_PREDICTION::TARGETED_S4},
    {1, FBGEN_2D_CRAM | FBGEN_2D_TARGETED, 3, FBGEN_PREDICTION::TARGETED_S4},
};

TEST(PredictionRules, OfTheSwitchesComeFromCramBbmModeTheTargetedBitAndTheDataRegister) {
  for (const PREDICTION_CASE& each : CASES) {
    const FBGEN_MGR_PARAM switches{
        .two_d_enables = each.two_d_enables, .cram_bbm_mode = each.bbm_mode, .cram_dr_mode = each.dr_mode};
    EXPECT_EQ(fbgen_prediction(switches), each.expected)
        << int{each.bbm_mode} << ' ' << each.two_d_enables << ' ' << int{each.dr_mode};
  }
}

TEST(PredictionRules, OfEveryPredictionHoldEveryRule) {
  const std::pair<FBGEN_PREDICTION, RULE_VALUES> cases[] = {
      // Nothing padded, nothing against targets.
      {FBGEN_PREDICTION::UNPADDED,
       {{"padded_libraries", false}, {"targeted_libraries", false}, {"targeted_cram", false}}},
      {FBGEN_PREDICTION::PADDED, {{"padded_libraries", true}, {"targeted_libraries", false}, {"targeted_cram", false}}},
      {FBGEN_PREDICTION::TARGETED, {{"padded_libraries", true}, {"targeted_libraries", true}, {"targeted_cram", true}}},
      // The S4 frames have no targeted form of their templates and headers, though their libraries are targeted.
      {FBGEN_PREDICTION::TARGETED_S4,
       {{"padded_libraries", true}, {"targeted_libraries", true}, {"targeted_cram", false}}},
  };
  for (const auto& [prediction, expected] : cases) {
    EXPECT_EQ(values_of(fbgen_prediction_rules(prediction)), expected) << static_cast<int>(prediction);
  }
}

// The converter's choices: rows are predicted unpadded, and only its targeted choice pads and targets.
TEST(PredictionRules, OfTheConvertersChoices) {
  const std::pair<STREAM_PREDICTION, FBGEN_PREDICTION> cases[] = {
      {STREAM_PREDICTION::NONE, FBGEN_PREDICTION::UNPADDED},
      {STREAM_PREDICTION::ROWS, FBGEN_PREDICTION::UNPADDED},
      {STREAM_PREDICTION::TARGETED, FBGEN_PREDICTION::TARGETED}};
  for (const auto& [choice, expected] : cases) {
    for (const FBGEN_LAYOUT layout : {FBGEN_LAYOUT::PLAIN, FBGEN_LAYOUT::FOUR_CNOC}) {
      FBGEN_MGR_PARAM switches;
      stream_set_switches(switches, {.m_prediction = choice}, layout, false);
      EXPECT_EQ(fbgen_prediction(switches), expected) << static_cast<int>(choice);
    }
  }
}

}  // namespace
