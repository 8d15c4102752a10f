// The CSR image of a sector: a record for each chain, in plain, numbered or IOSSM frames.
#include "firmware_fixture.h"
#include "test_csr.h"

namespace {

using testing::ElementsAreArray;

// Builds a two-sector device with the chains a test asks for, runs user data through one sector's
// CSR block, and compares the resulting frames byte for byte with an image built from the same
// data. A test calls load() first, because block() and run() work on the generator it creates. In
// the user data each chain starts on a byte boundary, and that fixes the byte counts passed to
// run(). Rejected sizes and chain sets are checked by message or return value.
SAMPLE_PCF_SET csr_device(std::uint32_t mode, std::uint32_t frame_words, const std::vector<std::uint32_t>& chains,
                          const std::vector<std::uint32_t>& aux_masters = {}) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(2, 1).sector_family().data_block(
      NPCF_BLOCK_IO_CSR, {.frame_type = NPCF_FRAME_OV_CSR, .frame_words = frame_words, .variant = mode});
  if (!chains.empty()) {
    pcfs.sector_device().parameter(NPCF_BLOCK_IO_CSR, NPCF_PARAMETER_CSR_OFFSETS, chains);
  }
  if (!aux_masters.empty()) {
    pcfs.device().parameter(NPCF_BLOCK_SECTOR_ARRAY, NPCF_PARAMETER_IOSSM_AUX_MASTER, aux_masters);
  }
  return pcfs;
}

// The packet headers of the sector at CNOC address (x + 1, 3), which write `bytes` bytes.
BYTES headers(std::uint32_t x, std::uint32_t bytes) {
  // The byte count includes these 12 bytes: a payload of 64 is passed as 76, which makes 19 words.
  BYTES result(12);
  put_packet_headers(result, bytes, x + 1, 3, 4, bytes / 4, 0, 0);
  return result;
}

class Csr : public testing::Test {
 protected:
  void load(std::uint32_t mode, std::uint32_t frame_words, const std::vector<std::uint32_t>& chains,
            const std::vector<std::uint32_t>& aux_masters = {}, const FBGEN_MGR_PARAM& switches = {}) {
    // Replaces the generator, so a block reference taken before this call must not be used after
    // it.
    m_gen = std::make_unique<TEST_GENERATOR>(csr_device(mode, frame_words, chains, aux_masters), switches);
  }
  FBGEN_DBLOCK& block(std::uint32_t x) const {
    return *m_gen->sector(x, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_IO_CSR);
  }
  FRAMES run(std::uint32_t x, std::size_t bytes) const {
    // The length is given in bits, hence the factor of 8.
    block(x).set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), 8 * bytes, nullptr);
    EXPECT_TRUE(block(x).process(false)) << msg_last_error();
    return frames_of(block(x));
  }

  const BYTES m_data = random_bytes(64);
  std::unique_ptr<TEST_GENERATOR> m_gen;
};

TEST_F(Csr, PlainFramesCutTheImageAtTheFrameSize) {
  load(0, 16, {40, 20});
  // Chains of 40 and 20 bits share slots of 8 bytes.
  const BYTES image = test_csr_image(m_data, {40, 20});
  // Chain 0's first word lies at slot byte 4, its last 8 bits at slot byte 0.
  EXPECT_EQ(slice(image, 52, 4), slice(m_data, 0, 4));
  // One byte of the 40 bits is left after the first word; the rest of its word is zero.
  EXPECT_EQ(slice(image, 48, 4), (BYTES{m_data[4], 0, 0, 0}));
  // The image is a 32-byte header and two records of 16 + 8 bytes, 80 in all. The cut at 64 falls
  // inside the second record, so frames ignore record boundaries.
  const FRAMES expected{headers(1, 76) + slice(image, 0, 64), headers(1, 28) + slice(image, 64, 16)};
  // The second pass shows that processing again neither appends to the frames nor changes them.
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(1, 8), ElementsAreArray(expected));
  }
  EXPECT_EQ(block(1).get_number_of_potential_frames(), 2U);

  // Chains of 40 and 20 bits take 5 and 3 whole bytes, so 7 bytes are one short.
  block(1).set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), 8 * 7, nullptr);
  EXPECT_FALSE(m_gen->sector(1, 0).do_block("IO_CSR"));
  EXPECT_EQ(msg_last_error(),
            "Mismatch in user data size: csr_user_size (7 bytes) != csr_pcf_size (8 bytes), where total chain size is "
            "8 bytes");
  EXPECT_FALSE(m_gen->sector(1, 0).do_partial_block("IO_CSR", 0, 0));
  // The two refused calls leave the frames of the last good run in place.
  EXPECT_EQ(frames_of(block(1)), expected);

  const std::string path = m_gen->folder().path("csr.img");
  block(1).set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), 64, nullptr);
  block(1).dump_expected_data(path);
  std::string bits;
  for (std::size_t bit = 0; bit < 64; ++bit) {
    bits += cvtl_get_bit(m_data.data(), bit) ? "1" : "0";
    // Chain 1's line has 24 digits, not 20, because its padding up to the byte is dumped too.
    bits += bit == 39 || bit == 63 ? "\n" : "";
  }
  EXPECT_EQ(read_file(path), bits);
}

TEST_F(Csr, NumberedFramesCarryACommandHeaderAndEndWithTheirCount) {
  load(1, 16, {40, 20}, {}, {.skip_sector_headers = 1});
  const BYTES image = test_csr_image(m_data, {40, 20});
  const auto numbered = [&](std::uint32_t n, std::uint32_t bytes) {
    // For 64 bytes the count is (12 + 64) / 4 = 19 words. Numbers start at 1, and the closing
    // frame takes the next one, 3.
    return little_endian_words({(12 + bytes) / 4 << 8 | (n + 1), 0, 6 | 6 << 16, 0}) + slice(image, 64 * n, bytes);
  };
  EXPECT_THAT(run(0, 8), ElementsAreArray({numbered(0, 64), numbered(1, 16), little_endian_words({3, 0, 0, 0})}));
}

TEST_F(Csr, IossmPagesRepeatTheHeaderAndKeepAShortLastWord) {
  // Slots of 12 bytes in pages of 8: two words of each chain, then one. Chain 1 ends in a word of 4 bits.
  load(2, 2, {96, 68});
  // Chain 1 starts at byte 12, after chain 0's 96 bits; its 68 bits take 9 bytes, which gives the
  // 21 passed to run().
  const BYTES slots[] = {test_csr_slot(m_data, 0, 96, 12), test_csr_slot(m_data, 12, 68, 12)};
  // The 4 leftover bits lie in the slot's first word. Were they zero, the comparison below could
  // not tell a kept short word from a lost one.
  EXPECT_NE(slice(slots[1], 0, 4), BYTES(4));
  const BYTES first =
      test_csr_header(80, 2) + test_csr_record(0, slice(slots[0], 0, 8)) + test_csr_record(1, slice(slots[1], 0, 8));
  // One word a chain remains, so the size is 32 + 2 * (16 + 4) = 72, not the 80 of the first page.
  const BYTES second =
      test_csr_header(72, 2) + test_csr_record(0, slice(slots[0], 8, 4)) + test_csr_record(1, slice(slots[1], 8, 4));
  EXPECT_THAT(run(0, 21), ElementsAreArray({headers(0, 92) + first, headers(0, 84) + second}));
}

TEST_F(Csr, OfTheAuxiliaryMasterCarryItsChainInARecordOfItsOwn) {
  // Sector 0 is the master; sector 1 drops the last chain.
  load(0, 64, {40, 20, 33}, {1, 0});
  // The third chain starts at byte 8 and its 33 bits take 5 bytes, so the master needs 13 bytes
  // and the other sector 8. Its record has a header of its own: 32 + 16 + 8 = 56 bytes.
  const BYTES aux = little_endian_words({56, 0x20, 0, 1, 0, 0, 0, 0, 24, 0x20, 0, 0}) + test_csr_slot(m_data, 8, 33, 8);
  const BYTES image = test_csr_image(m_data, {40, 20});
  EXPECT_THAT(run(0, 13), ElementsAreArray({headers(0, 12 + 136) + image + aux}));
  EXPECT_THAT(run(1, 8), ElementsAreArray({headers(1, 12 + 80) + image}));

  load(2, 64, {40, 20, 33}, {1, 0});
  // Here the auxiliary record is a separate frame without packet headers, where mode 0 appended it
  // to the image.
  EXPECT_THAT(run(0, 13), ElementsAreArray({headers(0, 12 + 80) + image, aux}));
}

TEST_F(Csr, WithoutChainsHaveNothingToSend) {
  load(1, 16, {});
  // Not even the closing count frame is sent.
  EXPECT_TRUE(run(0, 0).empty());
  block(0).set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), 8, nullptr);
  EXPECT_FALSE(m_gen->sector(0, 0).do_block("IO_CSR"));
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(csr_device(0, 16, {})), "m_total_frames > 0");
  // The only chain would go to the auxiliary master, which is refused at construction.
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(csr_device(0, 16, {40}, {1, 1})), "leaves no regular chain");
}

}  // namespace
