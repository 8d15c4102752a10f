// The waits that a thread stream puts after the frames of each kind of block, and the channels of bead buses. The
// stream goes by the block's type alone, so every block here makes its frames as IO_AHB registers do.
#include "blocks/fbgen_dblock.h"
#include "fbgen_imblock_group.h"
#include "partial_stream.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

constexpr std::uint32_t FRAMES = 2;
constexpr std::uint32_t PIECE_BYTES = 0x800;

SAMPLE_PCF_SET typed_device(NPCF_BLOCK_TYPE type, std::uint32_t sectors) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().top_level_headers();
  pcfs.add_array(sectors, 1)
      .sector_family()
      .sector_headers()
      .data_block(type, {.frame_type = NPCF_FRAME_OV_IO_AHB, .frame_words = 0x200});
  // Every group reads the CRAM grid of the sectors.
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_SIZE, 1, {4})
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_FRAME_SIZE, 1, {4});
  // And ERAM groups its columns.
  pcfs.sector_device()
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COL_COUNT, {80})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, {40})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_DRAS_ERAM, {0, 80});
  return pcfs;
}

// A frame of one address word and a piece.
STREAM_RECORD frame(std::uint32_t channel, std::uint32_t slot) {
  return {.m_channel = channel, .m_slot = slot, .m_words = 1 + PIECE_BYTES / 4};
}

// One block of the type in each of `sectors` sectors, all on thread 0, added as data blocks to a group of no type of
// its own, or else as sectors to a group of the block's type; not yet collected. Each block holds `data`.
std::unique_ptr<FBGEN_IMBLOCK_GROUP> group_of(const TEST_GENERATOR& gen, const BYTES& data, NPCF_BLOCK_TYPE type,
                                              std::uint32_t sectors, const char* variant = "", bool by_sector = false,
                                              bool interleaved = false) {
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
  group->set_group_type(by_sector ? std::string(NPCF_BLOCK_TYPE_NAMES[type]) : "X", "");
  group->enable_interleaving(interleaved);
  for (std::uint32_t x = 0; x < sectors; ++x) {
    FBGEN_DBLOCK& block = *gen.sector(x, 0).find_block_as<FBGEN_DBLOCK>(type);
    block.set_fenra_variant(variant);
    block.set_data(FBGEN_BLOCK_DATA_IOAHB, data.data(), 8 * data.size(), nullptr);
    EXPECT_TRUE(block.process(false)) << msg_last_error();
    EXPECT_TRUE(by_sector ? group->add_mblock(gen->get_meta_block("SECTOR_ARRAY", x, 0), 0)
                          : group->add_dblock(&block, 0));
  }
  return group;
}

// The same group's thread records in order.
std::vector<STREAM_RECORD> stream_of(NPCF_BLOCK_TYPE type, std::uint32_t sectors, const char* variant = "",
                                     bool by_sector = false, bool interleaved = false) {
  const TEST_GENERATOR gen(typed_device(type, sectors), {.skip_sector_headers = 1, .compress = 1});
  const BYTES data = random_bytes(FRAMES * PIECE_BYTES);
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group =
      group_of(gen, data, type, sectors, variant, by_sector, interleaved);
  EXPECT_TRUE(group->collect_data(false)) << msg_last_error();
  BYTES compressed(group->get_thread_size(0));
  EXPECT_TRUE(group->get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), 0));
  return compared_fields(read_thread_stream(inflate_raw(compressed)), {.m_slot = true});
}

TEST(TypeStream, WaitsAfterEachFrameAsItsBlockTypeNeeds) {
  const struct {
    NPCF_BLOCK_TYPE type;
    const char* variant;
    std::vector<STREAM_RECORD> waits;
  } cases[] = {
      {NPCF_BLOCK_IO_AHB, "", {}},
      {NPCF_BLOCK_ERAM, "", {stream_wait(0, 1, 100)}},  // on device OV7 outside partial reconfiguration
      {NPCF_BLOCK_IO_CSR, "", {stream_wait(0, 0, 200)}},
      {NPCF_BLOCK_IO_BBUS, "", {stream_wait(0, 0, 200)}},
      {NPCF_BLOCK_AIB_CSR, "", {stream_wait(0, 1, 1000)}},
      {NPCF_BLOCK_UIB_BBUS, "", {stream_wait(0, 0, 1024)}},
      {NPCF_BLOCK_UIB_CSR, "", {stream_wait(0, 0, 1024)}},
      {NPCF_BLOCK_DIB_BBUS, "", {stream_wait(0, 0, 1024)}},
      {NPCF_BLOCK_UIB_MMR, "", {stream_wait(0, 0, 1024)}},
      {NPCF_BLOCK_XCVR_DVMM, "", {stream_wait(0, 1, 1024), stream_wait(0, 0, 15360)}},
      {NPCF_BLOCK_HNOC_DVMM, "", {stream_wait(0, 1, 1024)}},
      {NPCF_BLOCK_HNOC_AXI4LITE, "", {stream_wait(0, 1, 1024)}},
      {NPCF_BLOCK_DVMM2, "", {stream_wait(0, 1, 15360)}},
      {NPCF_BLOCK_FENRA_CSR, "", {stream_wait(0, 1, 4048)}},
      {NPCF_BLOCK_HIP_DVMM, "", {stream_wait(0, 1, 4048)}},
      {NPCF_BLOCK_EHIP_DVMM, "", {stream_wait(0, 1, 4048)}},
      // A tile that tells when it is ready needs only a short pause after a frame of data.
      {NPCF_BLOCK_DVMM2, "15780", {stream_wait(0, 1, 1024)}},
      {NPCF_BLOCK_DVMM2, "15771", {stream_wait(0, 1, 1024)}},
      // The end of a round over the bead buses, after each frame of the last.
      {NPCF_BLOCK_BBUS, "", {stream_wait(0, 1, 100), stream_wait(16, 0, 4)}},
  };
  for (const auto& [type, variant, waits] : cases) {
    std::vector<STREAM_RECORD> expected;
    for (std::uint32_t f = 0; f < FRAMES; ++f) {
      expected.push_back(frame(0, 0));
      expected.insert(expected.end(), waits.begin(), waits.end());
    }
    EXPECT_EQ(stream_of(type, 1, variant), expected) << NPCF_BLOCK_TYPE_NAMES[type] << ' ' << variant;
  }
}

// The CNOC words of a group's wait templates, each found in the descriptor in front of the NOP's CNT word 0x0F and its
// zero second word and tail. The sample array has no NOP addresses, so nothing is written over the layout's NOP word.
std::vector<std::uint32_t> wait_cnoc_words(std::uint32_t four_cnoc_mode) {
  constexpr std::uint32_t NOP_CNT = 0x0F;
  const TEST_GENERATOR gen(typed_device(NPCF_BLOCK_IO_CSR, 1),
                           {.skip_sector_headers = 1, .compress = 1, .four_cnoc_mode = four_cnoc_mode});
  const BYTES data = random_bytes(FRAMES * PIECE_BYTES);
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
  group->set_group_type("X", "");
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_IO_CSR);
  block.set_data(FBGEN_BLOCK_DATA_IOAHB, data.data(), 8 * data.size(), nullptr);
  EXPECT_TRUE(block.process(false)) << msg_last_error();
  EXPECT_TRUE(group->add_dblock(&block, 0));
  EXPECT_TRUE(group->collect_data(false)) << msg_last_error();
  BYTES descriptor(group->get_group_descriptor_size());
  EXPECT_TRUE(group->get_group_descriptor_data(descriptor.data(), static_cast<std::uint32_t>(descriptor.size())));
  const std::vector<std::uint32_t> words = words_of(descriptor, 0, descriptor.size() / 4);
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (words[i + 1] == NOP_CNT && words[i + 2] == 0 && words[i + 3] == 0) {
      found.push_back(words[i]);
    }
  }
  return found;
}

// The NOP word is 0xFBF00000 when four_cnoc_mode is 0, and 0 for every other mode.
TEST(TypeStream, SendsItsWaitsToTheNopWordOfTheLayoutMode) {
  for (const auto& [mode, word] : {std::pair{0U, 0xFBF00000U}, {1U, 0U}, {2U, 0U}, {3U, 0U}}) {
    EXPECT_THAT(wait_cnoc_words(mode), testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(word)))
        << "four_cnoc_mode " << mode;
  }
}

// The bead buses of a thread take turns, and frame i takes the template of bus i mod n, four channels to a sector
// thread. A thread of more than four sectors has no records of them, so it may hold more blocks than other threads.
TEST(TypeStream, NumbersTheBeadBusesOfAThreadByTheirTurn) {
  for (const std::uint32_t buses : {2U, 4U, 8U}) {
    std::vector<STREAM_RECORD> expected;
    for (std::uint32_t slot = 0; slot < FRAMES * buses; ++slot) {
      const std::uint32_t bus = slot % buses;
      expected.push_back(frame(bus % 4, bus / 4));
      if (bus == buses - 1) {
        expected.push_back(stream_wait(0, 1, 100));
        expected.push_back(stream_wait(16, 0, 4));
      }
    }
    EXPECT_EQ(stream_of(NPCF_BLOCK_BBUS, buses, "", true, true), expected) << buses;
  }
}

// A group of one bead-bus thread over the first sectors of the row, each with the same data; null where a block or a
// sector is not taken.
std::unique_ptr<FBGEN_IMBLOCK_GROUP> bead_bus_group(const TEST_GENERATOR& gen, std::uint32_t buses, bool interleaved) {
  const BYTES data = random_bytes(FRAMES * PIECE_BYTES);
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
  group->set_group_type("BBUS", "");
  group->enable_interleaving(interleaved);
  for (std::uint32_t x = 0; x < buses; ++x) {
    FBGEN_DBLOCK& block = *gen.sector(x, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_BBUS);
    block.set_data(FBGEN_BLOCK_DATA_IOAHB, data.data(), 8 * data.size(), nullptr);
    if (!block.process(false) || !group->add_mblock(gen->get_meta_block("SECTOR_ARRAY", x, 0), 0)) {
      ADD_FAILURE() << msg_last_error();
      return nullptr;
    }
  }
  return group;
}

// A frame's channel is its number masked by the count of buses less one, which names another bus's template for three
// buses, and for any without turns: such a thread is refused, with no data.
TEST(TypeStream, RefusesABeadBusThreadWhoseFramesWouldReachAnotherBus) {
  for (const auto& [buses, interleaved] : {std::pair{3U, true}, {2U, false}, {4U, false}}) {
    const TEST_GENERATOR gen(typed_device(NPCF_BLOCK_BBUS, buses), {.skip_sector_headers = 1, .compress = 1});
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = bead_bus_group(gen, buses, interleaved);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->collect_data(false)) << buses;
    EXPECT_EQ(msg_last_error(), fmt::format("A bead-bus thread of {} blocks would send a block's frames to another's "
                                            "template; its blocks must take turns, and number 1, 2, 4 or 8",
                                            buses));
    EXPECT_EQ(group->get_group_full_size(), 0U);
  }
}

// A partial thread's PR ranges have room for four blocks. The plain layout leaves those of a bead-bus thread as they
// are, and takes one of eight blocks; the four-CNOC layout stitches them, and refuses it as any other input.
TEST(TypeStream, RefusesAPartialBeadBusThreadOfEightWhereItsRangesAreStitched) {
  constexpr std::uint32_t BUSES = 8;
  for (const auto& [layout, taken] : {std::pair{FBGEN_LAYOUT::PLAIN, true}, {FBGEN_LAYOUT::FOUR_CNOC, false}}) {
    const TEST_GENERATOR gen(typed_device(NPCF_BLOCK_BBUS, BUSES),
                             {.skip_sector_headers = 1,
                              .compress = 1,
                              .pr_mode = FBGEN_OV_PR_ROWS,
                              .four_cnoc_mode = static_cast<std::uint32_t>(layout)});
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = bead_bus_group(gen, BUSES, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->collect_data(false), taken) << msg_last_error();
    if (!taken) {
      EXPECT_EQ(msg_last_error(), "blk_count can't be greater than array boundary");
      EXPECT_EQ(group->get_group_full_size(), 0U);
    }
  }
}

// Settings give some waits, and a wait's cycles go into the length field of its header, which is 14 bits wide in these
// parameter files: the longest that fits is written whole, and one cycle more is refused, as the field would keep
// only its low bits.
TEST(TypeStream, RefusesAWaitLongerThanItsHeaderHolds) {
  constexpr std::uint32_t MOST_CYCLES = (1U << 14) - 1;
  const struct {
    NPCF_BLOCK_TYPE type;
    const char* variant;
    const char* setting;
    STREAM_RECORD wait;
  } cases[] = {
      {NPCF_BLOCK_UIB_MMR, "", "fbgen_uibmmr_dly", stream_wait(0, 0, MOST_CYCLES)},
      {NPCF_BLOCK_XCVR_DVMM, "", "fbgen_cssm_dvmm_delay_size", stream_wait(0, 0, MOST_CYCLES)},
      {NPCF_BLOCK_BBUS, "", "fbgen_ov_bbus_iph_dly", stream_wait(0, 1, MOST_CYCLES)},
      {NPCF_BLOCK_DVMM2, "15780", "fbgen_pxn_nop_delay_size", stream_wait(0, 1, MOST_CYCLES)},
  };
  for (const auto& [type, variant, setting, wait] : cases) {
    {
      const SCOPED_SETTING most(setting, std::to_string(MOST_CYCLES));
      EXPECT_THAT(stream_of(type, 1, variant), ::testing::Contains(wait)) << setting;
    }
    const SCOPED_SETTING too_many(setting, std::to_string(MOST_CYCLES + 1));
    const TEST_GENERATOR gen(typed_device(type, 1), {.skip_sector_headers = 1, .compress = 1});
    const BYTES data = random_bytes(FRAMES * PIECE_BYTES);
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of(gen, data, type, 1, variant);
    EXPECT_FALSE(group->collect_data(false)) << setting;
    EXPECT_EQ(msg_last_error(),
              "A wait of 16384 cycles does not fit in a header of the stream, which holds at most 16383: give the "
              "setting of the wait a smaller value")
        << setting;
    EXPECT_EQ(group->get_group_full_size(), 0U) << setting;
  }
}

}  // namespace
