#include "frames_fixture.h"

namespace {

// A CRAM and an ERAM block whose frames a test gives, the option bits, and the padding block last.
SAMPLE_PCF_SET pad_device(const NPCF_FRAME_DESCRIPTION& pad_frame, std::vector<NPCF_INSTRUCTION> sizes = {},
                          std::uint32_t option_words = 5) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  pcfs.family()
      .data_block(NPCF_BLOCK_CRAM,
                  {.frame_type = NPCF_FRAME_BK_ESRAM_BBUS, .header_words = 3, .edcrc_words = 1, .extra_words = 2})
      .data_block(NPCF_BLOCK_ERAM, {NPCF_FRAME_BK_ESRAM_BBUS})
      .static_block(NPCF_BLOCK_OPTION_BITS, option_words)
      .data_block(NPCF_BLOCK_DYN_OB_PAD, pad_frame, std::move(sizes));
  pcfs.device()
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE, {10})
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_CRAM_RBF_PADDING, {4});
  return pcfs;
}

void give_frame(const TEST_GENERATOR& gen, NPCF_BLOCK_TYPE type, std::size_t bytes) {
  FBGEN_FRAME frame;
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, bytes});
  gen->find_block_as<FBGEN_DBLOCK>(type)->insert_frame_at_end(std::move(frame));
}

std::vector<BYTES> padding_of(const TEST_GENERATOR& gen) {
  EXPECT_TRUE(gen->do_block("DYN_OB_PAD"));
  return frames_of(*gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_DYN_OB_PAD));
}

TEST(PaddingFrames, FillACramFrameBehindTheOptionBits) {
  const TEST_GENERATOR gen(pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .extra_words = 1}));
  // (10 + 4 + 3 + 1 + 2) words of a CRAM frame, less one word and the five words of option bits.
  EXPECT_EQ(padding_of(gen), FRAMES{BYTES(56, 0xFF)});
}

struct SIZE_CASE {
  std::uint32_t cram_word;
  std::uint32_t eram_word;
  std::uint32_t expected;
};

TEST(PaddingFrames, RoundTheNamedBlocksUpPastAMultipleOfTheHeaderLength) {
  const SIZE_CASE cases[] = {
      {0, 0, 16 - 28 % 16 + 3},  // both blocks count
      {1, 0, 16 - 8 + 3},        // a size instruction whose word is not 0 does not count its block
      {1, 1, 16 + 3},            // a sum of 0 still gets a whole header length
  };
  for (const SIZE_CASE& c : cases) {
    const TEST_GENERATOR gen(pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .header_words = 16, .variant = 3},
                                        {{.type = NPCF_INSTRUCTION_CRAM_SIZE, .word = c.cram_word},
                                         {.type = NPCF_INSTRUCTION_ERAM_SIZE, .word = c.eram_word}}));
    give_frame(gen, NPCF_BLOCK_CRAM, 20);
    give_frame(gen, NPCF_BLOCK_ERAM, 8);
    EXPECT_EQ(padding_of(gen), FRAMES{BYTES(c.expected, 0xFF)}) << c.cram_word << ' ' << c.eram_word;
    // A second run starts afresh.
    gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_DYN_OB_PAD)->reset_process();
    EXPECT_EQ(padding_of(gen), FRAMES{BYTES(c.expected, 0xFF)});
  }
}

TEST(PaddingFrames, OfAnAlignedSumGetAWholeHeaderLengthMore) {
  const TEST_GENERATOR gen(
      pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .header_words = 4}, {{.type = NPCF_INSTRUCTION_ERAM_SIZE}}));
  give_frame(gen, NPCF_BLOCK_CRAM, 20);
  give_frame(gen, NPCF_BLOCK_ERAM, 8);
  EXPECT_EQ(padding_of(gen), FRAMES{BYTES(4, 0xFF)});
}

TEST(PaddingFrames, AreMadeWholeOnly) {
  const TEST_GENERATOR gen(pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .header_words = 4}));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_DYN_OB_PAD);
  EXPECT_FALSE(gen->do_partial_block("DYN_OB_PAD", 0, 0));
  EXPECT_EQ(msg_last_error(), "Should not be called");
  EXPECT_FALSE(block.set_random_filler(1));
  EXPECT_EQ(msg_last_error(), "Should not be called");
  EXPECT_FALSE(gen->adjust_num_frames("DYN_OB_PAD", 1));
  EXPECT_EQ(msg_last_error(), "Should not be called");
  EXPECT_EQ(block.get_number_of_frames(), 0U);
  EXPECT_EQ(block.get_number_of_potential_frames(), 1U);
}

TEST(PaddingFrames, ThatWouldBeNegativeAreAnInternalError) {
  // Exactly as long as a CRAM frame less one word, the option bits leave nothing to pad; one word more is too many.
  const TEST_GENERATOR fitting(pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .extra_words = 1}, {}, 19));
  EXPECT_EQ(padding_of(fitting), FRAMES{BYTES()});
  const TEST_GENERATOR gen(pad_device({.frame_type = NPCF_FRAME_DYN_OB_PAD, .extra_words = 1}, {}, 20));
  EXPECT_INTERNAL_ERROR(gen->do_block("DYN_OB_PAD"), "pad_bytes >= 0");
}

TEST(DummyFrames, AreNone) {
  for (const NPCF_FRAME_TYPE type : {NPCF_FRAME_BK_ESRAM_BBUS, NPCF_FRAME_SE_ESRAM_BBUS}) {
    SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
    pcfs.family().data_block(NPCF_BLOCK_ESRAM_BBUS, {type});
    const TEST_GENERATOR gen(pcfs);
    EXPECT_TRUE(gen->do_block("ESRAM_BBUS"));
    EXPECT_TRUE(gen->do_partial_block("ESRAM_BBUS", 0, 5));
    const auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ESRAM_BBUS);
    EXPECT_EQ(block.get_number_of_frames(), 0U);
    EXPECT_EQ(block.get_number_of_potential_frames(), 0U);
  }
}

}  // namespace
