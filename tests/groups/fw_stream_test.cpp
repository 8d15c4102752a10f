// The channels and waits of a thread of two blocks in the firmware flows: the first block is the firmware, the second
// what goes with it. Which blocks they are does not matter, so these are two sectors' IO_AHB registers.
#include <cstring>

#include "blocks/fbgen_dblock.h"
#include "fbgen_imblock_group.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

constexpr std::uint32_t FRAMES = 5;
constexpr std::uint32_t PIECE_BYTES = 0x800;

SAMPLE_PCF_SET fw_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().top_level_headers();
  pcfs.add_array(2, 1).sector_family().sector_headers().data_block(
      NPCF_BLOCK_IO_AHB, {.frame_type = NPCF_FRAME_OV_IO_AHB, .frame_words = 0x200});
  // Every group reads the CRAM grid of the sectors.
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_SIZE, 1, {4})
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_FRAME_SIZE, 1, {4});
  return pcfs;
}

class FwStream : public testing::Test {
 protected:
  FwStream() {
    for (std::uint32_t x = 0; x < 2; ++x) {
      block(x).set_data(FBGEN_BLOCK_DATA_IOAHB, m_data[x].data(), 8 * FRAMES * PIECE_BYTES, nullptr);
      EXPECT_TRUE(block(x).process(false)) << msg_last_error();
    }
  }

  FBGEN_DBLOCK& block(std::uint32_t x) const {
    return *m_gen.sector(x, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_IO_AHB);
  }

  std::vector<STREAM_RECORD> stream_of(std::uint32_t mode) {
    m_gen.set_switches({.skip_sector_headers = 1, .fw_frame_mode = mode, .compress = 1});
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type("IO_AHB", "");
    for (std::uint32_t x = 0; x < 2; ++x) {
      EXPECT_TRUE(group->add_dblock(&block(x), 0));
    }
    EXPECT_TRUE(group->collect_data(false)) << msg_last_error();
    BYTES compressed(group->get_thread_size(0));
    EXPECT_TRUE(group->get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), 0));
    return compared_fields(read_thread_stream(inflate_raw(compressed)), {.m_slot = true, .m_bytes = true});
  }

  // Frame f of block b on a channel and sector thread.
  STREAM_RECORD frame(std::uint32_t b, std::uint32_t f, std::uint32_t channel, std::uint32_t slot) const {
    BYTES bytes(block(b).get_frame_size(f));
    block(b).get_frame_data(f, bytes.data());
    return {.m_channel = channel,
            .m_slot = slot,
            .m_words = static_cast<std::uint32_t>(bytes.size() / 4),
            .m_bytes = bytes};
  }

  // The second block after the firmware: on channel 1 of the firmware's sector thread, after a brief wait unless the
  // blocks carry their own commands.
  std::vector<STREAM_RECORD> with_second_block(std::vector<STREAM_RECORD> firmware, bool brief_wait) const {
    if (brief_wait) {
      firmware.push_back(stream_wait(0, 0, 4));
    }
    for (std::uint32_t f = 0; f < FRAMES; ++f) {
      firmware.push_back(frame(1, f, 1, 0));
    }
    return firmware;
  }

  TEST_GENERATOR m_gen{fw_device()};
  const std::array<BYTES, 2> m_data{random_bytes(FRAMES * PIECE_BYTES, 1), random_bytes(FRAMES* PIECE_BYTES, 2)};
};

// Without a firmware flow each block has a sector thread of its own and channel 0.
TEST_F(FwStream, WithoutAFlowGiveEachBlockItsThread) {
  std::vector<STREAM_RECORD> expected;
  for (std::uint32_t b = 0; b < 2; ++b) {
    for (std::uint32_t f = 0; f < FRAMES; ++f) {
      expected.push_back(frame(b, f, 0, b));
    }
  }
  EXPECT_EQ(stream_of(FBGEN_OV_NO_FW), expected);
}

// The firmware starts on channel 3 and its second frame is a command on 2, each after a wait.
TEST_F(FwStream, OfTheFirmwarePairStartItWithACommand) {
  const std::vector<STREAM_RECORD> firmware{
      frame(0, 0, 3, 0), stream_wait(0, 1, 1024), frame(0, 1, 2, 0), stream_wait(0, 1, 1024),
      frame(0, 2, 0, 0), frame(0, 3, 0, 0),       frame(0, 4, 0, 0),
  };
  EXPECT_EQ(stream_of(FBGEN_OV_IO_FW), with_second_block(firmware, true));
}

// Fenra firmware: the first two and the last two frames are commands, and the firmware's end takes 1000 cycles.
TEST_F(FwStream, OfFenraFirmwareSendTheFirstAndLastTwoFramesAsCommands) {
  const std::vector<STREAM_RECORD> firmware{
      frame(0, 0, 2, 0), stream_wait(0, 1, 1024), frame(0, 1, 2, 0), stream_wait(0, 1, 1024),
      frame(0, 2, 0, 0), frame(0, 3, 2, 0),       frame(0, 4, 2, 0), stream_wait(0, 1, 1000),
  };
  EXPECT_EQ(stream_of(FBGEN_OV_FENRA_FW), with_second_block(firmware, true));
}

// With commands in the blocks, only the last firmware frame is one, and no wait is added.
TEST_F(FwStream, OfFenraFirmwareWithCommandsSendOnlyTheLastFrameAsOne) {
  std::vector<STREAM_RECORD> firmware;
  for (std::uint32_t f = 0; f < FRAMES; ++f) {
    firmware.push_back(frame(0, f, f + 1 == FRAMES ? 2 : 0, 0));
  }
  EXPECT_EQ(stream_of(FBGEN_OV_FENRA_CMD_FW), with_second_block(firmware, false));
}

// Paced firmware: odd frames before the last two are commands, and odd frames before the last pause.
TEST_F(FwStream, OfPacedFenraFirmwarePauseAfterEveryOtherFrame) {
  const std::vector<STREAM_RECORD> firmware{
      frame(0, 0, 0, 0), frame(0, 1, 2, 0),    stream_wait(0, 0, 4), frame(0, 2, 0, 0),
      frame(0, 3, 0, 0), stream_wait(0, 0, 4), frame(0, 4, 0, 0),
  };
  for (const std::uint32_t mode : {FBGEN_OV_FENRA_PACED_FW, FBGEN_OV_FENRA_PACED_ALT_FW}) {
    EXPECT_EQ(stream_of(mode), with_second_block(firmware, false)) << mode;
  }
}

// The CSSM flow waits after every frame of every block.
TEST_F(FwStream, OfSsmFirmwareWaitAfterEveryFrame) {
  std::vector<STREAM_RECORD> expected;
  for (std::uint32_t b = 0; b < 2; ++b) {
    for (std::uint32_t f = 0; f < FRAMES; ++f) {
      expected.push_back(frame(b, f, b, 0));
      expected.push_back(stream_wait(0, 1, 1024));
      expected.push_back(stream_wait(0, 0, 15360));
    }
  }
  EXPECT_EQ(stream_of(FBGEN_OV_CSSM_FW), expected);
}

}  // namespace
