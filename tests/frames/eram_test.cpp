#include "frames/flat/fbgen_eram_frame_mgr.h"
#include "frames_fixture.h"

namespace {

constexpr std::uint32_t ROWS = 4;
constexpr std::uint32_t COLS = 80;
constexpr std::uint32_t CONFIG_DONE_WORD = 0xC0DE;

// Four rows of two memory blocks; the last is spare, and the others are sent in the order 2, 0, 1.
SAMPLE_PCF_SET eram_device(std::uint32_t width = 32) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1, width);
  pcfs.family().data_block(NPCF_BLOCK_ERAM, {.frame_type = NPCF_FRAME_ERAM, .header_words = 2},
                           {{.type = NPCF_INSTRUCTION_CONFIG_DONE, .word = CONFIG_DONE_WORD, .core_words = 1}});
  pcfs.device()
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_ROW_COUNT, {ROWS})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COL_COUNT, {COLS})
      .argument(NPCF_BLOCK_ERAM, NPCF_ARGUMENT_ERAM_SPARE_ROWS, 2, {3, 3})
      .row_argument(NPCF_BLOCK_ERAM, NPCF_ARGUMENT_ERAM_BS_FRAME_TO_SOF_FRAME_MAP, {2, 0, 1})
      .row_argument(NPCF_BLOCK_ERAM, NPCF_ARGUMENT_ERAM_SOF_FRAME_TO_BS_FRAME_MAP, {1, 2, 0, 9});
  return pcfs;
}

constexpr std::uint32_t SOF_ROW[] = {2, 0, 1};

struct ERAM_FIXTURE {
  explicit ERAM_FIXTURE(const FBGEN_MGR_PARAM& switches = {}, std::uint32_t width = 32)
      : gen(eram_device(width), switches), block(*gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM)) {}

  void give_image(std::uint64_t bits = std::uint64_t{ROWS} * COLS) {
    block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), static_cast<std::uint32_t>(bits), nullptr);
  }

  // A frame as the rule has it: the header, the row bit by bit in three words, and the trailer.
  BYTES expected_frame(std::uint32_t frame, std::uint32_t instruction, std::uint16_t filler = 0) const {
    const BYTES header = little_endian_words({instruction, 3});
    BYTES core(12);
    for (std::uint32_t col = 0; col < COLS; ++col) {
      cvtl_set_bit(core.data(), col, cvtl_get_bit(image.data(), SOF_ROW[frame] * COLS + col));
    }
    BYTES bytes = header;
    bytes.insert(bytes.end(), core.begin(), core.end());
    const BYTES trailer = trailer_of(filler, {header, core});
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
  }

  TEST_GENERATOR gen;
  FBGEN_DBLOCK& block;
  BYTES image = random_bits(ROWS * COLS, 0.5, 10);
};

const FBGEN_MGR_PARAM NO_WRITE_LAST{.write_last_enable = 0};

TEST(EramFrames, CarryEachSentRowBehindItsInstructionAndLength) {
  ERAM_FIXTURE f(NO_WRITE_LAST);
  f.give_image();
  ASSERT_TRUE(f.block.set_random_filler(0xBEEF));
  ASSERT_TRUE(f.gen->do_block("ERAM"));
  EXPECT_EQ(f.block.get_number_of_potential_frames(), 3U);
  EXPECT_EQ(frames_of(f.block), (FRAMES{f.expected_frame(0, 0x2C907, 0xBEEF), f.expected_frame(1, 0x368C1, 0xBEEF),
                                        f.expected_frame(2, 0x3F783, 0xBEEF)}));
  // Bits past the row stay zero.
  EXPECT_EQ(segment_of(f.block.frames()[0], FBGEN_FRAME_SEGMENT_CORE)[10], 0);

  f.block.reset_process();
  ASSERT_TRUE(f.gen->do_block("ERAM"));
  EXPECT_EQ(f.block.get_number_of_frames(), 3U);
}

TEST(EramFrames, EndTheRunWithTheClosingFramesWhenWriteLastIsOn) {
  ERAM_FIXTURE f;
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("ERAM", 0, 1));
  ASSERT_EQ(f.block.get_number_of_frames(), 2U);
  EXPECT_EQ(frames_of(f.block)[0], f.expected_frame(0, 0x2C907));

  BYTES closed = f.expected_frame(1, 0x368C1);
  const BYTES write_last = little_endian_words({0x18A8B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const BYTES done_header = little_endian_words({CONFIG_DONE_WORD});
  const BYTES done_core(4, 0xFF);
  closed.insert(closed.end(), write_last.begin(), write_last.end());
  closed.insert(closed.end(), done_header.begin(), done_header.end());
  closed.insert(closed.end(), done_core.begin(), done_core.end());
  const BYTES done_trailer = trailer_of(0, {done_header, done_core});
  closed.insert(closed.end(), done_trailer.begin(), done_trailer.end());
  EXPECT_EQ(frames_of(f.block)[1], closed);
}

struct RANGE_CASE {
  std::uint32_t user_count;
  std::uint32_t start;
  std::uint32_t end;
  std::vector<std::uint32_t> instructions;  // of the frames made, from the start
  std::uint32_t first;
};

TEST(EramFrames, FollowTheFrameCountAndTheOverridesButMarkTheLastOfTheCount) {
  const RANGE_CASE cases[] = {
      {0, FBGEN_INVALID_DWORD, FBGEN_INVALID_DWORD, {0x2C907, 0x368C1, 0x3F783}, 0},
      {2, FBGEN_INVALID_DWORD, FBGEN_INVALID_DWORD, {0x2C907, 0x3F783}, 0},
      {5, FBGEN_INVALID_DWORD, FBGEN_INVALID_DWORD, {0x2C907, 0x368C1, 0x3F783}, 0},
      {0, 1, 1, {0x368C1}, 1},
      {0, 2, FBGEN_INVALID_DWORD, {0x2C907, 0x368C1, 0x3F783}, 0},  // a start on the last frame is ignored
      {0, 1, 0, {0x368C1, 0x3F783}, 1},                             // so is an end before the start
  };
  for (const RANGE_CASE& c : cases) {
    FBGEN_MGR_PARAM switches = NO_WRITE_LAST;
    switches.block_start_frame[NPCF_BLOCK_ERAM] = c.start;
    switches.block_end_frame[NPCF_BLOCK_ERAM] = c.end;
    ERAM_FIXTURE f(switches);
    f.give_image();
    ASSERT_TRUE(f.gen->adjust_num_frames("ERAM", 0));
    ASSERT_TRUE(f.gen->do_partial_block("ERAM", 0, 0));  // makes the manager, which takes the count
    ASSERT_TRUE(f.gen->adjust_num_frames("ERAM", c.user_count));
    ASSERT_TRUE(f.gen->do_block("ERAM"));
    std::vector<BYTES> expected;
    for (std::size_t i = 0; i < c.instructions.size(); ++i) {
      expected.push_back(f.expected_frame(c.first + static_cast<std::uint32_t>(i), c.instructions[i]));
    }
    EXPECT_EQ(frames_of(f.block), expected) << c.user_count << ' ' << c.start << ' ' << c.end;
  }
}

TEST(EramFrames, OfAWholeRunNeedAnImageOfTheRightSize) {
  ERAM_FIXTURE f(NO_WRITE_LAST);
  EXPECT_FALSE(f.gen->do_block("ERAM"));
  EXPECT_THAT(msg_last_error(), testing::HasSubstr("Mismatch in user data size"));
  f.give_image(COLS);
  EXPECT_FALSE(f.gen->do_block("ERAM"));
  EXPECT_FALSE(f.gen->do_partial_block("ERAM", 0, 0));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size:user_eram_size 80 != 320: eram_pcf_size");
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
}

TEST(EramFrames, OfAPartialRunNeedARangeOfFramesButNoImage) {
  ERAM_FIXTURE f(NO_WRITE_LAST);
  EXPECT_TRUE(f.gen->do_partial_block("ERAM", 0, 2));
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
  f.give_image();
  EXPECT_FALSE(f.gen->do_partial_block("ERAM", 1, 3));
  EXPECT_EQ(msg_last_error(), "End frame 3 is past the last ERAM frame 2");
  EXPECT_TRUE(f.gen->do_partial_block("ERAM", 2, 1));
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
  // Partial runs append.
  EXPECT_TRUE(f.gen->do_partial_block("ERAM", 2, 2));
  EXPECT_TRUE(f.gen->do_partial_block("ERAM", 0, 0));
  EXPECT_EQ(frames_of(f.block), (FRAMES{f.expected_frame(2, 0x3F783), f.expected_frame(0, 0x2C907)}));
}

TEST(EramFrames, AtAWidthOf8HaveAOneByteTrailer) {
  ERAM_FIXTURE f(NO_WRITE_LAST, 8);
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("ERAM", 1, 1));
  const FBGEN_FRAME& frame = f.block.frames()[0];
  // The length byte goes in first; the instruction word 0x368C1, cut at the header's end, then covers it.
  EXPECT_EQ(segment_of(frame, FBGEN_FRAME_SEGMENT_HEADER), (BYTES{0xC1, 0x68}));
  EXPECT_EQ(segment_of(frame, FBGEN_FRAME_SEGMENT_CORE).size(), 10U);
  EXPECT_EQ(segment_of(frame, FBGEN_FRAME_SEGMENT_TRAILER), BYTES{0});
}

TEST(EramFrames, FromAFrameMapThatDoesNotMapBackAreAnInternalError) {
  SAMPLE_PCF_SET pcfs = eram_device();
  pcfs.device().row_argument(NPCF_BLOCK_ERAM, NPCF_ARGUMENT_ERAM_SOF_FRAME_TO_BS_FRAME_MAP, {1, 1, 0, 9});
  TEST_GENERATOR gen(pcfs, NO_WRITE_LAST);
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
  const BYTES image(ROWS * COLS / 8);
  block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), ROWS * COLS, nullptr);
  EXPECT_INTERNAL_ERROR(gen->do_block("ERAM"), "sof_index < m_rows && m_sof_frame_to_bs_frame_map[sof_index] == index");
}

}  // namespace
