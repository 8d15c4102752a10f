// The register-scan image of a sector, in frames of a fixed or the host's size, or as one frame of flagged words.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;

SAMPLE_PCF_SET regscan_device(std::uint32_t frame_bytes) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.add_array(1, 1).sector_family().sector_headers().data_block(
      NPCF_BLOCK_REGSCAN, {.frame_type = NPCF_FRAME_OV_REGSCAN, .frame_words = frame_bytes});
  return pcfs;
}

// The packet headers of the sector at CNOC address (1, 3).
BYTES headers(std::uint32_t bytes, std::uint32_t operation, std::uint32_t areg, std::uint32_t offset) {
  BYTES result(12);
  put_packet_headers(result, bytes, 1, 3, operation, bytes / 4, areg, offset);
  return result;
}

class RegisterScan : public testing::Test {
 protected:
  explicit RegisterScan(const FBGEN_MGR_PARAM& switches = {}, std::uint32_t frame_bytes = 4096)
      : m_gen(regscan_device(frame_bytes), switches) {}

  FBGEN_DBLOCK& block() const { return *m_gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_REGSCAN); }
  FRAMES run(std::size_t bytes) const {
    block().set_data(FBGEN_BLOCK_DATA_REGSCAN, m_data.data(), 8 * bytes, nullptr);
    EXPECT_TRUE(block().process(false)) << msg_last_error();
    return frames_of(block());
  }

  const BYTES m_data = random_bytes(12000);
  const TEST_GENERATOR m_gen;
};

TEST_F(RegisterScan, CutsTheImageIntoFramesOf4096Bytes) {
  const FRAMES expected{headers(4108, 3, 0, 0x21000) + slice(m_data, 0, 4096),
                        headers(4108, 3, 0, 0x21000) + slice(m_data, 4096, 4096),
                        headers(1820, 3, 0, 0x21000) + slice(m_data, 8192, 1808)};
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(10000), ElementsAreArray(expected));
  }
  EXPECT_EQ(block().get_number_of_potential_frames(), 0U);
  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("REGSCAN", 2, 2));
  EXPECT_EQ(frames_of(block()).back(), expected[2]);
  EXPECT_FALSE(m_gen.sector(0, 0).do_partial_block("REGSCAN", 2, 3));
  EXPECT_THAT(msg_last_error(), testing::HasSubstr("has 3 register-scan frames, not 4"));
}

TEST_F(RegisterScan, TakesTheHostsFrameSizesOneAfterAnother) {
  const std::uint32_t sizes[] = {100, 200, 300};
  block().set_custom_frame_sizes(sizes, 3);
  EXPECT_THAT(run(600), ElementsAreArray({headers(112, 3, 0, 0x21000) + slice(m_data, 0, 100),
                                          headers(212, 3, 0, 0x21000) + slice(m_data, 100, 200),
                                          headers(312, 3, 0, 0x21000) + slice(m_data, 300, 300)}));
  // Without them again, the frame size is the block's.
  block().set_custom_frame_sizes(nullptr, 0);
  EXPECT_EQ(run(4096).size(), 1U);

  block().set_custom_frame_sizes(sizes, 3);
  block().set_data(FBGEN_BLOCK_DATA_REGSCAN, m_data.data(), 8 * 599, nullptr);
  EXPECT_FALSE(m_gen.sector(0, 0).do_block("REGSCAN"));
  EXPECT_THAT(msg_last_error(), testing::HasSubstr("takes bytes 300 to 600 of 599"));
}

class RegisterScanWithWordFlags : public RegisterScan {
 protected:
  RegisterScanWithWordFlags() : RegisterScan({.regscan_pre_actions = 1}) {}
};

TEST_F(RegisterScanWithWordFlags, SendsTheImageAsOneFrameOfFlaggedWords) {
  BYTES flagged = slice(m_data, 0, 11808);
  for (std::size_t word = 0; word < 2952; ++word) {
    flagged[4 * word + 3] |= 0x80;
  }
  EXPECT_THAT(run(11808),
              ElementsAreArray({headers(12 + 11816, 5, 4, 0) + flagged + little_endian_words({0x80000000, 0})}));
  EXPECT_EQ(block().custom_frame_sizes(), std::vector<std::uint32_t>{11808});

  block().set_data(FBGEN_BLOCK_DATA_REGSCAN, m_data.data(), 8 * 11804, nullptr);
  EXPECT_FALSE(m_gen.sector(0, 0).do_block("REGSCAN"));
  EXPECT_EQ(msg_last_error(),
            "Mismatch in user data size: regscan_user_size (11804 bytes) != expected size (11808 bytes)");
}

class RegisterScanWithoutHeaders : public RegisterScan {
 protected:
  RegisterScanWithoutHeaders() : RegisterScan({.skip_sector_headers = 1}) {}
};

TEST_F(RegisterScanWithoutHeaders, StartsWithTheData) {
  EXPECT_THAT(run(4098), ElementsAreArray({slice(m_data, 0, 4096), slice(m_data, 4096, 2) + BYTES(2)}));
}

// Only the packet headers need the sector: they carry its address.
TEST(RegisterScanDevice, OutsideAnySectorSendsItsImageWithoutHeaders) {
  SAMPLE_PCF_SET top_level(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  top_level.family().sector_headers().data_block(NPCF_BLOCK_REGSCAN,
                                                 {.frame_type = NPCF_FRAME_OV_REGSCAN, .frame_words = 4096});
  const BYTES data = random_bytes(100);
  {
    const TEST_GENERATOR gen(top_level, {.skip_sector_headers = 1});
    FBGEN_DBLOCK& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_REGSCAN);
    block.set_data(FBGEN_BLOCK_DATA_REGSCAN, data.data(), 8 * data.size(), nullptr);
    ASSERT_TRUE(block.process(false)) << msg_last_error();
    EXPECT_THAT(frames_of(block), ElementsAreArray({data}));
  }
  const TEST_GENERATOR gen(top_level);
  FBGEN_DBLOCK& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_REGSCAN);
  block.set_data(FBGEN_BLOCK_DATA_REGSCAN, data.data(), 8 * data.size(), nullptr);
  EXPECT_INTERNAL_ERROR(block.process(false), "eblock != nullptr");
}

TEST(RegisterScanDevice, WithAnotherFrameSizeIsAnInternalError) {
  const TEST_GENERATOR gen(regscan_device(2048));
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_REGSCAN);
  const BYTES data(16);
  block.set_data(FBGEN_BLOCK_DATA_REGSCAN, data.data(), 128, nullptr);
  EXPECT_INTERNAL_ERROR(block.process(false), "Mismatch in core frame size: m_core_frame_size (2048 bytes)");
}

}  // namespace
