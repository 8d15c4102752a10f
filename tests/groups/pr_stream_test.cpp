// The stream of a thread in a partial reconfiguration: the command in front of each range, for CRAM the zeros that push
// the last frame of the range before out of the data registers and the turns that the blocks take, for ERAM the
// templates that name a frame's column.

#include "fbgen_imblock_group.h"
#include "partial_stream.h"
#include "pcf/sample_core_pcf.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

constexpr std::uint32_t DATA = 0;
constexpr std::uint32_t CRAM = 1;
constexpr std::uint32_t ERAM = 2;

class PrStream : public testing::Test {
 protected:
  explicit PrStream(FBGEN_LAYOUT layout, std::uint32_t pr_mode = FBGEN_OV_PR_SPARSE)
      : m_gen(sample_core_pcfs(layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_FAMILY_BRISMARK : NPCF_FAMILY_ORVIK,
                               layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_DEVICE_BK6 : NPCF_DEVICE_OV7, 2, 1, m_cram,
                               m_eram),
              {.skip_sector_headers = 1,
               .compress = 1,
               .pr_mode = pr_mode,
               .four_cnoc_mode = fbgen_four_cnoc_mode(layout),
               .cram_dr_mode = 0}) {
    for (std::uint32_t x = 0; x < 2; ++x) {
      FBGEN_GEN& sector = m_gen.sector(x, 0);
      sector.get_block("CRAM", false)->set_data(FBGEN_BLOCK_DATA_CRAM, m_image.data(), m_cram.image_bits(), nullptr);
      sector.get_block("ERAM", false)
          ->set_data(FBGEN_BLOCK_DATA_ERAM, m_eram_image.data(), m_eram.image_bits(), nullptr);
    }
    EXPECT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  }

  // Sectors (0, 0) and (1, 0) on thread 0, each with its ranges of frames and an opcode.
  std::vector<STREAM_RECORD> stream_of(const std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>& ranges,
                                       bool interleaved, const char* type = "CRAM") {
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type(type, "");
    group->enable_interleaving(interleaved);
    for (std::uint32_t b = 0; b < ranges.size(); ++b) {
      EXPECT_TRUE(group->add_mblock(m_gen->get_meta_block("SECTOR_ARRAY", b, 0), 0));
      for (const auto& [first, last] : ranges[b]) {
        EXPECT_TRUE(group->set_sector_frame_range(first, last, 0, b, opcode(b), type, false)) << msg_last_error();
      }
    }
    EXPECT_TRUE(group->collect_data(false)) << msg_last_error();
    BYTES compressed(group->get_thread_size(0));
    EXPECT_TRUE(group->get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), 0));
    return compared_fields(read_thread_stream(inflate_raw(compressed)),
                           {.m_slot = true, .m_ch_ext = true, .m_bytes = true});
  }

  static std::uint32_t opcode(std::uint32_t block) { return 5 + block; }

  // The row of a frame, counted from 1, its column, and a count of frames.
  std::uint32_t window(std::uint32_t first, std::uint32_t count) const {
    return (first / m_cram.frames_per_row + 1) | (first % m_cram.frames_per_row) << 8 | count << 16;
  }

  static STREAM_RECORD command(std::uint32_t slot, std::uint32_t window, std::uint32_t operation) {
    return {.m_type = DATA,
            .m_channel = 2,
            .m_slot = slot,
            .m_words = 3,
            .m_bytes = little_endian_words({CRAM_PR_WRITE, window, operation})};
  }

  // DR1 of zeros, in whole words of 64 bits.
  STREAM_RECORD flush(std::uint32_t slot) const {
    const std::uint32_t bytes = (m_cram.dras()[1] + 7) / 8;
    return {.m_type = DATA,
            .m_channel = 1,
            .m_slot = slot,
            .m_words = (bytes + 3) / 4,
            .m_bytes = BYTES((bytes + 3) / 4 * 4)};
  }

  STREAM_RECORD frame(std::uint32_t sector, std::uint32_t slot, std::uint32_t f, const char* type = "CRAM",
                      std::uint32_t channel = 0) const {
    const FBGEN_IBLOCK& block = *m_gen.sector(sector, 0).get_block(type, false);
    const std::uint32_t size = block.get_frame_size(f);
    BYTES bytes((size + 3) / 4 * 4);
    block.get_frame_data(f, bytes.data());
    return {.m_type = std::string_view(type) == "CRAM" ? CRAM : DATA,
            .m_channel = channel,
            .m_slot = slot,
            .m_words = (size + 3) / 4,
            .m_bytes = bytes};
  }

  const SAMPLE_CRAM_GEOMETRY m_cram;
  const SAMPLE_ERAM_GEOMETRY m_eram{.block_rows = 6};  // 12 frames in 6 rows
  const BYTES m_image = random_bytes(m_cram.image_bits() / 8, 5, 0.1);
  const BYTES m_eram_image = random_bytes(m_eram.image_bits() / 8, 6, 0.1);
  TEST_GENERATOR m_gen;
};

class PlainPrStream : public PrStream {
 protected:
  PlainPrStream() : PrStream(FBGEN_LAYOUT::PLAIN) {}
};

// A four_cnoc_mode of 2 keeps the plain device and its ranges sent whole, but the blocks do not take turns.
class FourCnocAddressingPrStream : public PrStream {
 protected:
  FourCnocAddressingPrStream() : PrStream(FBGEN_LAYOUT::FOUR_CNOC_ADDRESSING) {}
};

class FourCnocPrStream : public PrStream {
 protected:
  explicit FourCnocPrStream(std::uint32_t pr_mode = FBGEN_OV_PR_SPARSE) : PrStream(FBGEN_LAYOUT::FOUR_CNOC, pr_mode) {}

  // An ERAM frame of sector 0 on sector thread 0. The four-CNOC layout names its column in the header's channel
  // extension, counted so that the columns of the data register end below 5: here 5 - 80 / 40 = 3 is column 0.
  STREAM_RECORD eram_frame(std::uint32_t f, bool ends_row) const {
    STREAM_RECORD r = frame(0, 0, f, "ERAM", ends_row ? 1 : 0);
    r.m_type = ERAM;
    r.m_ch_ext = 3 + f % 2;
    return r;
  }
};

class FourCnocFullStream : public FourCnocPrStream {
 protected:
  FourCnocFullStream() : FourCnocPrStream(FBGEN_OV_PR_NONE) {}
};

TEST_F(PlainPrStream, GivesEachRangeItsCommandWhileTheOtherBlocksPause) {
  constexpr std::uint32_t NOP = 0x500;
  // Turns 0 to 4 of each block, by turns. Block 1 pauses in turns 0 and 3, where block 0 sends a command, and its
  // range [8, 8] grows to [7, 8]. Only a command after the first needs the flush.
  const std::vector<STREAM_RECORD> expected{
      command(0, window(4, 2), opcode(0)),
      stream_wait(0, 0, NOP),
      frame(0, 0, 4),
      command(1, window(7, 2), opcode(1)),
      stream_wait(0, 1, NOP),
      frame(0, 0, 5),
      frame(1, 1, 7),
      flush(0),
      stream_wait(0, 0, NOP),
      command(0, window(10, 1), opcode(0)),
      stream_wait(0, 0, NOP),
      frame(0, 0, 10),
      frame(1, 1, 8),
  };
  EXPECT_EQ(stream_of({{{4, 5}, {10, 10}}, {{8, 8}}}, true), expected);
}

// Block 0 takes 9 turns: a command and 8 frames. Block 1 pauses once for it and has 5 of its own, so its ranges grow
// by 3 frames: [1, 1] down to frame 0; [4, 5] down to frame 3, where one frame still parts it from [0, 1]; and the
// third frame behind the last, to [3, 6].
TEST_F(PlainPrStream, PadsTheRangesOfAShorterBlockKeepingAFrameBetweenThem) {
  std::vector<STREAM_RECORD> second_block;
  for (const STREAM_RECORD& record : stream_of({{{8, 15}}, {{1, 1}, {4, 5}}}, true)) {
    if (record.m_type != STREAM_WAIT && record.m_slot == 1) {
      second_block.push_back(record);
    }
  }
  const std::vector<STREAM_RECORD> expected{
      command(1, window(0, 2), opcode(1)),
      frame(1, 1, 0),
      frame(1, 1, 1),
      flush(1),
      command(1, window(3, 4), opcode(1)),
      frame(1, 1, 3),
      frame(1, 1, 4),
      frame(1, 1, 5),
      frame(1, 1, 6),
  };
  EXPECT_EQ(second_block, expected);
}

TEST_F(FourCnocAddressingPrStream, GivesEachRangeItsCommandWithoutPauses) {
  constexpr std::uint32_t NOP = 0x500;
  // Three turns of each block: block 1 has no skip slot for block 0's command, so its range [8, 8] grows by one frame
  // only, to [7, 8], and both blocks send their commands in turn 0.
  const std::vector<STREAM_RECORD> expected{
      command(0, window(4, 2), opcode(0)),
      stream_wait(0, 0, NOP),
      command(1, window(7, 2), opcode(1)),
      stream_wait(0, 1, NOP),
      frame(0, 0, 4),
      frame(1, 1, 7),
      frame(0, 0, 5),
      frame(1, 1, 8),
  };
  EXPECT_EQ(stream_of({{{4, 5}}, {{8, 8}}}, true), expected);
}

// ERAM has two frames a row. A range that starts in the row of the last frame before it, or in the next, comes under
// the same command. In the plain layout a frame's template names its column, and whether it ends what is sent of its
// row.
TEST_F(PlainPrStream, ChainsEramRangesOfNeighbouringRowsUnderOneCommand) {
  constexpr std::uint32_t COMMAND_CHANNEL = 3;
  constexpr std::uint32_t COMMAND_THREAD = 1;
  constexpr std::uint32_t PLAIN_WAIT = 1;
  constexpr std::uint32_t CYCLES = 0x100;
  // The template of a frame is its column, plus 3 when it ends its row; four templates a sector thread.
  // The template of a frame is its column, plus 3 when it ends its row; four templates a sector thread.
  const auto eram_frame = [&](std::uint32_t f, std::uint32_t code) { return frame(0, code / 4, f, "ERAM", code % 4); };
  const std::vector<STREAM_RECORD> expected{
      // Rows 1 to 3: [3, 4] and [5, 6].
      {.m_type = DATA,
       .m_channel = COMMAND_CHANNEL,
       .m_slot = COMMAND_THREAD,
       .m_words = 3,
       .m_bytes = little_endian_words({ERAM_PR_WRITE, 3 << 16 | 2, 0})},
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      eram_frame(3, 1 + 3),  // column 1, the last of row 1
      eram_frame(4, 0),      // column 0, and row 2 goes on
      eram_frame(5, 1 + 3),
      eram_frame(6, 0 + 3),  // column 0, but the last of row 3 that is sent
      // Row 5 alone, after a wait.
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      {.m_type = DATA,
       .m_channel = COMMAND_CHANNEL,
       .m_slot = COMMAND_THREAD,
       .m_words = 3,
       .m_bytes = little_endian_words({ERAM_PR_WRITE, 1 << 16 | 6, 0})},
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      eram_frame(10, 0),
      eram_frame(11, 1 + 3),
  };
  EXPECT_EQ(stream_of({{{3, 4}, {5, 6}, {10, 11}}}, false, "ERAM"), expected);
}

// Without partial reconfiguration every frame is sent, and the last column of each row closes it.
TEST_F(FourCnocFullStream, NamesTheColumnOfEachEramFrame) {
  std::vector<STREAM_RECORD> expected;
  for (std::uint32_t f = 0; f < 12; ++f) {
    expected.push_back(eram_frame(f, f % 2 == 1));
  }
  EXPECT_EQ(stream_of({{}}, false, "ERAM"), expected);
}

// In the four-CNOC layout the ERAM command goes to the block's own sector thread, and a frame closes its row when it is
// the last of the row that is sent.
TEST_F(FourCnocPrStream, SendsTheEramCommandOnTheBlocksOwnThread) {
  constexpr std::uint32_t COMMAND_CHANNEL = 3;
  constexpr std::uint32_t PLAIN_WAIT = 1;
  constexpr std::uint32_t CYCLES = 0x100;
  const std::vector<STREAM_RECORD> expected{
      {.m_type = DATA,
       .m_channel = COMMAND_CHANNEL,
       .m_slot = 0,
       .m_words = 3,
       .m_bytes = little_endian_words({ERAM_PR_WRITE, 3 << 16 | 2, 0})},
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      eram_frame(3, true),
      eram_frame(4, false),
      eram_frame(5, true),
      eram_frame(6, true),
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      {.m_type = DATA,
       .m_channel = COMMAND_CHANNEL,
       .m_slot = 0,
       .m_words = 3,
       .m_bytes = little_endian_words({ERAM_PR_WRITE, 1 << 16 | 6, 0})},
      stream_wait(PLAIN_WAIT, 0, CYCLES),
      eram_frame(10, false),
      eram_frame(11, true),
  };
  EXPECT_EQ(stream_of({{{3, 4}, {5, 6}, {10, 11}}}, false, "ERAM"), expected);
}

// In the four-CNOC layout one command serves equal ranges in consecutive rows, and a block with fewer turns waits.
TEST_F(FourCnocPrStream, GivesARectangleOfRangesOneCommandAndPadsTheShorterBlock) {
  constexpr std::uint32_t NOP = 500;
  constexpr std::uint32_t DUMMY = 181;  // the default of devices without their own PR delays
  const std::uint32_t rows = 3;
  std::vector<STREAM_RECORD> expected{command(0, window(11, 2 * rows), opcode(0) | rows << 8 | 2 << 16 | PR_RECTANGLE),
                                      stream_wait(0, 0, NOP)};
  for (const std::uint32_t f : {11, 12, 19, 20, 27, 28}) {
    expected.push_back(frame(0, 0, f));
  }
  // The second sector is on the second bus, whose first sector thread is 2.
  expected.push_back(command(2, window(13, 1), opcode(1) | 1 << 8 | 1 << 16 | PR_RECTANGLE));
  expected.push_back(stream_wait(0, 2, NOP));
  expected.push_back(frame(1, 2, 13));
  for (int i = 0; i < 5; ++i) {
    expected.push_back(stream_wait(0, 2, DUMMY));
  }
  EXPECT_EQ(stream_of({{{11, 12}, {19, 20}, {27, 28}}, {{13, 13}}}, false), expected);
}

}  // namespace
