// Prediction of the frames that the CRAM and ERAM managers make.
#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "prediction_fixture.h"

namespace {

// Both sectors hold the same CRAM and ERAM images, given before anything runs, so run() reads back
// just the blocks of the sector at x = 1.
class PredictedSectors : public testing::Test {
 protected:
  PredictedSectors() {
    for (const std::uint32_t x : {0, 1}) {
      block(x, "CRAM").set_data(FBGEN_BLOCK_DATA_CRAM, m_cram_image.data(), m_cram.image_bits(), nullptr);
      block(x, "ERAM").set_data(FBGEN_BLOCK_DATA_ERAM, m_eram_image.data(), m_eram.image_bits(), nullptr);
    }
  }

  FBGEN_IBLOCK& block(std::uint32_t x, const std::string& name) { return *m_gen.sector(x, 0).get_block(name, false); }

  // The libraries, and the frames as they are after prediction.
  FRAMES run() {
    EXPECT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
    FRAMES results{libraries_of(m_gen)};
    for (const std::string name : {"CRAM", "ERAM"}) {
      block(1, name).read_block_data(results.emplace_back(block(1, name).get_block_size()).data());
    }
    return results;
  }

  // The images take their sizes from the two geometries and m_gen is built from them too, so the
  // geometries must stay declared first.
  const SAMPLE_CRAM_GEOMETRY m_cram{.frames_per_row = 30};
  const SAMPLE_ERAM_GEOMETRY m_eram;
  const BYTES m_cram_image = random_bytes(m_cram.image_bits() / 8, 1, 0.3);
  const BYTES m_eram_image = random_bytes(m_eram.image_bits() / 8, 2, 0.3);
  TEST_GENERATOR m_gen{sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK1, 2, 1, m_cram, m_eram),
                       {.skip_sector_headers = 1, .two_d_enables = 11, .four_cnoc_mode = 1, .cram_bbm_mode = 1}};
};

TEST_F(PredictedSectors, ComeOutTheSameOnEveryRun) {
  const FRAMES first = run();
  // CRAM's part is 2 * 48 * 30 = 2880 bytes; with the 2560 of ERAM that makes 5440.
  EXPECT_EQ(first[0].size(), 2 * (8 + 8 + 16 + 16) * 30 + ERAM_FRAME_BYTES);
  EXPECT_TRUE(run() == first);
  m_gen->clear_2d_data();
  EXPECT_TRUE(run() == first);
}

TEST_F(PredictedSectors, AreListedLaterWhenTheHostDefersIt) {
  // One ERAM block is processed by hand here. The other ERAM block and both CRAM blocks are
  // skipped, so the one library that can turn up later is this block's, of exactly
  // ERAM_FRAME_BYTES.
  ASSERT_TRUE(block(1, "ERAM").process(true));
  m_gen.sector(0, 0).skip_block_processing("ERAM");
  for (const std::uint32_t x : {0, 1}) {
    m_gen.sector(x, 0).skip_block_processing("CRAM");
  }
  EXPECT_EQ(run()[0].size(), 0U);
  m_gen->register_all_blocks_2d_engine();
  EXPECT_EQ(run()[0].size(), ERAM_FRAME_BYTES);
  m_gen->reset_all_blocks();
  EXPECT_EQ(run()[0].size(), ERAM_FRAME_BYTES);
}

TEST_F(PredictedSectors, HaveTheirSetUpAnnouncedForAGroup) {
  run();
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
  ASSERT_TRUE(group->add_dblock(&block(0, "CRAM"), 1));
  BYTES record(24);
  // The return value is the number of bytes written, so a refused call gives 0 and leaves its
  // reason in msg_last_error().
  ASSERT_EQ(m_gen->copy_decomp_setup(record.data(), 24, 1, group.get(), 0, false), 24U);
  EXPECT_EQ(cvtl_load<std::uint32_t>(&record[8]), 1U) << "pages";
  EXPECT_EQ(cvtl_load<std::uint32_t>(&record[16]), 4U) << "the kind of data";
  EXPECT_EQ(m_gen->copy_decomp_setup(record.data(), 24, 0, group.get(), 0, false), 0U);
  EXPECT_EQ(msg_last_error(), "data_size > 0");
}

}  // namespace
