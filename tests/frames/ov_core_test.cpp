// The CRAM and ERAM frames of the sectors of the two layouts.
#include "frames_fixture.h"
#include "pcf/sample_core_pcf.h"

namespace {

using ::testing::HasSubstr;

const FBGEN_MGR_PARAM NO_HEADERS{.skip_sector_headers = 1, .cram_dr_mode = 0};

bool bit_of(const BYTES& bytes, std::uint64_t bit) { return (bytes[bit / 8] >> (bit % 8) & 1) != 0; }

// A four-CNOC sector whose ERAM has a spare block row between its rows.
struct FOUR_CNOC_ERAM {
  const SAMPLE_CRAM_GEOMETRY cram;
  const SAMPLE_ERAM_GEOMETRY eram{.block_rows = 3, .spare_rows = {1}};
  TEST_GENERATOR gen{sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, 1, 1, cram, eram),
                     {.skip_sector_headers = 1, .four_cnoc_mode = 1, .cram_dr_mode = 0}};
  BYTES image = random_bytes(eram.image_bits() / 8, 5, 0.3);
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);

  FOUR_CNOC_ERAM() { block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), eram.image_bits(), nullptr); }

  // A frame is one memory block, its last row first; the spare block row is skipped.
  BYTES expected_frame(std::uint32_t frame) const {
    const std::uint32_t block_row = frame / eram.blocks_across;
    const std::uint32_t first_row = (block_row + (block_row >= 1 ? 1 : 0)) * eram.rows_per_block;
    const std::uint32_t first_col = frame % eram.blocks_across * eram.cols_per_block;
    BYTES bytes(eram.rows_per_block * eram.cols_per_block / 8);
    std::uint64_t out = 0;
    for (std::uint32_t row = first_row + eram.rows_per_block; row-- > first_row;) {
      for (std::uint32_t col = 0; col < eram.cols_per_block; ++col, ++out) {
        cvtl_set_bit(bytes.data(), out, bit_of(image, std::uint64_t{row} * eram.col_count() + first_col + col));
      }
    }
    return bytes;
  }
};

TEST(OvEramFrames, SkipTheSpareRowsOnEveryRunAndInEveryRange) {
  FOUR_CNOC_ERAM f;
  FRAMES expected;
  for (std::uint32_t frame = 0; frame < f.eram.block_rows * f.eram.blocks_across; ++frame) {
    expected.push_back(f.expected_frame(frame));
  }
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(f.gen->do_all_blocks()) << msg_last_error();
    EXPECT_TRUE(frames_of(f.block) == expected) << "run " << run;
    f.gen->reset_all_blocks();
  }
  // A range that starts after the spare row.
  f.block.clear_frames();
  ASSERT_TRUE(f.gen.sector(0, 0).do_partial_block("ERAM", 3, 4)) << msg_last_error();
  EXPECT_TRUE(frames_of(f.block) == (FRAMES{expected[3], expected[4]}));
}

struct PLAIN_CRAM {
  const SAMPLE_CRAM_GEOMETRY cram{};
  TEST_GENERATOR gen{sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {}), NO_HEADERS};
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
};

TEST(OvCramFrames, NeedAnImageOfTheRightSizeOrNone) {
  PLAIN_CRAM f;
  const BYTES image(f.cram.image_bits() / 8 + 1, 0xFF);
  f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), 0, nullptr);
  EXPECT_TRUE(f.gen->do_all_blocks()) << msg_last_error();
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);

  for (const std::uint32_t bits : {f.cram.image_bits() - 8, f.cram.image_bits() + 8}) {
    f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), bits, nullptr);
    f.gen->reset_all_blocks();
    EXPECT_FALSE(f.gen->do_all_blocks()) << bits;
    EXPECT_THAT(msg_last_error(), HasSubstr("Mismatch in user data size")) << bits;
    EXPECT_FALSE(f.gen.sector(0, 0).do_partial_block("CRAM", 0, 0)) << bits;
    EXPECT_THAT(msg_last_error(), HasSubstr("Mismatch in user data size")) << bits;
    EXPECT_FALSE(f.gen->dump_expected_data(f.gen.folder().path("dump"))) << bits;
  }
}

TEST(OvCramFrames, ThatCannotBeDumpedAreAnInputError) {
  PLAIN_CRAM f;
  const BYTES image(f.cram.image_bits() / 8, 0x5A);
  f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), f.cram.image_bits(), nullptr);
  const std::string file = f.gen.folder().write("file", "");
  EXPECT_FALSE(f.gen->dump_expected_data(file + "/below"));
  EXPECT_NE(msg_last_error(), "");
}

// 0xFFFFFFFE and 0xFFFFFFFF in a bit map name no SOF bit.
TEST(OvCramFrames, LeaveTheBitsOfUnmappedEntriesClear) {
  const SAMPLE_CRAM_GEOMETRY cram;
  SAMPLE_PCF_SET pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {});
  std::vector<std::uint32_t> map = cram.bit_map(false);
  map[0] = 0xFFFFFFFE;
  map[3] = 0xFFFFFFFF;
  pcfs.sector_device().row_argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_RBF_TO_SOF_MAP, map);
  TEST_GENERATOR gen(pcfs, NO_HEADERS);
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image(cram.image_bits() / 8, 0xFF);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
  ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();
  for (const BYTES& frame : frames_of(block)) {
    EXPECT_EQ(frame[0], 0xF6);
    EXPECT_EQ(frame[1], 0xFF);
  }
}

}  // namespace
