/*
 * Tests how registers are sorted into steps and merged into a configuration. configure() runs the
 * whole chain, from the text of a step list through parsing, filling, building and merging, and
 * gives the result as text that a test compares. The last test checks the block lookup of a single
 * step against a plain search over random blocks.
 */
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "acr/asm2_acr_assemble.h"
#include "morvik_format.h"
#include "test_support.h"

namespace {

// One line for each section: "seq_num/action address:data ...".
std::string configure(std::string_view sequence, const std::vector<ASM2_ACR_REGISTER>& registers) {
  // The parser takes a path, so the step list goes through a file. With an empty list every
  // register falls into section 0/0.
  const TEMP_FOLDER folder;
  ASM2_ACR_STEPS steps;
  asm2_populate_acr_pb_from_list(registers, ASM2_ACR_PROG_SEQ_PARSER(folder.write("steps", sequence)), steps);
  PB::ACR_CONFIGURATION configuration;
  asm2_build_configuration_pb_from_map(steps, configuration);
  asm2_merge_acr_pb(configuration);

  std::string text;
  for (const auto& section : configuration.sections()) {
    text += MORVIK::fmt_sprintf("%d/%d", section.seq_num(), section.action());
    for (const auto& block : section.blocks()) {
      // The length is a field of its own and has to keep up with the data when blocks are joined.
      EXPECT_EQ(block.length(), block.data().size());
      text += MORVIK::fmt_sprintf(" %x:%s", block.address(), block.data());
    }
    text += '\n';
  }
  return text;
}

// 0x10C, 0x110 and 0x112 with 4, 2 and 2 bytes touch and become one block. 0x104 ends at 0x108,
// short of 0x10C, so a new block starts there. 0x900 lies in no step and goes to 0/0.
TEST(AcrConfiguration, SortsRegistersIntoStepsAndJoinsThoseThatTouch) {
  EXPECT_EQ(configure("100,1ff,2,2\n200,2ff,1,2\n300,3ff,-1,0\n", {{0x10C, "cccc"},
                                                                   {0x104, "bbbb"},
                                                                   {0x100, "aaaa"},
                                                                   {0x110, "dd"},
                                                                   {0x112, "ee"},
                                                                   {0x1FC, "ffff"},
                                                                   {0x200, "gggg"},
                                                                   {0x300, "hhhh"},
                                                                   {0x900, "iiii"}}),
            "-1/0 300:hhhh\n0/0 900:iiii\n1/2 200:gggg\n2/2 100:aaaabbbb 10c:ccccddee 1fc:ffff\n");
}

// The eight bytes at 0x10 reach to 0x17 and cover the register at 0x14. Of the two at 0x20 the one
// given first stays.
TEST(AcrConfiguration, RegisterInsideAnEarlierOneIsDropped) {
  EXPECT_EQ(configure("", {{0x20, "aaaa"}, {0x10, "bbbbbbbb"}, {0x20, "cccc"}, {0x14, "dddd"}}),
            "0/0 10:bbbbbbbb 20:aaaa\n");
}

// An empty register at 0 must not displace the later one at the same address.
TEST(AcrConfiguration, EmptyRegisterCoversNothing) {
  EXPECT_EQ(configure("0,ff,1,1\n", {{0, ""}, {0x10, "aaaa"}, {0, "bbbb"}, {0x13, ""}}), "1/1 0:bbbb 10:aaaa\n");
}

TEST(AcrConfiguration, OverlapsCountOnlyWithinASection) {
  EXPECT_EQ(configure("100,1ff,1,1\n", {{0x100, "aaaa"}, {0xFE, "bbbb"}}), "0/0 fe:bbbb\n1/1 100:aaaa\n");
  EXPECT_INPUT_ERROR(configure("", {{0x100, "aaaa"}, {0xFE, "bbbb"}}), "ACR Configuration address overlaped!!!");
  // 0xFFFFFFFFFFFFFFFE plus 4 wraps round to 2, and the overlap must still be found.
  EXPECT_INPUT_ERROR(configure("", {{~0ULL, "a"}, {~0ULL - 1, "bbbb"}}), "ACR Configuration address overlaped!!!");
}

TEST(AcrConfiguration, RefusesWhatDoesNotFitTheSteps) {
  // The second register starts inside the first, which ends at 0x103, but runs on to 0x105, so it
  // cannot simply be dropped.
  EXPECT_INPUT_ERROR(configure("", {{0x100, "aaaa"}, {0x102, "bbbb"}}),
                     "ACR Register from XML does not align with the maindie register range definition");
  EXPECT_INPUT_ERROR(configure("0,f,1,2\n10,1f,1,3\n", {{0, "aaaa"}, {0x10, "bbbb"}}),
                     "Having same seq_num with different action");
  EXPECT_INTERNAL_ERROR(configure("0,f,1,99\n", {{0, "aaaa"}}), "PB::ACR_CONFIGURATION_ACTION_IsValid(99)");
}

TEST(AcrStep, FindsTheBlockThatAWalkInAddressOrderFinds) {
  using RANGE = std::pair<std::uint64_t, std::uint32_t>;
  const auto walk = [](std::vector<RANGE> blocks, std::uint64_t address) -> std::optional<std::uint64_t> {
    // The sort is stable, so of blocks with the same start the one added first is found first.
    std::ranges::stable_sort(blocks, {}, &RANGE::first);
    for (const auto& [start, length] : blocks) {
      if (start <= address && address < start + length) {
        return start + length - 1;
      }
    }
    return std::nullopt;
  };

  // The fixed seed repeats the same series in every run.
  std::mt19937 random(1);
  for (int round = 0; round < 30; ++round) {
    ASM2_ACR_STEP step;
    std::vector<RANGE> blocks;
    while (blocks.size() < 12) {
      blocks.emplace_back(random() % 24, random() % 10);
      ASM2_ACR_STEP::BLOCK block;
      block.set_address(blocks.back().first);
      block.set_length(blocks.back().second);
      step.add(block);
      // Looking up after every addition also tests a step that grows between lookups. The furthest
      // block covers 23 to 31, so the last addresses are always outside. A block of length 0 holds
      // no address.
      for (std::uint64_t address = 0; address < 34; ++address) {
        const std::uint64_t* end = step.find_block_end(address);
        ASSERT_EQ(end ? std::optional(*end) : std::nullopt, walk(blocks, address)) << round << ' ' << address;
      }
    }
  }
}

}  // namespace
