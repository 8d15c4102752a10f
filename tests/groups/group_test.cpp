// What a group refuses, and what it gives out after a refusal.
#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

using ::testing::HasSubstr;

// Three columns by two rows give six sectors: enough to put five on one thread, and to place a
// column's pair before or after sectors of other columns.
constexpr std::uint32_t COLUMNS = 3;
constexpr std::uint32_t ROWS = 2;

FBGEN_MGR_PARAM switches(FBGEN_LAYOUT layout, std::uint32_t pr_mode = 0) {
  return {.skip_sector_headers = 1,
          .compress = 1,
          .pr_mode = pr_mode,
          .four_cnoc_mode = fbgen_four_cnoc_mode(layout),
          .cram_dr_mode = 0};
}

// Loads one image into the CRAM block of every sector and processes all blocks, so that a test
// only has to choose sectors and collect them. The derived fixtures differ in the layout and PR
// mode they pass up.
class Group : public ::testing::Test {
 protected:
  // The device follows the layout: FOUR_CNOC gets the BK6 set, any other layout the OV7 set. The
  // geometries are read while m_gen is being initialised, so they must already exist by then.
  explicit Group(FBGEN_LAYOUT layout = FBGEN_LAYOUT::PLAIN, std::uint32_t pr_mode = 0)
      : m_gen(sample_core_pcfs(layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_FAMILY_BRISMARK : NPCF_FAMILY_ORVIK,
                               layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_DEVICE_BK6 : NPCF_DEVICE_OV7, COLUMNS, ROWS,
                               m_cram, m_eram),
              switches(layout, pr_mode)) {
    for (std::uint32_t x = 0; x < COLUMNS; ++x) {
      for (std::uint32_t y = 0; y < ROWS; ++y) {
        m_gen.sector(x, y)
            .get_block("CRAM", false)
            ->set_data(FBGEN_BLOCK_DATA_CRAM, m_image.data(), m_cram.image_bits(), nullptr);
      }
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and can't be
    // used in a constructor. A failure here is reported, but the test body still runs.
    EXPECT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  }

  // A CRAM group with these sectors, by array position, on thread 0.
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> group_of(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sectors) {
    // The caller owns the group. Blocks are added in the order of the list, which is their order
    // in the thread; the tests of column pairs depend on it.
    std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type("CRAM", "");
    for (const auto& [x, y] : sectors) {
      EXPECT_TRUE(group->add_mblock(m_gen->get_meta_block("SECTOR_ARRAY", x, y), 0));
    }
    return group;
  }

  // Members are initialised in this order, whatever the constructor's list says: m_image takes its
  // size from m_cram, and m_gen needs both geometries, so m_gen has to stay last.
  const SAMPLE_CRAM_GEOMETRY m_cram;
  const SAMPLE_ERAM_GEOMETRY m_eram;
  const BYTES m_image = random_bytes(m_cram.image_bits() / 8, 3, 0.1);
  TEST_GENERATOR m_gen;
};

TEST_F(Group, RefusesAThreadIndexAboveOneInEveryOperation) {
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}});
  // The data is collected first, so that a refusal below comes from the index and not from a group
  // that has nothing to give.
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  std::uint8_t byte = 0;
  // Each call is reduced to a bool that is true if anything was accepted or handed out. Index 2 is
  // the first one out of range, so null, zero and false all count as a refusal.
  const std::pair<const char*, std::function<bool()>> calls[]{
      {"add_mblock", [&] { return group->add_mblock(m_gen->get_meta_block("SECTOR_ARRAY", 1, 0), 2); }},
      {"add_dblock", [&] { return group->add_dblock(m_gen.sector(1, 0).get_block("CRAM", false), 2); }},
      {"group_num_blocks", [&] { return group->group_num_blocks(2) != 0; }},
      {"block", [&] { return group->block(0, 2) != nullptr; }},
      {"get_thread_size", [&] { return group->get_thread_size(2) != 0; }},
      {"get_thread_data", [&] { return group->get_thread_data(&byte, 1, 2); }},
      {"is_thread_active", [&] { return group->is_thread_active(2); }},
      {"get_comp_ratio", [&] { return group->get_comp_ratio(2) != 0; }},
      {"get_2d_setup_size", [&] { return group->get_2d_setup_size(2) != 0; }},
      {"get_2d_setup_data", [&] { return group->get_2d_setup_data(&byte, 2) != 0; }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_FALSE(call()) << name;
    EXPECT_EQ(msg_last_error(), "thr_index < OV_MAX_DC_THREADS") << name;
  }
  // Index 1 is still in range. No block was added to that thread, and its ratio reads 100.
  EXPECT_EQ(group->get_comp_ratio(1), 100U);
}

TEST_F(Group, HandsOutNoMoreThanItHas) {
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}, {1, 0}});
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  const std::uint32_t size = group->get_thread_size(0);
  ASSERT_GT(size, 0U);
  // The buffer is 16 bytes longer than the stream and the call is told the full length. It must
  // succeed and leave the 0xA5 filling behind the stream untouched.
  BYTES thread(size + 16, 0xA5);
  ASSERT_TRUE(group->get_thread_data(thread.data(), size + 16, 0));
  EXPECT_EQ(BYTES(thread.begin() + size, thread.end()), BYTES(16, 0xA5));
  // An inactive thread has no stream to copy from.
  EXPECT_TRUE(group->get_thread_data(nullptr, 100, 1));

  // Unlike thread data, a descriptor request even one byte too long is refused outright.
  BYTES descriptor(group->get_group_descriptor_size() + 1);
  EXPECT_FALSE(group->get_group_descriptor_data(descriptor.data(), descriptor.size()));
  EXPECT_EQ(msg_last_error(), "bytes <= m_DescriptorSize");
}

// Descriptor records and bus selectors exist for four blocks of a thread.
TEST_F(Group, RefusesAFifthBlockAndThenHasNothing) {
  // Adding the fifth sector succeeds; the limit is enforced in collect_data, after which the sizes
  // read zero.
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}});
  EXPECT_FALSE(group->collect_data(false));
  EXPECT_EQ(msg_last_error(), "num_blks can't be greater than array boundary");
  EXPECT_EQ(group->get_group_descriptor_size(), 0U);
  EXPECT_EQ(group->get_group_full_size(), 0U);
  EXPECT_FALSE(group->is_thread_active(0));
}

class FourCnocGroup : public Group {
 protected:
  FourCnocGroup() : Group(FBGEN_LAYOUT::FOUR_CNOC) {}
};

TEST_F(FourCnocGroup, NamesTheColumnLimitBeforeTheBlockLimit) {
  // Five sectors in columns 0, 0, 1, 1 and 2 break both limits, so the message tells which check
  // comes first.
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}});
  EXPECT_FALSE(group->collect_data(false));
  EXPECT_THAT(msg_last_error(), HasSubstr("dc_blk_count must be < max 4 sector x columns per DC in block group"));
  EXPECT_EQ(group->get_group_full_size(), 0U);
}

// A column's two sectors lead the thread or end it: a pair in its middle is refused.
TEST_F(FourCnocGroup, TakesAColumnsPairFirstOrLastOnly) {
  EXPECT_TRUE(group_of({{1, 0}, {1, 1}, {0, 0}})->collect_data(false)) << msg_last_error();
  EXPECT_TRUE(group_of({{0, 0}, {2, 0}, {1, 0}, {1, 1}})->collect_data(false)) << msg_last_error();
  // Column 1's pair takes positions 1 and 2 here and is refused, though it ends the thread. The
  // accepted pairs above start at positions 0 and 2.
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_FALSE(group->collect_data(false));
  EXPECT_EQ(msg_last_error(), "Sectors with same sector x column must be grouped before others in block group");
}

class PartialGroup : public Group {
 protected:
  PartialGroup() : Group(FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_ROWS) {}
};

TEST_F(PartialGroup, RefusesARangePastTheLastFrame) {
  const std::uint32_t frames = m_gen.sector(0, 0).get_block("CRAM", false)->get_number_of_frames();
  ASSERT_GT(frames, 0U);
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of({{0, 0}});
  // Both ends of a range are inclusive and frames count from 0: with 100 frames, 98 to 100 is one
  // too far and 98 to 99 fits. Setting the range succeeds either way; collect_data is what checks
  // it.
  ASSERT_TRUE(group->set_sector_frame_range(frames - 2, frames, 0, 0, 1, "CRAM", false));
  EXPECT_FALSE(group->collect_data(false));
  EXPECT_THAT(msg_last_error(), HasSubstr("passes the block's last frame"));

  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> fitting = group_of({{0, 0}});
  ASSERT_TRUE(fitting->set_sector_frame_range(frames - 2, frames - 1, 0, 0, 1, "CRAM", false));
  EXPECT_TRUE(fitting->collect_data(false)) << msg_last_error();
}

// Only "CRAM" and "ERAM" groups have PR masks. A group of another type sends every frame, in PR too.
TEST(PartialGroupWithoutMasks, SendsEveryFrame) {
  const SAMPLE_CRAM_GEOMETRY cram;
  SAMPLE_PCF_SET pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {});
  // The extra block must be in the PCF set before the generator is built from it. It shares the
  // geometry of the CRAM block, so an image of cram.image_bits() fits it.
  pcfs.sector_family().data_block(NPCF_BLOCK_CRAM_HIPI, {NPCF_FRAME_OV_CRAM});
  sample_add_cram(pcfs.sector_device(), cram, NPCF_BLOCK_CRAM_HIPI);
  TEST_GENERATOR gen(pcfs, switches(FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_ROWS));
  const BYTES image = random_bytes(cram.image_bits() / 8, 4, 0.1);
  FBGEN_IBLOCK& block = *gen.sector(0, 0).get_block("CRAM_HIPI", false);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
  ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();

  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
  group->set_group_type("CRAM_HIPI", "");
  ASSERT_TRUE(group->add_mblock(gen->get_meta_block("SECTOR_ARRAY", 0, 0), 0));
  // No frame range was set, although the PR mode is on.
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  BYTES compressed(group->get_thread_size(0));
  ASSERT_TRUE(group->get_thread_data(compressed.data(), compressed.size(), 0));
  std::uint32_t frames = 0;
  for (const STREAM_RECORD& record : read_thread_stream(inflate_raw(compressed))) {
    // Everything but a wait counts as a frame. A PR command is a data record, so one in this
    // stream would push the total past the block's number of frames.
    frames += record.m_type != STREAM_WAIT ? 1 : 0;
  }
  EXPECT_EQ(frames, block.get_number_of_frames());
  // Keeps the comparison above from passing with zero on both sides.
  EXPECT_GT(frames, 0U);
}

}  // namespace
