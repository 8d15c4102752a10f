// What the CRAM managers share: lists of faults to inject, and the readers of bits and pairs of bits.
#include "frames/common/fbgen_cram_common.h"
#include "test_support.h"

namespace {

using WORDS = std::vector<std::uint32_t>;
using FI_FRAMES = std::vector<std::vector<std::uint32_t>>;

constexpr std::uint32_t W0 = NPCF_FAMILY_VELSHAR;
constexpr std::uint32_t W1 = NPCF_DEVICE_VELSHAR1;

NPCF_DEVICE_INFO device() { return {.family_type = NPCF_FAMILY_VELSHAR, .device_type = NPCF_DEVICE_VELSHAR1}; }

// The call allows frames 0 to 3 and bits 0 to 9. Each result row is a frame followed by its bits
// in ascending order, so the pairs (3, 9), (3, 2), (1, 5) give {1, 5} and {3, 2, 9}. One bad entry
// empties the whole result, which then looks like that of a list without pairs.
TEST(FaultLocations, AreSortedByFrameAndBitOrRefusedWhole) {
  const struct {
    WORDS locations;
    FI_FRAMES expected;
  } cases[] = {
      {{W0, W1, 3, 9, 3, 2, 1, 5}, {{1, 5}, {3, 2, 9}}},
      {{W0, W1, 3, 9, 3, 2, 1, 5, 3, 9}, {}},  // a pair twice
      {{W0, W1, 3, 9, 1, 10}, {}},             // a bit past the frame
      {{W0, W1, 3, 9, 4, 0}, {}},              // a frame past the last
      {{W0, W1 + 1, 3, 9}, {}},                // another device
      {{W0, W1, 3, 9, 1}, {}},                 // half a pair
      {{W0, W1}, {}},
      {{}, {}},
  };
  for (const auto& [locations, expected] : cases) {
    EXPECT_EQ(process_fi_locations(device(), 4, 10, locations), expected) << ::testing::PrintToString(locations);
  }
}

// Frame and bit each go through their own map: (0, 0) becomes (2, 5) and (2, 3) becomes (1, 7).
// (2, 2) meets 0xFFFFFFFF and drops out of both conversions.
TEST(FaultLocations, AreTranslatedIntoSofCoordinatesWithoutThePairsThatHaveNoSofBit) {
  const WORDS frame_map{2, 0, 1};
  const WORDS bit_map{5, 0xFFFFFFFE, 0xFFFFFFFF, 7};
  const WORDS locations{W0, W1, 0, 0, 1, 1, 2, 2, 2, 3};
  EXPECT_EQ(convert_bs_to_sof_format(device(), frame_map, bit_map, locations), (WORDS{W0, W1, 2, 5, 1, 7}));
  // The EDCRC map keeps 0xFFFFFFFE.
  EXPECT_EQ(convert_edcrc_to_sof_format(device(), frame_map, bit_map, locations),
            (WORDS{W0, W1, 2, 5, 0, 0xFFFFFFFE, 1, 7}));
  // Nothing left is nothing at all, not the device words alone.
  EXPECT_TRUE(convert_bs_to_sof_format(device(), frame_map, bit_map, WORDS{W0, W1, 1, 1, 0, 2}).empty());
  // An index past either map voids the good pair (0, 0) too: here frame 3 with three map entries,
  // below it bit 4 with four.
  EXPECT_TRUE(convert_bs_to_sof_format(device(), frame_map, bit_map, WORDS{W0, W1, 0, 0, 3, 0}).empty());
  EXPECT_TRUE(convert_bs_to_sof_format(device(), frame_map, bit_map, WORDS{W0, W1, 0, 0, 0, 4}).empty());
}

// The index counts the entries already passed, from the front going up and from the back going
// down, and carries over from call to call. So frames must be asked for in order: going up to 7
// passes the entry of frame 6 without returning its bit 4.
TEST(FaultLocations, AreFoundFrameByFrameInEitherDirection) {
  const FBGEN_FI_FRAMES fi{{1, 5}, {3, 2, 9}, {6, 4}};
  const auto bits = [](std::span<const std::uint32_t> found) { return WORDS(found.begin(), found.end()); };
  const struct {
    std::uint32_t frame;
    WORDS bits;
    std::uint32_t index;
  } forward[] = {{0, {}, 0}, {1, {5}, 1}, {2, {}, 1}, {3, {2, 9}, 2}, {7, {}, 3}, {8, {}, 3}},
    backward[] = {{7, {}, 0}, {6, {4}, 1}, {4, {}, 1}, {3, {2, 9}, 2}, {1, {5}, 3}, {0, {}, 3}};
  for (const bool ascending : {true, false}) {
    std::uint32_t index = 0;
    for (const auto& [frame, expected, after] : ascending ? std::span(forward) : std::span(backward)) {
      EXPECT_EQ(bits(search_fi_bits(fi, frame, index, ascending)), expected) << frame;
      EXPECT_EQ(index, after) << frame;
    }
  }
  std::uint32_t past = 4;
  EXPECT_INTERNAL_ERROR(search_fi_bits(fi, 0, past, true), "index <= DWORD(locations.size())");
}

// The first bit read becomes the lowest bit of the result. Bits 1 to 3 of the data are 1, 0, 0,
// which gives 0b001 forward and 0b100 backward.
TEST(CramBits, AreReadForwardOrBackwardAndLeaveTheIndexOnTheLastOneRead) {
  const std::uint8_t data[] = {0b10110010, 0b00000001};
  std::uint32_t index = 1;
  EXPECT_EQ(get_bits(data, index, 3, true), 0b001U);  // bits 1, 2, 3
  EXPECT_EQ(index, 3U);
  EXPECT_EQ(get_bits(data, index, 3, false), 0b100U);  // bits 3, 2, 1
  EXPECT_EQ(index, 1U);
  index = 7;
  EXPECT_EQ(get_bits(data, index, 2, true), 0b11U);  // across the byte
  EXPECT_EQ(index, 8U);
  index = 0;
  EXPECT_EQ(get_bits(data, index, 1, false), 0U);
  EXPECT_EQ(index, 0U);
  EXPECT_INTERNAL_ERROR(get_bits(data, index, 2, false), "index > 0");

  index = 28;
  EXPECT_EQ(get_bits(0xA0000000U, index, 4), 0xAU);
  EXPECT_EQ(index, 31U);
  index = 29;
  EXPECT_INTERNAL_ERROR(get_bits(0xA0000000U, index, 4),
                        "count > 0 && count <= 8 && index < 32 && (index + count) <= 32");
}

// The first bit of a pair becomes 8 and the second 4, so 3 becomes 0xC. The return value is true
// only for a single set bit without the flag.
TEST(CramBits, PairsBecomeTheirPlainCodes) {
  const struct {
    std::uint8_t pair;
    bool flag;
    std::uint8_t code;
    bool may_change;
  } cases[] = {
      {0, false, 0x0, false}, {1, false, 0x8, true}, {2, false, 0x4, true},
      {3, false, 0xC, false}, {1, true, 0x8, false}, {2, true, 0x4, false},
  };
  for (const auto& [pair, flag, code, may_change] : cases) {
    std::uint8_t bits = pair;
    EXPECT_EQ(encode_two_bits(bits, flag), may_change) << int{pair} << flag;
    EXPECT_EQ(bits, code) << int{pair} << flag;
  }
  std::uint8_t too_wide = 4;
  EXPECT_INTERNAL_ERROR(encode_two_bits(too_wide, false), "two_bits < 4");
}

}  // namespace
