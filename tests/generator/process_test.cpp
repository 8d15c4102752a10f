/*
 * Runs the generator over small sample devices and checks processing, block lookup and output,
 * both when they succeed and when they fail. A static block reads 0 until it is processed, so its
 * word tells whether processing reached it. Calls meant for the host report failure through their
 * return value and msg_last_error(), while internal ones raise an internal error. The output tests
 * write below the generator's own folder.
 */
#include <filesystem>

#include "blocks/fbgen_sblock.h"
#include "test_generator.h"

namespace {

using testing::HasSubstr;

// A static block of one word, which holds `value` once it is processed. With a `word_index` above 0 it fails.
NPCF_BLOCK_DESCRIPTOR constant_block(NPCF_BLOCK_TYPE type, std::uint32_t value, std::uint32_t word_index = 0) {
  // The block has one word, so index 0 is the only one inside it, and index 1 makes processing
  // fail here.
  return {.type = type, .is_static = true, .config_words = 1, .const_data = {{value, word_index}}};
}

// One column of two sectors. SYNC3 exists only inside the sectors, so its value shows that
// processing went down into them.
SAMPLE_PCF_SET small_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family()
      .block(constant_block(NPCF_BLOCK_SYNC1, 0x12345678))
      .data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS})
      .block(constant_block(NPCF_BLOCK_SYNC2, 0x9ABCDEF0));
  pcfs.add_array(1, 2).sector_family().block(constant_block(NPCF_BLOCK_SYNC3, 3));
  return pcfs;
}

std::uint32_t word_of(const FBGEN_GEN& gen, NPCF_BLOCK_TYPE type) {
  return gen.find_block_as<FBGEN_SBLOCK>(type)->get_dword_data(0);
}

TEST(Processing, ReachesTheSectorsAndPassesOverSkippedBlocks) {
  const TEST_GENERATOR gen(small_device());
  gen->skip_block_processing("SYNC2");
  // PAD1 is not in this device: skipping a name that has no block must not fail the run.
  gen->skip_block_processing("PAD1");
  EXPECT_TRUE(gen->do_all_blocks());
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_SYNC1), 0x12345678U);
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_SYNC2), 0U);
  EXPECT_EQ(word_of(gen.sector(0, 1), NPCF_BLOCK_SYNC3), 3U);
}

// SYNC1 fails before SYNC2 gets its turn, so SYNC2 stays 0 instead of 7. The header's word is a
// linked size, and its 2 shows that links are resolved although the run returns false.
TEST(Processing, StopsAtAFailedBlockButStillUpdatesLinks) {
  NPCF_OB_DATA length = sample_option(NPCF_OB_DATA_LINK_BLOCK_SIZE, 0, 32);
  length.link = 1 << 16 | 2;
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  pcfs.family()
      .static_block(NPCF_BLOCK_CB_HEADER1, 1, {sample_dyn_data(NPCF_DYN_DATA_LINK_BLOCK_SIZE, 32, {length})})
      .block(constant_block(NPCF_BLOCK_SYNC1, 1, 1))
      .block(constant_block(NPCF_BLOCK_SYNC2, 7));
  const TEST_GENERATOR gen(pcfs);
  EXPECT_FALSE(gen->do_all_blocks());
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_SYNC2), 0U);
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_CB_HEADER1), 2U);
}

TEST(Processing, OfOneBlockNeedsABlockOfTheRightKind) {
  const TEST_GENERATOR gen(small_device());
  EXPECT_TRUE(gen->do_block("SYNC2"));
  // Only the named block is processed, not those that come before it.
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_SYNC1), 0U);
  EXPECT_FALSE(gen->do_block("PAD1"));
  // Partial processing takes a data block and refuses a static one, whereas adjust_num_frames
  // accepts the static SYNC1.
  EXPECT_TRUE(gen->do_partial_block("BBUS", 0, 0));
  EXPECT_FALSE(gen->do_partial_block("SYNC1", 0, 0));
  EXPECT_TRUE(gen->adjust_num_frames("SYNC1", 1));
}

TEST(Blocks, AreClonedProcessedAndApartFromTheGenerator) {
  const TEST_GENERATOR gen(small_device());
  // With true, get_block hands over a processed copy that the caller must delete. The generator's
  // own block stays unprocessed.
  const std::unique_ptr<FBGEN_IBLOCK> clone(gen->get_block("SYNC1", true));
  EXPECT_EQ(dynamic_cast<FBGEN_SBLOCK&>(*clone).get_dword_data(0), 0x12345678U);
  EXPECT_EQ(word_of(*gen.get(), NPCF_BLOCK_SYNC1), 0U);
  EXPECT_EQ(gen->max_block_index(), 4U);
}

TEST(Blocks, OfTheWrongKindAreTheHostsErrorOnlyWhenTheHostAsks) {
  const TEST_GENERATOR gen(small_device());
  EXPECT_EQ(gen->get_block("BBUS", true), nullptr);
  EXPECT_EQ(msg_last_error(), "sblock != nullptr");
  EXPECT_EQ(gen->get_meta_block("SYNC1", 0, 0), nullptr);
  EXPECT_EQ(msg_last_error(), "meta_block != nullptr");
  EXPECT_INTERNAL_ERROR(gen->clone_block(NPCF_BLOCK_BBUS), "sblock != nullptr");
  EXPECT_INTERNAL_ERROR(gen->find_sector(NPCF_BLOCK_IO_ARRAY, 0, 0), "meta_block != nullptr");
}

TEST(Output, IsTheDatTextOfAllBlocksInOrder) {
  const TEST_GENERATOR gen(small_device());
  ASSERT_TRUE(gen->do_all_blocks());
  const std::string path = gen.folder().path("out.dat");
  ASSERT_TRUE(gen->write_to_file(path, FBGEN_OUTPUT_DAT));
  const std::string text = read_file(path);
  // Each word is written as two halves, the low one first: 0x12345678 gives 5678 and then 1234.
  EXPECT_THAT(text, testing::MatchesRegex("5678.*SYNC1.*\n1234\nDEF0.*SYNC2.*\n9ABC\n"));

  EXPECT_FALSE(gen->write_to_file(path, FBGEN_OUTPUT_RBF));
  EXPECT_EQ(msg_last_error(), "Invalid output format");
  EXPECT_FALSE(gen->write_to_file(gen.folder().path("nowhere/out.dat"), FBGEN_OUTPUT_DAT));
  EXPECT_THAT(msg_last_error(), HasSubstr("nowhere/out.dat"));
  {
    // Files are limited to 4 bytes until the closing brace, so this write cannot finish.
    const SCOPED_FILE_SIZE_LIMIT full_disk(4);
    EXPECT_FALSE(gen->write_to_file(path, FBGEN_OUTPUT_DAT));
  }
  // A failed write must leave the earlier file whole, neither cut short nor replaced.
  EXPECT_EQ(read_file(path), text);
}

TEST(Output, OfGoldenImagesHasADirectoryForEachSector) {
  const TEST_GENERATOR gen(small_device());
  // Missing parent directories are created, and a trailing slash is accepted.
  for (const std::string dir : {"a/b", "c/"}) {
    ASSERT_TRUE(gen->dump_expected_data(gen.folder().path(dir)));
    EXPECT_TRUE(std::filesystem::is_directory(gen.folder().path(dir + "/SECTOR_ARRAYX0Y1")));
  }
  EXPECT_FALSE(gen->dump_expected_data(gen.folder().path("ov7/below_a_file")));
  EXPECT_EQ(msg_last_error(), "Invalid path for dumping golden image");
}

}  // namespace
