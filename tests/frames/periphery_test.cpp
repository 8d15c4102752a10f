// Flat register images of the periphery: block memories in chunks, and pieces behind their bus addresses.
#include "firmware_fixture.h"

namespace {

using testing::ElementsAreArray;

SAMPLE_PCF_SET periphery_device(std::uint32_t frame_words) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(1, 1)
      .sector_family()
      .data_block(NPCF_BLOCK_BRAM, {.frame_type = NPCF_FRAME_BRAM_XCVR})
      .data_block(NPCF_BLOCK_UIB_MMR, {.frame_type = NPCF_FRAME_OV_UIB_MMR, .frame_words = frame_words})
      .data_block(NPCF_BLOCK_IO_VDMM, {.frame_type = NPCF_FRAME_OV_IO_VDMM, .frame_words = frame_words})
      .data_block(NPCF_BLOCK_IO_AHB, {.frame_type = NPCF_FRAME_OV_IO_AHB, .frame_words = frame_words});
  return pcfs;
}

class Periphery : public testing::Test {
 protected:
  FBGEN_DBLOCK& block(NPCF_BLOCK_TYPE type) const { return *m_gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(type); }
  FRAMES run(NPCF_BLOCK_TYPE type, FBGEN_BLOCK_DATA_TYPE kind, std::size_t bytes) const {
    block(type).set_data(kind, m_data.data(), 8 * bytes, nullptr);
    EXPECT_TRUE(block(type).process(false)) << msg_last_error();
    return frames_of(block(type));
  }
  // The error of a whole run, which leaves the block's frames as they were.
  std::string failure(NPCF_BLOCK_TYPE type, FBGEN_BLOCK_DATA_TYPE kind, std::size_t bits) const {
    const FRAMES before = frames_of(block(type));
    block(type).set_data(kind, m_data.data(), bits, nullptr);
    EXPECT_FALSE(m_gen.sector(0, 0).do_block(std::string(NPCF_BLOCK_TYPE_NAMES[type])));
    std::string error = msg_last_error();
    EXPECT_EQ(frames_of(block(type)), before);
    return error;
  }
  void set_chunks(const std::vector<std::uint32_t>& words) const {
    block(NPCF_BLOCK_BRAM).set_custom_frame_sizes(words.data(), words.size());
  }

  const BYTES m_data = random_bytes(0x81400);
  const TEST_GENERATOR m_gen{periphery_device(0x200)};
};

TEST_F(Periphery, BlockMemoriesGoInChunksOfUpToSevenFrames) {
  set_chunks({0x600, 0xE00});
  FRAMES expected;
  for (std::size_t at = 0; at < 0x5000; at += 0x800) {
    expected.push_back(slice(m_data, at, 0x800));
  }
  using CHUNKS = FBGEN_DBLOCK::CHUNK_FRAMES;
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run(NPCF_BLOCK_BRAM, FBGEN_BLOCK_DATA_BRAM, 0x5000), ElementsAreArray(expected));
    EXPECT_EQ(block(NPCF_BLOCK_BRAM).chunk_frames(), (CHUNKS{{0, 3}, {3, 7}}));
  }
  // Data that ends within the second chunk: it has only the frames of what is there.
  EXPECT_THAT(run(NPCF_BLOCK_BRAM, FBGEN_BLOCK_DATA_BRAM, 0x1C00),
              ElementsAreArray({slice(m_data, 0, 0x800), slice(m_data, 0x800, 0x800), slice(m_data, 0x1000, 0x800),
                                slice(m_data, 0x1800, 0x400)}));
  EXPECT_EQ(block(NPCF_BLOCK_BRAM).chunk_frames(), (CHUNKS{{0, 3}, {3, 1}}));
  // A partial run numbers its chunks on.
  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("BRAM", 0, 0));
  EXPECT_EQ(block(NPCF_BLOCK_BRAM).chunk_frames(), (CHUNKS{{0, 3}, {3, 1}, {4, 3}, {7, 1}}));

  set_chunks({0xC01});
  EXPECT_EQ(run(NPCF_BLOCK_BRAM, FBGEN_BLOCK_DATA_BRAM, 0x5000).size(), 7U);
}

TEST_F(Periphery, BlockMemoriesRefuseChunksTheDeviceCannotTake) {
  const struct {
    std::vector<std::uint32_t> words;
    std::size_t bits;
    std::string text;
  } cases[] = {
      {{0xE01}, 8 * 0x5000, "data_size_bytes <= static_cast<DWORD>(NW_BUFFER_SIZE)"},
      {{0x40000000}, 8 * 0x5000, "data_size_bytes <= static_cast<DWORD>(NW_BUFFER_SIZE)"},  // 4 times wraps to 0
      {{0x600, 0x10, 0x10}, 8 * 0x1800, "start_loc < user_data_bytes"},
      {{0x600}, 8 * 0x1800 + 8, "Mismatch in user data size"},
  };
  for (const auto& [words, bits, text] : cases) {
    set_chunks(words);
    EXPECT_EQ(failure(NPCF_BLOCK_BRAM, FBGEN_BLOCK_DATA_BRAM, bits), text);
  }
}

TEST_F(Periphery, UibRegistersAreEightPages) {
  FRAMES expected;
  for (std::size_t page = 0; page < 8; ++page) {
    expected.push_back(slice(m_data, 0x2C000 + page * 0x1000, 0x800));
  }
  EXPECT_THAT(run(NPCF_BLOCK_UIB_MMR, FBGEN_BLOCK_DATA_UIBMMR, 0x33800), ElementsAreArray(expected));
  EXPECT_THAT(run(NPCF_BLOCK_UIB_MMR, FBGEN_BLOCK_DATA_UIBMMR, 0x33800), ElementsAreArray(expected));
  EXPECT_EQ(block(NPCF_BLOCK_UIB_MMR).get_number_of_potential_frames(), 16U);
  // A partial run sends all pages again, after those there are, whatever its range.
  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("UIB_MMR", 5, 6)) << msg_last_error();
  FRAMES twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_THAT(frames_of(block(NPCF_BLOCK_UIB_MMR)), ElementsAreArray(twice));
  EXPECT_EQ(failure(NPCF_BLOCK_UIB_MMR, FBGEN_BLOCK_DATA_UIBMMR, 8 * 0x337FC), "Mismatch in user data size");
  EXPECT_EQ(failure(NPCF_BLOCK_UIB_MMR, FBGEN_BLOCK_DATA_UIBMMR, 8 * 0x33800 + 8), "User data is not DWORD aligned");
}

TEST_F(Periphery, IoDvmmRegistersAreThreeRangesOfAddressedPieces) {
  FRAMES expected{little_endian_words({0}) + slice(m_data, 0, 0x400)};
  for (std::uint32_t j = 0; j < 246; ++j) {
    expected.push_back(little_endian_words({0x400000 + j * 0x800}) + slice(m_data, 0x400 + j * 0x800, 0x800));
  }
  for (std::uint32_t j = 0; j < 2; ++j) {
    expected.push_back(little_endian_words({0x47F000 + j * 0x800}) + slice(m_data, 0x80400 + j * 0x800, 0x800));
  }
  EXPECT_THAT(run(NPCF_BLOCK_IO_VDMM, FBGEN_BLOCK_DATA_IOVDMM, 0x81400), ElementsAreArray(expected));

  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("IO_VDMM", 255, 255));
  EXPECT_EQ(frames_of(block(NPCF_BLOCK_IO_VDMM)).back(), expected[247]);
  EXPECT_EQ(block(NPCF_BLOCK_IO_VDMM).get_number_of_potential_frames(), 250U);
  EXPECT_FALSE(m_gen.sector(0, 0).do_partial_block("IO_VDMM", 3, 4));
  EXPECT_EQ(msg_last_error(), "false");
  EXPECT_FALSE(m_gen.sector(0, 0).do_partial_block("IO_VDMM", 5, 4));
  EXPECT_EQ(msg_last_error(), "end_frame >= start_frame");
  EXPECT_EQ(failure(NPCF_BLOCK_IO_VDMM, FBGEN_BLOCK_DATA_IOVDMM, 8 * 0x813FC), "Mismatch in user data size");
}

TEST_F(Periphery, IoAhbRegistersArePiecesOfTheirDataAndDropAShortTail) {
  FRAMES expected;
  for (std::uint32_t k = 0; k < 6; ++k) {
    expected.push_back(little_endian_words({0x47B000 + k * 0x800}) + slice(m_data, k * 0x800, 0x800));
  }
  EXPECT_THAT(run(NPCF_BLOCK_IO_AHB, FBGEN_BLOCK_DATA_IOAHB, 6 * 0x800 + 0x7FC), ElementsAreArray(expected));
  EXPECT_EQ(block(NPCF_BLOCK_IO_AHB).get_number_of_potential_frames(), 6U);
  // A partial run counts the pieces of the data it has.
  block(NPCF_BLOCK_IO_AHB).set_data(FBGEN_BLOCK_DATA_IOAHB, m_data.data(), 8 * 2 * 0x800, nullptr);
  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("IO_AHB", 0, 0));
  EXPECT_EQ(block(NPCF_BLOCK_IO_AHB).get_number_of_frames(), 8U);
  EXPECT_EQ(block(NPCF_BLOCK_IO_AHB).get_number_of_potential_frames(), 2U);
  // Without data there is nothing to count.
  EXPECT_TRUE(run(NPCF_BLOCK_IO_AHB, FBGEN_BLOCK_DATA_IOAHB, 0).empty());
  EXPECT_EQ(block(NPCF_BLOCK_IO_AHB).get_number_of_potential_frames(), 0U);
  EXPECT_EQ(failure(NPCF_BLOCK_IO_AHB, FBGEN_BLOCK_DATA_IOAHB, 8 * 0x800 + 16), "User data is not DWORD aligned");
}

// The family file is the user's: a frame of no length, which the manager would cut its data into, is refused as it is
// loaded, with the file and the block.
TEST(PeripheryDevice, WithoutAFrameSizeIsRefusedWithItsFile) {
  try {
    const TEST_GENERATOR gen(periphery_device(0));
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("orvik_sector_family_npcf gives the data block UIB_MMR of frame "
                                                 "type OV_UIB_MMR frames of 0 words"));
  }
}

}  // namespace
