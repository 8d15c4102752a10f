// The bead-bus chain of an HVIO sector, turned round and cut into frames.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;

SAMPLE_PCF_SET hvio_device(std::uint32_t frame_words, const std::vector<std::uint32_t>& row) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(1, 1, NPCF_BLOCK_IO_ARRAY)
      .sector_family(NPCF_BLOCK_IO_ARRAY)
      .data_block(NPCF_BLOCK_HVIO_BBUS, {.frame_type = NPCF_FRAME_OV_HVIO_BBUS, .frame_words = frame_words});
  pcfs.device().argument(NPCF_BLOCK_IO_ARRAY, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, row.size(), row);
  return pcfs;
}

// The chain's bytes turned round bit by bit, with zeros to whole words.
BYTES turned(const BYTES& data, std::size_t bytes) {
  BYTES result((bytes + 3) / 4 * 4);
  for (std::size_t bit = 0; bit < 8 * bytes; ++bit) {
    cvtl_set_bit(result.data(), bit, cvtl_get_bit(data.data(), 8 * bytes - 1 - bit));
  }
  return result;
}

BYTES payload_header(std::uint32_t padded) {
  return little_endian_words({padded + 48, 0x20, 0, 1, 0, 0, 0, 0, padded + 16, 0, 0, 0});
}

class HvioBeadBus : public testing::Test {
 protected:
  void load(std::uint32_t frame_words, const std::vector<std::uint32_t>& row) {
    m_gen = std::make_unique<TEST_GENERATOR>(hvio_device(frame_words, row));
  }
  FBGEN_DBLOCK& block() const {
    return *m_gen->sector(0, 0, NPCF_BLOCK_IO_ARRAY).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_HVIO_BBUS);
  }
  FRAMES run(std::size_t bits) const {
    block().set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), bits, nullptr);
    EXPECT_TRUE(block().process(false)) << msg_last_error();
    return frames_of(block());
  }

  const BYTES m_data = random_bytes(128);
  std::unique_ptr<TEST_GENERATOR> m_gen;
};

TEST_F(HvioBeadBus, CutsTheTurnedChainIntoFramesThatLeaveRoomForTheHeaders) {
  // 100 bytes of chain, and frames of 76 bytes of which the headers take 12.
  load(19, {800, 16});
  EXPECT_EQ(block().get_number_of_potential_frames(), 0U);
  const BYTES z = turned(m_data, 100);
  const FRAMES expected{payload_header(100) + slice(z, 0, 16), slice(z, 16, 64), slice(z, 80, 20)};
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(816), ElementsAreArray(expected));
  }
  EXPECT_EQ(block().get_number_of_potential_frames(), 3U);

  block().set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), 800, nullptr);
  EXPECT_FALSE(m_gen->sector(0, 0, NPCF_BLOCK_IO_ARRAY).do_block("HVIO_BBUS"));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size: csr_user_size (100 bytes) != csr_pcf_size (102 bytes)");
}

TEST_F(HvioBeadBus, FitsAShortChainIntoOneFrame) {
  load(19, {80, 0});
  const FRAMES frames = run(80);
  ASSERT_EQ(frames.size(), 1U);
  EXPECT_EQ(frames[0], payload_header(12) + turned(m_data, 10));
  EXPECT_EQ(slice(frames[0], 58, 2), BYTES(2));

  // Of 12 bits, the 4 unused high bits of the second byte come first.
  load(19, {12, 0});
  EXPECT_EQ(run(12)[0], payload_header(4) + turned(m_data, 2));
}

TEST(HvioBeadBusDevice, NeedsRowsOfTwoAndRoomForTheHeader) {
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(hvio_device(19, {80})), "arg_width == 1");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(hvio_device(19, {80, 0, 0})), "arg_width == 1");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(hvio_device(14, {80, 0})), "m_frame_size >= m_hdr_size + 48");
}

}  // namespace
