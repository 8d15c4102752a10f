// The parameter blocks of the sector managers' firmware.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;

// CNOC columns 30 to 33 in the first row; in the second no sector, then 1, 34 and 2.
const std::vector<std::uint32_t> CNOC_ADDRESSES{30,   0,    0, 0, 31, 0, 0, 1000, 32, 0, 0, 15000, 33, 0, 0, 7519,
                                                0x3F, 0x3F, 0, 0, 1,  1, 0, 0,    34, 1, 0, 0,     2,  1, 0, 7519};

SAMPLE_PCF_SET lsm_device(NPCF_DEVICE_TYPE device = NPCF_DEVICE_OV7, std::uint32_t half = 0) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, device);
  pcfs.family().sector_headers().data_block(NPCF_BLOCK_FW_PARAMS,
                                            {.frame_type = NPCF_FRAME_OV_FW_PARAMS, .header_words = half});
  pcfs.add_array(4, 2)
      .sector_family()
      .data_block(NPCF_BLOCK_CRAM, {NPCF_FRAME_BK_ESRAM_BBUS})
      .data_block(NPCF_BLOCK_ERAM, {NPCF_FRAME_BK_ESRAM_BBUS})
      .data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS})
      .data_block(NPCF_BLOCK_REGSCAN, {NPCF_FRAME_BK_ESRAM_BBUS});
  std::vector<std::uint32_t> chains;
  for (std::uint32_t i = 0; i < 8; ++i) {
    chains.insert(chains.end(), {404, 7 + i, 9 + i});
  }
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 4, CNOC_ADDRESSES)
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, 3, chains);
  // Clock segments of 40, 64 and 300 bits of kinds 1, 2 and 3, whose sum is chain 0's length, then one more.
  pcfs.sector_device()
      .parameter(NPCF_BLOCK_REGSCAN, NPCF_PARAMETER_RET_PATH_SEL, {5})
      .parameter(NPCF_BLOCK_REGSCAN, NPCF_PARAMETER_CNTR_SEL, {6, 7})
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_DRAS, {64, 96})
      .argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_IP_INFO, 1, {0, 2, 0, 1})
      .argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_IP_SIZES, 3, {10, 20, 30})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_DRAS_ERAM, {80, 40})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, {40})
      .parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_CLK_NTW_VARIANTS, {409})
      .argument(NPCF_BLOCK_BBUS, NPCF_ARGUMENT_CLK_NTW_SEGMENTS, 3, {40, 0, 1, 64, 0, 2, 300, 0, 3, 5, 0, 0});
  return pcfs;
}

// The block of sector i with the timer deltas of its delay, which the test works out for delays of 0, 1000, 7519 and
// 15000 ps: the last is the longest, 1.995 and 3.0 clocks, so the margins are 2 + 3 and 3 + 3.
BYTES lsm_block(std::uint32_t i, std::uint32_t delay, bool regscan = true) {
  const std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> deltas{
      {0, {5, 6}}, {1000, {5, 6}}, {7519, {4, 4}}, {15000, {3, 3}}};
  const auto [low, high] = deltas.at(delay);
  BYTES common = little_endian_words({low | high << 8 | 1 << 16 | i << 24, 2 | 3 << 16, 2 | 1 << 16,
                                      (7 + i) | (9 + i) << 16, 404 | 2 << 16, 0 | 40 << 16}) +
                 BYTES(36) + BYTES{0xE9, 0xCC, 0xA2, 0x40, 40} + BYTES(27);
  return regscan ? little_endian_words({5, 6, 7}) + common : common;
}

// The LSM frames of a device with four_cnoc_mode set to `mode`.
FRAMES lsm_frames(std::uint32_t mode) {
  const TEST_GENERATOR gen(lsm_device(), {.fw_frame_mode = 0, .four_cnoc_mode = mode});
  FBGEN_DBLOCK& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_FW_PARAMS);
  EXPECT_TRUE(block.process(false)) << msg_last_error();
  return frames_of(block);
}

// The blocks of the sectors in `order`, each by its index and CNOC delay.
FRAMES lsm_blocks(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& order) {
  FRAMES blocks;
  for (const auto& [sector, delay] : order) {
    blocks.push_back(BYTES(12) + lsm_block(sector, delay));
  }
  return blocks;
}

TEST(SectorManagerParameters, OfTheLocalManagersTakeTheLowerColumnsFirst) {
  // Columns up to 31 in row order, then the rest row by row and from the highest column down. Sector 4 has none.
  EXPECT_THAT(lsm_frames(0),
              ElementsAreArray(lsm_blocks({{0, 0}, {1, 1000}, {5, 0}, {7, 7519}, {3, 7519}, {2, 15000}, {6, 0}})));
}

// Only mode 0 sets the upper columns apart; any other mode keeps the array's order. Mode 2 and above are not the
// four-CNOC layout, so the blocks keep their MLAB offsets.
TEST(SectorManagerParameters, OfANonZeroLayoutModeOtherThanOneKeepTheArrayOrder) {
  for (const std::uint32_t mode : {2U, 3U}) {
    EXPECT_THAT(lsm_frames(mode),
                ElementsAreArray(lsm_blocks({{0, 0}, {1, 1000}, {2, 15000}, {3, 7519}, {5, 0}, {6, 0}, {7, 7519}})))
        << "four_cnoc_mode " << mode;
  }
}

// Each sector's block is described field by field, under the sector's CNOC address.
TEST(SectorManagerParameters, DescribeEachSectorsBlockInTheDebugText) {
  const DEBUG_CAPTURE debug(MSG_D_MED);
  const TEST_GENERATOR gen(lsm_device(), {.fw_frame_mode = 0});
  FBGEN_DBLOCK& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_FW_PARAMS);
  ASSERT_TRUE(block.process(false)) << msg_last_error();
  EXPECT_THAT(debug.text(), testing::HasSubstr("x: 30, y: 0\n"
                                               "ret_path_sel: 5\ncntr_sel0: 6\ncntr_sel1: 7\n"
                                               "global_tmr_delta: 1541\nsector_type: 1\nsector index: 0\n"
                                               "dr0_width_words: 2\ndr1_width_words: 3\n"
                                               "dr0_eram_columns: 2\ndr1_eram_columns: 1\n"
                                               "cram_pwrup_bb_len: 7\nbias_gen_bb_len: 9\nclk_network_bb_len: 404\n"
                                               "mlab_byte_offsets_len: 2\nmlab_byte_offsets: 0 40\n"
                                               "clk_network_masks: 233 204 162 64 40\n"));
  EXPECT_THAT(debug.text(), testing::HasSubstr("x: 2, y: 1\n"));
}

TEST(SectorManagerParameters, OfHalfTheColumnsOrASmallDevice) {
  const TEST_GENERATOR lower(lsm_device(NPCF_DEVICE_OV7, 1), {.skip_sector_headers = 1, .fw_frame_mode = 0});
  FBGEN_DBLOCK& lower_block = *lower->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_FW_PARAMS);
  ASSERT_TRUE(lower_block.process(false)) << msg_last_error();
  EXPECT_THAT(frames_of(lower_block),
              ElementsAreArray({lsm_block(0, 0), lsm_block(1, 1000), lsm_block(5, 0), lsm_block(7, 7519)}));

  const TEST_GENERATOR small(lsm_device(NPCF_DEVICE_OV5, 2), {.skip_sector_headers = 1, .fw_frame_mode = 0});
  FBGEN_DBLOCK& small_block = *small->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_FW_PARAMS);
  ASSERT_TRUE(small_block.process(false)) << msg_last_error();
  EXPECT_THAT(frames_of(small_block),
              ElementsAreArray({lsm_block(3, 7519, false), lsm_block(2, 15000, false), lsm_block(6, 0, false)}));
}

TEST(SectorManagerParameters, OfTheIoAndUibManagersAreZerosForEachPosition) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers().data_block(NPCF_BLOCK_FW_PARAMS, {.frame_type = NPCF_FRAME_OV_FW_PARAMS});
  pcfs.add_array(3, 2, NPCF_BLOCK_IO_ARRAY).add_array(2, 1, NPCF_BLOCK_UIB_ARRAY);
  TEST_GENERATOR gen(pcfs, {.skip_sector_headers = 1, .fw_frame_mode = 2});
  FBGEN_DBLOCK& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_FW_PARAMS);
  ASSERT_TRUE(block.process(false)) << msg_last_error();
  FRAMES io(6, BYTES(16));
  io[0][0] = 1;
  EXPECT_EQ(frames_of(block), io);

  gen.set_switches({.fw_frame_mode = 5});
  ASSERT_TRUE(block.process(false)) << msg_last_error();
  EXPECT_EQ(frames_of(block), FRAMES(2, BYTES(12 + 4)));

  for (const std::uint32_t mode : {15, 1, 14}) {
    gen.set_switches({.fw_frame_mode = mode});
    ASSERT_TRUE(block.process(false));
    EXPECT_EQ(block.get_number_of_frames(), 0U) << mode;
  }
  gen.set_switches({.fw_frame_mode = 16});
  EXPECT_FALSE(gen->do_block("FW_PARAMS"));
  EXPECT_EQ(msg_last_error(), "fw_type >= 0 && fw_type < FBGEN_OV_FW_TYPE_MAX");
}

}  // namespace
