// The downloads of firmware files: the Fenra and plain flows, and the transceiver PHY's.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

SAMPLE_PCF_SET firmware_device(std::uint32_t fenra_entry = 0) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family()
      .data_block(NPCF_BLOCK_CNT_FW, {.frame_type = NPCF_FRAME_OV_FW_FILE, .variant = fenra_entry})
      .data_block(NPCF_BLOCK_XCVR, {.frame_type = NPCF_FRAME_OV_FW_XCVR_PHY})
      .data_block(NPCF_BLOCK_DUMMY1, {.frame_type = NPCF_FRAME_OV_EXT_FILE});
  return pcfs;
}

class Firmware : public testing::Test {
 protected:
  void load(std::uint32_t fenra_entry, const FBGEN_MGR_PARAM& switches) {
    m_gen = std::make_unique<TEST_GENERATOR>(firmware_device(fenra_entry), switches);
  }
  FBGEN_DBLOCK& block(NPCF_BLOCK_TYPE type = NPCF_BLOCK_CNT_FW) const {
    return *(*m_gen)->find_block_as<FBGEN_DBLOCK>(type);
  }
  // Names a new file of that text for the block.
  void add_file(const std::string& name, const std::string& text, NPCF_BLOCK_TYPE type = NPCF_BLOCK_CNT_FW) const {
    block(type).set_data_from_file(FBGEN_BLOCK_DATA_MCU, m_folder.write(name, text));
  }
  FRAMES run(NPCF_BLOCK_TYPE type = NPCF_BLOCK_CNT_FW) const {
    EXPECT_TRUE(block(type).process(false)) << msg_last_error();
    return frames_of(block(type));
  }

  TEMP_FOLDER m_folder;
  std::unique_ptr<TEST_GENERATOR> m_gen;
};

TEST_F(Firmware, WithoutAFenraTypeIsPreparedSentInChunksUpToItsImageAndStarted) {
  load(0, {.fw_size_list = {5000}});
  const BYTES image = random_bytes(3000);
  add_file("fw.hex", khex_file({{0, image}}));
  const FRAMES expected{
      little_endian_words({7, 0}),
      BYTES(12),
      little_endian_words({0x4000148, 3, 0}),
      little_endian_words({0}) + slice(image, 0, 2052),
      little_endian_words({2052}) + slice(image, 2052, 2052),  // 948 bytes of the image
      little_endian_words({4104}) + BYTES(896),
      little_endian_words({0x40000E8, 0, 2}),
  };
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(), ElementsAreArray(expected));
  }
  EXPECT_EQ(block().get_number_of_potential_frames(), 7U);

  // A partial run sends the same again.
  ASSERT_TRUE((*m_gen)->do_partial_block("CNT_FW", 0, 0));
  FRAMES twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(frames_of(block()), twice);
}

TEST_F(Firmware, OnFourBusesEnablesThemFirst) {
  load(0, {.fw_size_list = {4}, .four_cnoc_mode = 1});
  add_file("fw.hex", khex_file({{0, {1, 2, 3, 4}}}));
  const FRAMES frames = run();
  ASSERT_EQ(frames.size(), 6U);
  EXPECT_EQ(frames[2], little_endian_words({0x4000168, 1, 0}));
  EXPECT_EQ(frames[3], little_endian_words({0x4000148, 7, 0}));
}

TEST_F(Firmware, OfFenraTypeOneHasCommandHeadersOnItsRegisterWrites) {
  load(1, {.fw_size_list = {6}});
  const BYTES image = random_bytes(6);
  add_file("fw.hex", khex_file({{0, image}}));
  const FRAMES expected{
      little_endian_words({0x2020, 0, 0x10006, 0, 7, 0}),         little_endian_words({0x2020, 0, 0, 0, 0, 0}),
      little_endian_words({(18 >> 2) << 8 | 1, 0, 4, 0}) + image, little_endian_words({2, 0, 0}),
      little_endian_words({0x2020, 0, 4, 0x40000E8, 0, 2}),       little_endian_words({0x2026, 0, 0}),
  };
  EXPECT_THAT(run(), ElementsAreArray(expected));
  EXPECT_EQ(block().get_number_of_potential_frames(), 6U);
}

TEST_F(Firmware, OfFenraTypeThreeWaitsAfterEveryChunk) {
  for (const std::uint32_t mode : {6, 7}) {
    load(1, {.fw_frame_mode = mode, .fw_chunk_size = 2000, .fw_size_list = {3000}});
    const BYTES image = random_bytes(3000, mode);
    add_file("fw.hex", khex_file({{0, image}}));
    const std::uint32_t last = mode == 7 ? 0x1000000 : 0;
    const FRAMES expected{
        little_endian_words({(2020 >> 2) << 8 | 1, 0, 0x20006, 0, 1000 << 8 | 1, last}) + slice(image, 0, 2000),
        little_endian_words({0x202B, 0, 0}),
        little_endian_words({(1020 >> 2) << 8 | 2, 0, 0x20006, 0, 500 << 8 | 2, last}) + slice(image, 2000, 1000),
        little_endian_words({0x202B, 0, 0}),
        little_endian_words({(20 >> 2) << 8 | 3, 0, 0x20006, 0, 3, last}),
        little_endian_words({4, 0, 0}),
    };
    EXPECT_THAT(run(), ElementsAreArray(expected)) << mode;
  }
}

TEST_F(Firmware, OfFenraTypeTwoHasAFlaggedWaitBetweenItsFiles) {
  load(2, {.fw_size_list = {100, 100}});
  const std::vector<BYTES> images{random_bytes(100, 1), random_bytes(100, 2)};
  add_file("a.hex", khex_file({{0, images[0]}}));
  add_file("b.rom", "");
  block().set_data_from_file(FBGEN_BLOCK_DATA_MCU, m_folder.write("b.hex", khex_file({{0, images[1]}})));
  // Sizes are given for two files; the rom file without words is the second, so there must be three.
  EXPECT_FALSE((*m_gen)->do_block("CNT_FW"));
  EXPECT_EQ(msg_last_error(), "Block CNT_FW has 3 firmware files and 2 firmware sizes");

  load(2, {.fw_size_list = {100, 100}});
  add_file("a.hex", khex_file({{0, images[0]}}));
  add_file("b.hex", khex_file({{0, images[1]}}));
  FRAMES expected;
  for (const BYTES& image : images) {
    expected.push_back(little_endian_words({(112 >> 2) << 8 | 1, 0, 0x40004, 0}) + image);
    expected.push_back(little_endian_words({2, 0, 0}));
    expected.push_back(little_endian_words({0x2020, 0, 0x10006, 0, 0x3019, 0, 0}));
    if (&image == &images[0]) {
      expected.push_back(little_endian_words({0x202B, 0, 0}));
    }
  }
  EXPECT_THAT(run(), ElementsAreArray(expected));
  const auto frames = block().frames();
  EXPECT_TRUE(frames[2].is_cmd_msg() && !frames[2].is_intr_wait());
  EXPECT_TRUE(frames[3].is_cmd_msg() && frames[3].is_intr_wait());
  EXPECT_FALSE(frames[0].is_cmd_msg() || frames[1].is_cmd_msg() || frames[4].is_cmd_msg());
  EXPECT_EQ(block().get_number_of_potential_frames(), 3U);
}

TEST_F(Firmware, InTheBootFlowSendsTheBootImageAndThenTheFirmwareAboveIt) {
  load(0, {.fw_frame_mode = 12, .fw_size_list = {0x420}});
  const BYTES boot = random_bytes(0x400, 1);
  const BYTES firmware = random_bytes(16, 2);
  add_file("fw.hex", khex_file({{0, boot}, {0x1000000, firmware}}));
  const FRAMES expected{
      little_endian_words({7, 0}),
      BYTES(12),
      little_endian_words({0x4000148, 3, 0}),
      BYTES(4) + boot,
      little_endian_words({0x1000000}) + firmware + BYTES(16),
      little_endian_words({0x40000E8, 0, 2}),
  };
  EXPECT_THAT(run(), ElementsAreArray(expected));
}

TEST_F(Firmware, ThatIsMissingMalformedOrTooLargeFailsTheRunAndAddsNoFrames) {
  const std::string too_small = "fw_size >= (m_last_blk_address + m_last_blk_len)";
  const std::string good = khex_file({{0, random_bytes(3000)}});
  const struct {
    std::uint32_t fenra_entry;
    FBGEN_MGR_PARAM switches;
    std::vector<std::pair<std::string, std::string>> files;
    std::string text;
  } cases[] = {
      {0, {.fw_size_list = {2999}}, {{"a.hex", good}}, too_small},
      {0, {.fw_frame_mode = 12, .fw_size_list = {0x3FF}}, {{"a.hex", khex_file({{0x1000000, {1}}})}}, too_small},
      {0, {.fw_frame_mode = 12, .fw_size_list = {0x1000000}}, {{"a.hex", good}}, too_small},
      {0, {.fw_frame_mode = 12, .fw_size_list = {0x400}}, {{"a.hex", khex_file({{0x1000000, {1}}})}}, too_small},
      {0, {.fw_size_list = {3000}}, {}, "has 1 firmware files and 0 firmware sizes"},
      {0, {.fw_size_list = {3000, 3000}}, {{"a.hex", good}, {"b.hex", ":00000001FF"}}, "Malformed firmware file"},
      {0, {.fw_size_list = {3000}}, {{"a.bin", good}}, "Unknown firmware format"},
      {0, {.fw_frame_mode = 4, .fw_size_list = {3000}}, {{"a.hex", good}}, "needs a Fenra command header"},
  };
  for (const auto& [fenra_entry, switches, files, text] : cases) {
    load(fenra_entry, switches);
    for (const auto& [name, content] : files) {
      add_file(name, content);
    }
    if (files.empty()) {
      block().set_data_from_file(FBGEN_BLOCK_DATA_MCU, m_folder.path("missing.hex"));
    }
    EXPECT_FALSE((*m_gen)->do_block("CNT_FW")) << text;
    EXPECT_THAT(msg_last_error(), HasSubstr(files.empty() ? "Unable to open firmware file" : text));
    EXPECT_EQ(block().get_number_of_frames(), 0U) << text;
    // Nothing was sent whole, so a partial run has nothing to send again.
    EXPECT_TRUE((*m_gen)->do_partial_block("CNT_FW", 0, 0));
    EXPECT_EQ(block().get_number_of_frames(), 0U) << text;
  }
}

// The frame of a transceiver PHY chunk, from the rule.
BYTES phy_frame(const BYTES& image, std::uint32_t base, std::uint32_t offset) {
  const std::uint32_t length = std::min<std::uint32_t>(2020, image.size() - offset);
  const std::uint32_t padded = (length + 3) / 4 * 4;
  return little_endian_words({0x40006, 0, 1, padded + 16, base + offset, padded}) + slice(image, offset, length) +
         BYTES(padded - length);
}

TEST_F(Firmware, OfTheTransceiverPhyGoesInChunksOf2020Bytes) {
  for (const std::uint32_t size : {5000, 2021, 4040}) {
    load(0, {.xcvr_phy_fw_base = 0xFFFFF000});
    const BYTES image = random_bytes(size);
    add_file("phy.HEX", khex_file({{0, image}}), NPCF_BLOCK_XCVR);
    (*m_gen)->adjust_num_frames("XCVR", 1);
    FRAMES expected;
    for (std::uint32_t offset = 0; offset < size; offset += 2020) {
      expected.push_back(phy_frame(image, 0xFFFFF000, offset));  // the address wraps at 32 bits
    }
    EXPECT_THAT(run(NPCF_BLOCK_XCVR), ElementsAreArray(expected)) << size;
    EXPECT_EQ(block(NPCF_BLOCK_XCVR).get_number_of_potential_frames(), expected.size());
  }
  EXPECT_EQ(phy_frame(random_bytes(5000), 0, 4040).size(), 984U);
}

TEST_F(Firmware, OfTheTransceiverPhyStartsAtZeroAndEndsWithItsHighestPiece) {
  load(0, {});
  // The higher piece wins where the lower one reaches into it, and the lower one does not lengthen the image.
  add_file("phy.hex", khex_file({{0x100, BYTES(0x60, 0xAA)}, {0x120, BYTES(0x20, 0xBB)}, {0x110, BYTES(0x10, 0xCC)}}),
           NPCF_BLOCK_XCVR);
  add_file("second.hex", "", NPCF_BLOCK_XCVR);
  BYTES image = BYTES(0x100) + BYTES(0x10, 0xAA) + BYTES(0x10, 0xCC) + BYTES(0x20, 0xBB) + BYTES(0x20, 0xAA);
  EXPECT_THAT(run(NPCF_BLOCK_XCVR), ElementsAreArray({phy_frame(image, 0, 0)}));

  load(0, {});
  add_file("phy.hex", ":00000001FF\n", NPCF_BLOCK_XCVR);
  EXPECT_TRUE(run(NPCF_BLOCK_XCVR).empty());
  EXPECT_EQ(block(NPCF_BLOCK_XCVR).get_number_of_potential_frames(), 0U);

  for (const std::string name : {"phy.rom", "phy"}) {
    load(0, {});
    add_file(name, "123\n", NPCF_BLOCK_XCVR);
    EXPECT_FALSE((*m_gen)->do_block("XCVR"));
    EXPECT_EQ(msg_last_error(), "Unknown firmware format");
  }
}

TEST_F(Firmware, FromAFileOfItsOwnIsNotSent) {
  load(0, {});
  add_file("ext.hex", ":00000001FF\n", NPCF_BLOCK_DUMMY1);
  EXPECT_TRUE(run(NPCF_BLOCK_DUMMY1).empty());
  EXPECT_EQ(block(NPCF_BLOCK_DUMMY1).get_number_of_potential_frames(), 0U);
  // Without files there is nothing to send either.
  EXPECT_TRUE(run(NPCF_BLOCK_XCVR).empty());
  EXPECT_TRUE(run().empty());
}

}  // namespace
