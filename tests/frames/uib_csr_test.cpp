// The chains of a UIB sector, grouped into frames of records.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;

// Builds a device with a single UIB sector. Each number in `chains` is the length of one chain in
// bits, and the chains lie end to end in the data. `map` holds a pair for each chain, its frame
// and then its position in that frame; if it is empty the argument is left out, and each chain
// gets a frame of its own.
SAMPLE_PCF_SET uib_device(const std::vector<std::uint32_t>& chains, const std::vector<std::uint32_t>& map = {}) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(1, 1, NPCF_BLOCK_UIB_ARRAY)
      .sector_family(NPCF_BLOCK_UIB_ARRAY)
      .data_block(NPCF_BLOCK_UIB_CSR, {.frame_type = NPCF_FRAME_OV_UIB_CSR});
  pcfs.sector_device(NPCF_BLOCK_UIB_ARRAY).parameter(NPCF_BLOCK_UIB_CSR, NPCF_PARAMETER_CSR_OFFSETS, chains);
  if (!map.empty()) {
    pcfs.sector_device(NPCF_BLOCK_UIB_ARRAY).argument(NPCF_BLOCK_UIB_CSR, NPCF_ARGUMENT_CHANNEL_MAP, 2, map);
  }
  return pcfs;
}

// A chain of the data from `byte` on, its words last first.
BYTES reversed_words(const BYTES& data, std::size_t byte, std::uint32_t bits) {
  // Rounding up leaves zeros in the unused bits of the chain's last word, and that word goes
  // first. With 40 bits there are 2 words: bits 0 to 31 land at 32 to 63, and bits 32 to 39 at 0
  // to 7.
  const std::uint32_t words = (bits + 31) / 32;
  BYTES result(4 * words);
  for (std::uint32_t bit = 0; bit < bits; ++bit) {
    cvtl_set_bit(result.data(), 32 * (words - 1 - bit / 32) + bit % 32, cvtl_get_bit(data.data() + byte, bit));
  }
  return result;
}

// A frame of records, behind the packet headers of the sector at CNOC address (1, 3).
BYTES uib_frame(const std::vector<BYTES>& slots) {
  BYTES records;
  for (std::uint32_t position = 0; position < slots.size(); ++position) {
    records = records + little_endian_words({static_cast<std::uint32_t>(slots[position].size() + 16), position, 0, 0}) +
              slots[position];
  }
  // The 32 bytes are the eight words ahead of the records. A 40-bit chain has 8 bytes and makes a
  // record of 24, as the size of a record counts its own 16-byte header; the payload is then 56
  // bytes, and the frame 68.
  const auto payload = static_cast<std::uint32_t>(32 + records.size());
  BYTES headers(12);
  put_packet_headers(headers, 12 + payload, 1, 3, 6, (12 + payload) / 4, 6, 0);
  return headers + little_endian_words({payload, 0x20, 0, static_cast<std::uint32_t>(slots.size()), 0, 0, 0, 0}) +
         records;
}

class UibCsr : public testing::Test {
 protected:
  // Has to come before the other methods, which reach through m_gen. Another call replaces the
  // generator, and its frames go with it.
  void load(const std::vector<std::uint32_t>& chains, const std::vector<std::uint32_t>& map = {}) {
    m_gen = std::make_unique<TEST_GENERATOR>(uib_device(chains, map));
  }
  FBGEN_GEN& sector() const { return m_gen->sector(0, 0, NPCF_BLOCK_UIB_ARRAY); }
  FBGEN_DBLOCK& block() const { return *sector().find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_UIB_CSR); }
  void set_data(std::size_t bits) const { block().set_data(FBGEN_BLOCK_DATA_CSR, m_data.data(), bits, nullptr); }
  FRAMES run(std::size_t bits) const {
    set_data(bits);
    EXPECT_TRUE(block().process(false)) << msg_last_error();
    return frames_of(block());
  }

  const BYTES m_data = random_bytes(64);
  std::unique_ptr<TEST_GENERATOR> m_gen;
};

TEST_F(UibCsr, PutsEachChainInAFrameOfItsOwn) {
  load({40, 8, 64});
  const FRAMES expected{uib_frame({reversed_words(m_data, 0, 40)}), uib_frame({reversed_words(m_data, 5, 8)}),
                        uib_frame({reversed_words(m_data, 6, 64)})};
  EXPECT_EQ(expected[0].size(), 12 + 56U);
  EXPECT_EQ(expected[1].size(), 12 + 52U);
  // Chain 0's 8-bit word 1 comes before its word 0.
  EXPECT_EQ(slice(expected[0], 12 + 48, 4), (BYTES{m_data[4], 0, 0, 0}));
  // A second run has to replace the frames of the first, not add to them.
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(8 * 14), ElementsAreArray(expected));
  }
  // Partial runs add to the frames already there. The end is exclusive, so 1 to 3 brings two more,
  // and an empty range brings none.
  ASSERT_TRUE(sector().do_partial_block("UIB_CSR", 1, 3));
  EXPECT_EQ(frames_of(block()).size(), 5U);
  ASSERT_TRUE(sector().do_partial_block("UIB_CSR", 0, 0));
  EXPECT_EQ(frames_of(block()).size(), 5U);
  EXPECT_FALSE(sector().do_partial_block("UIB_CSR", 2, 4));
  EXPECT_EQ(msg_last_error(), "Block UIB_CSR has 3 UIB CSR frames, not 4");
}

TEST_F(UibCsr, GroupsChainsAsTheChannelMapPlacesThem) {
  // Read as pairs, the map puts chains 0 and 1 at positions 0 and 1 of frame 0, and chain 2 alone
  // in frame 1.
  load({40, 8, 64}, {0, 0, 0, 1, 1, 0});
  EXPECT_THAT(run(8 * 14), ElementsAreArray({uib_frame({reversed_words(m_data, 0, 40), reversed_words(m_data, 5, 8)}),
                                             uib_frame({reversed_words(m_data, 6, 64)})}));
  EXPECT_EQ(block().get_number_of_potential_frames(), 2U);

  // Position 0 of frame 0 is named by no row, so it carries chain 0.
  load({40, 8, 64}, {0, 1, 1, 0, 2, 0});
  EXPECT_EQ(run(8 * 14)[0], uib_frame({reversed_words(m_data, 0, 40), reversed_words(m_data, 0, 40)}));
}

TEST_F(UibCsr, MayLeaveOutTheLastTwoChains) {
  // All five chains take 144 bits, and 112 end after the third. The last two still get a frame
  // each, with one zero word for their 16 bits.
  load({40, 8, 64, 16, 16});
  const FRAMES frames = run(8 * 14);
  ASSERT_EQ(frames.size(), 5U);
  EXPECT_EQ(frames[3], uib_frame({BYTES(4)}));
  EXPECT_EQ(frames[4], uib_frame({BYTES(4)}));

  const std::string path = m_gen->folder().path("uib.img");
  block().dump_expected_data(path);
  std::string expected;
  for (std::size_t bit = 0; bit < 8 * 14; ++bit) {
    expected += cvtl_get_bit(m_data.data(), bit) ? '1' : '0';
    expected += bit == 39 || bit == 47 || bit == 111 ? "\n" : "";
  }
  EXPECT_EQ(read_file(path), expected + std::string(16, '0') + "\n" + std::string(16, '0') + "\n");

  // 120 bits are below the full 144 and are measured against 112; 160 are above it and are
  // measured against 144.
  set_data(8 * 15);
  EXPECT_FALSE(sector().do_block("UIB_CSR"));
  EXPECT_EQ(msg_last_error(), "UIB bbus or csr data size (120 bits) doesn't mach the expected size is 112 bits");
  set_data(8 * 20);
  EXPECT_FALSE(sector().do_block("UIB_CSR"));
  EXPECT_EQ(msg_last_error(), "UIB bbus or csr data size (160 bits) doesn't mach the expected size is 144 bits");

  // A frame before the last two may not lose its chain.
  load({40, 8, 64, 16, 16}, {0, 0, 1, 0, 2, 0, 0, 1, 3, 0});
  // At 112 bits chain 3 has no data. The map puts it in frame 0 of four, and 0 is less than 4 - 2.
  set_data(8 * 14);
  EXPECT_FALSE(sector().do_block("UIB_CSR"));
  EXPECT_EQ(msg_last_error(), "frame_no >= m_num_frames - 2");
}

TEST(UibCsrDevice, WithAMapOfAnotherShapeIsAnInternalError) {
  // One pair is a row short for two chains, and without chains there is no frame to make. Both
  // stop the load, before data is set.
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(uib_device({40, 8}, {0, 0})),
                        "arg_width == 2 && arg_list.size() == m_num_chains");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(uib_device({})), "m_num_frames > 0");
}

}  // namespace
