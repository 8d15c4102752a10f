/*
 * Runs the 2D prediction on small hand-made frames and pins down its records, layouts, libraries
 * and targets. A test builds device data, a TEST_GENERATOR with chosen switches and
 * PREDICTED_BLOCKs that hold frames; do_all_blocks() or an engine's run() then predicts, and the
 * test reads back codes and bytes. Code 0 means sent as it is, 1 all zero, 2 and 3 equal to
 * library 0 or 1, and 10 and 11 sent as the XOR with library 0 or 1.
 */
#include <algorithm>

#include "cvtl_bits.h"
#include "prediction_fixture.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr NPCF_BLOCK_TYPE CRAM = NPCF_BLOCK_CRAM;
constexpr NPCF_BLOCK_TYPE ERAM = NPCF_BLOCK_ERAM;

const FBGEN_MGR_PARAM LIBRARIES_ONLY{.two_d_enables = 3, .cram_dr_mode = 0};
// Targets need both two_d_enables 11 and a cram_bbm_mode other than 0. That mode also pads the
// lines of the libraries, so a 6-byte line takes 8 bytes there.
const FBGEN_MGR_PARAM TARGETED{.two_d_enables = 11, .cram_bbm_mode = 1, .cram_dr_mode = 0};
const FBGEN_MGR_PARAM FOUR_CNOC{.two_d_enables = 3, .four_cnoc_mode = 1, .cram_dr_mode = 0};

// Six bytes are the width of IP types 0 and 1 when cram_dr_mode is 0, so one such frame fills one
// IP.
const BYTES A{1, 2, 3, 4, 5, 6};
const BYTES B{9, 9, 9, 9, 9, 9};

BYTES frame_layout(const PREDICTED_BLOCK& block) {
  // The filler makes a byte that copy_fstruct() counts but does not write show up in the
  // comparisons.
  BYTES record(block.engine().get_fstruct_size(), 0xEE);
  EXPECT_EQ(block.engine().copy_fstruct(record.data()), record.size());
  return record;
}

// The set-up records

TEST(Records, DescribeTheIpTypesAndTheFrame) {
  // The arguments are sectors, rows, frames per row and the IP types along a frame.
  const TEST_GENERATOR gen(predicted_device(1, 9, 5, {0, 14, 2}), {.cram_dr_mode = 2});
  const PREDICTED_BLOCK cram(gen, 0, CRAM);
  BYTES types(64, 0xEE);
  ASSERT_EQ(cram.engine().copy_bstruct(types.data()), 64U);
  EXPECT_EQ(cvtl_load<std::uint32_t>(&types[0]), 0x00050601U);   // 2 * 6 bytes
  // A type takes four bytes, so type 14 lies at 14 * 4 = 56.
  EXPECT_EQ(cvtl_load<std::uint32_t>(&types[56]), 0x0005040FU);  // 2 * 4 bytes
  EXPECT_EQ(cvtl_load<std::uint32_t>(&types[60]), 0U);
  // A nibble holds an IP's type plus one, low nibble first, and 0 ends the list. Types 0, 14 and 2
  // give 1, 15 and 3, hence 0xF1, 0x03.
  EXPECT_THAT(frame_layout(cram), ElementsAre(0xF1, 0x03, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(cram.bit_map(), BYTES(9 * 8));

  const PREDICTED_BLOCK eram(gen, 0, ERAM);
  eram.engine().copy_bstruct(types.data());
  EXPECT_EQ(cvtl_load<std::uint32_t>(&types[0]), 0x00010301U);
  EXPECT_EQ(frame_layout(eram), BYTES());
  // ERAM has twice the 9 rows, with one IP in each. The 18 nibbles fill 9 bytes, which round up to
  // 16.
  EXPECT_EQ(eram.bit_map().size(), 16U) << "18 nibbles in whole words";
}

TEST(Records, LeaveRoomForOneMoreIp) {
  // The list needs a nibble for its end. 15 IPs and the end fill 8 bytes exactly; 16 IPs need 17
  // nibbles, so the record grows by a whole 8 bytes.
  for (const auto& [ips, bytes] : {std::pair(15U, 8U), {16U, 16U}}) {
    const TEST_GENERATOR gen(predicted_device(1, 1, 1, std::vector<std::uint32_t>(ips)));
    EXPECT_EQ(PREDICTED_BLOCK(gen, 0, CRAM).engine().get_fstruct_size(), bytes);
  }
}

// The layout

TEST(Layout, OfAnEarlyDeviceHasTheS4WidthsOnlyWhenForced) {
  SAMPLE_PCF_SET pcfs = predicted_device(1, 1, 1, {0});
  pcfs.device().info().device_type = NPCF_DEVICE_OV5;
  // Elsewhere in these tests mode 1 gives type 0 the S4 width of 8. With OV5 it gives 12, twice
  // the plain 6, and mode 3 is needed to get 8.
  for (const auto& [dr_mode, width] : {std::pair<std::uint8_t, std::uint32_t>(1, 12), {3, 8}}) {
    const TEST_GENERATOR gen(pcfs, {.cram_dr_mode = dr_mode});
    EXPECT_EQ(PREDICTED_BLOCK(gen, 0, CRAM).engine().layout().get_ip_width(0), width);
  }
}

TEST(Layout, HasAnExtraIpBehindAnOddDr0OnlyWithPadding) {
  SAMPLE_PCF_SET pcfs = predicted_device(1, 1, 1, {0, 1, 2});
  pcfs.sector_device().parameter(CRAM, NPCF_PARAMETER_DRAS, {96, 96});
  const TEST_GENERATOR padded(pcfs, TARGETED);
  // 28 bytes are 6 and 6 for types 0 and 1, 4 for the extra IP and 12 for type 2. Only the extra
  // bytes are zero, so the third code must be 1 while the others find their own library.
  BYTES frame(28, 7);
  std::fill_n(&frame[12], 4, 0);
  const PREDICTED_BLOCK block(padded, 0, CRAM, {frame});
  ASSERT_TRUE(padded->do_all_blocks());
  // The nibbles are 1, 2, 15 and 3: the extra IP is of type 14 and stands before type 2.
  EXPECT_THAT(frame_layout(block), ElementsAre(0x21, 0x3F, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(block.codes(), ElementsAre(2, 2, 1, 2));

  const TEST_GENERATOR unpadded(pcfs, LIBRARIES_ONLY);
  // Without the extra IP the types take 6 + 6 + 12 = 24 bytes, and the 4 left over make the run
  // fail.
  EXPECT_EQ(PREDICTED_BLOCK(unpadded, 0, CRAM, {frame}).engine().get_num_blocks(), 3U);
  EXPECT_FALSE(unpadded->do_all_blocks());
  EXPECT_THAT(msg_last_error(), HasSubstr("a CRAM frame has 28 bytes, but its IPs end after 24"));
}

TEST(Layout, CountsTheMappedTypesInEitherLayout) {
  SAMPLE_PCF_SET pcfs = predicted_device(1, 1, 1, {20, 21, 20});
  // In a row of four, the second value holds the types one nibble each, low nibble first, and the
  // last value says how many. Type 20 becomes 0, 1 and 7, and type 21 becomes 14, so {20, 21, 20}
  // gives 3 + 1 + 3 = 7 IPs.
  pcfs.sector_device().argument(CRAM, NPCF_ARGUMENT_S4_TO_DC_IP_TYPE, 4, {20, 0x710, 0, 3, 21, 0xE, 0, 1});
  for (const FBGEN_MGR_PARAM& switches : {LIBRARIES_ONLY, FOUR_CNOC}) {
    const TEST_GENERATOR gen(pcfs, switches);
    const PREDICTED_BLOCK cram(gen, 0, CRAM, {BYTES(32, 1)});
    EXPECT_THAT(frame_layout(cram), ElementsAre(0x21, 0xF8, 0x21, 0x08, 0, 0, 0, 0));
    EXPECT_EQ(cram.engine().get_num_blocks(), 7U);
    EXPECT_EQ(PREDICTED_BLOCK(gen, 0, ERAM).engine().get_num_blocks(), 1U);
    EXPECT_TRUE(gen->do_all_blocks());
  }
}

TEST(Layout, OfFourCnocTakesItsWidthsFromTheDeviceExceptTheExtraIps) {
  SAMPLE_PCF_SET pcfs = predicted_device(1, 2, 2, {0, 14});
  // The lengths are in bits, so 24 makes type 0 three bytes wide. Type 14 keeps its 4 bytes, and
  // the frame has 3 + 4 = 7.
  pcfs.sector_device().argument(CRAM, NPCF_ARGUMENT_DC_IP_LENGTH, 1, std::vector<std::uint32_t>(17, 3 * 8));
  const TEST_GENERATOR gen(pcfs, FOUR_CNOC);
  const PREDICTED_BLOCK block(gen, 0, CRAM, FRAMES(4, {0x81, 0x42, 0xC3, 0, 0, 0, 1}));
  ASSERT_TRUE(gen->do_all_blocks());
  EXPECT_EQ(block.engine().instances()[0].crc, slow_crc({{0x81, 0x42, 0xC3}, {0x81, 0x42, 0xC3}}));
  // Two lines of 3 bytes make 6, and the library is filled up to 8.
  EXPECT_THAT(libraries_of(gen), ElementsAre(0x81, 0x42, 0xC3, 0x81, 0x42, 0xC3, 0, 0));
  // Type 14 gets no library, so its bytes are sent, while those of type 0 are left out.
  EXPECT_THAT(block.sent(3), ElementsAre(0, 0, 0, 1));
}

TEST(Layout, StopsAtFaultyDeviceData) {
  struct CASE {
    // The failed condition, as the error message quotes it.
    const char* text;
    NPCF_BLOCK_TYPE block;
    NPCF_ARGUMENT_TYPE argument;
    std::vector<std::uint32_t> values;
    // How many values make up one row of the argument.
    std::uint32_t width = 1;
  };
  // In the mapping case only type 1 has a row, so the device's type 0 maps to nothing. In the last
  // case types 0 and 10 need 6 + 1 = 7 bytes, but the frame has 6.
  const std::vector<CASE> cases{
      {"arg_size > 0", CRAM, NPCF_ARGUMENT_BROW_SIZE, {}},
      {"num_rows > 0", CRAM, NPCF_ARGUMENT_BROW_SIZE, {0}},
      {"frames_per_row > 0", CRAM, NPCF_ARGUMENT_BROW_FRAME_SIZE, {0}},
      {"frames_per_row == 1", ERAM, NPCF_ARGUMENT_BROW_FRAME_SIZE, {2}},
      {"arg_size == OV_IP_TYPE_TOTAL_CNT", CRAM, NPCF_ARGUMENT_DC_S4_IP_LENGTH, {64}},
      {"m_ip_sizes[i] == s_ip_sizes[i]", ERAM, NPCF_ARGUMENT_DC_IP_LENGTH, std::vector<std::uint32_t>(17)},
      {"ip_count > 0", CRAM, NPCF_ARGUMENT_IP_INFO, {}},
      {"(ip_type < OV_IP_TYPE_MAX)", CRAM, NPCF_ARGUMENT_IP_INFO, {15}},
      {"dc_ip_cnt > 0", CRAM, NPCF_ARGUMENT_S4_TO_DC_IP_TYPE, {1, 1, 0, 1}, 4},
      {"ip_bytes <= frame_size", CRAM, NPCF_ARGUMENT_IP_INFO, {0, 10}},
  };
  for (const CASE& c : cases) {
    SAMPLE_PCF_SET pcfs = predicted_device(1, 1, 1, {0});
    pcfs.sector_device().argument(c.block, c.argument, c.width, c.values);
    const TEST_GENERATOR gen(pcfs, LIBRARIES_ONLY);
    EXPECT_INTERNAL_ERROR(PREDICTED_BLOCK(gen, 0, c.block, {A}).engine().run(), c.text);
  }
}

// Libraries

TEST(Libraries, OfEqualCountsGoByTheSmallerHashAndTakeOnlyTheSpaceTheyNeed) {
  const TEST_GENERATOR gen(predicted_device(1, 5, 1, {1}), LIBRARIES_ONLY);
  const bool a_first = slow_crc({A}) < slow_crc({B});
  // Zero data is the most frequent here but never becomes a library, since code 1 covers it. A and
  // B occur once each, so the hash decides which is library 0.
  const PREDICTED_BLOCK block(gen, 0, CRAM, {BYTES(6), BYTES(6), BYTES(6), A, B});
  ASSERT_TRUE(gen->do_all_blocks());
  EXPECT_THAT(block.codes(), ElementsAre(1, 1, 1, a_first ? 2 : 3, a_first ? 3 : 2));
  // Offsets count units of 8 bytes. Type 0 has no library and takes no room; the two of type 1
  // take 16 bytes, so what follows starts at 2.
  EXPECT_THAT(library_offsets_of(gen), ElementsAre(0, 0, 2, 2, 2));
  EXPECT_EQ(gen->get_ip_offset(100), 2U);

  BYTES record(24);
  EXPECT_FALSE(gen->copy_2d_libs(record.data(), 17));
  EXPECT_EQ(msg_last_error(), "bytes <= m_2d_libs_size");
  ASSERT_EQ(gen->copy_decomp_setup(record.data(), 24, 0, nullptr, 0, false), 24U);
  EXPECT_EQ(record[16], 8) << "the kind of data";
}

TEST(Libraries, DoNotMatchOtherBytesOfTheSameHash) {
  // A, XORed with the polynomial.
  const BYTES twin{1 ^ 0x01, 2, 3 ^ 0x02, 4 ^ 0x10, 5 ^ 0x01, 6};
  // The CRC is linear, so XORing in the polynomial leaves it unchanged.
  ASSERT_EQ(slow_crc({twin}), slow_crc({A}));
  const TEST_GENERATOR gen(predicted_device(1, 3, 1, {0}), LIBRARIES_ONLY);
  const PREDICTED_BLOCK block(gen, 0, CRAM, {A, twin, A});
  ASSERT_TRUE(gen->do_all_blocks());
  // A occurs twice and is library 0. The twin has its hash but not its bytes, so it must not get
  // code 2.
  EXPECT_THAT(block.codes(), ElementsAre(2, 0, 2));
  EXPECT_EQ(block.sent(1), twin);

  // So the type has no second library, and nothing may be predicted from the place where it would lie.
  const SCOPED_SETTING flow("fbgen_use_combined_2dpred_flow", "off");
  const SCOPED_SETTING limit("fbgen_target_mismatch_limit", "3");
  const BYTES sparse{0, 0, 0, 0, 0, 1};
  // Sparse XORed with the polynomial, so the hashes are equal again. The two differ in 4 bytes,
  // too many for the limit of 3. Sparse differs from zeros in 1 byte only, so a second library
  // read as zeros would wrongly give it code 11.
  const BYTES far_from_sparse{0x01, 0, 0x02, 0x10, 0x01, 1};
  const TEST_GENERATOR targeted(predicted_device(1, 2, 1, {0}), TARGETED);
  const PREDICTED_BLOCK lone(targeted, 0, CRAM, {far_from_sparse, sparse});
  ASSERT_TRUE(targeted->do_all_blocks());
  EXPECT_THAT(lone.codes(), ElementsAre(2, 0));
}

TEST(Libraries, OfALaterEngineMustNotBeLarger) {
  SAMPLE_PCF_SET pcfs = predicted_device(2, 1, 1, {0});
  pcfs.device().parameter(NPCF_BLOCK_SECTOR_ARRAY, NPCF_PARAMETER_ARRAY_TYPE, {1, 2});
  pcfs.sector_device("f1") = pcfs.sector_device();
  // Two frames per row instead of one double the library of type 0 from 6 to 12 bytes. The engine
  // of sector 0 comes first and fixes the smaller size.
  pcfs.sector_device("f1").two_d_layout(CRAM, 1, 2, {0});
  const TEST_GENERATOR gen(pcfs, LIBRARIES_ONLY);
  const PREDICTED_BLOCK low(gen, 0, CRAM, {A});
  const PREDICTED_BLOCK high(gen, 1, CRAM, {A, B});
  EXPECT_INTERNAL_ERROR(gen->do_all_blocks(), "eng->get_lib_size(ip_type) <= lib_size");
}

// Targets

TEST(Targets, MustDifferInFewerBytesThanTheLimitOfTheirType) {
  constexpr std::uint32_t HEIGHT = 20;
  for (const auto& [type, limit] : {std::pair(0U, 80U), {2U, 200U}, {3U, 120U}}) {
    const TEST_GENERATOR gen(predicted_device(1, 2, HEIGHT, {type}), TARGETED);
    const std::uint32_t width = type == 0 ? 6 : 12;
    FRAMES frames(2 * HEIGHT, BYTES(width));
    for (std::uint32_t byte = 0; byte < limit; ++byte) {
      // Measured against an all-zero library, the first instance differs in limit - 1 bytes, as
      // its byte 0 stays zero, and the second in exactly limit bytes. Only the first may be
      // predicted, so run_target() returns 1.
      frames[byte / width][byte % width] = byte != 0;
      frames[HEIGHT + byte / width][byte % width] = 1;
    }
    FBGEN_OV_2D_ENGINE& engine = PREDICTED_BLOCK(gen, 0, CRAM, frames).engine();
    engine.run();
    EXPECT_EQ(engine.run_target(type, BYTES(engine.layout().get_lib_size(type)), 1, {}), 1U) << type;
    EXPECT_EQ(engine.instances()[0].code, 11);
  }
}

TEST(Targets, OfEqualWorthGoToNoPredictionAndThenToLibrary0) {
  const TEST_GENERATOR gen(predicted_device(1, 2, 1, {0}), TARGETED);
  const PREDICTED_BLOCK block(gen, 0, CRAM, {{1, 2, 3, 9, 9, 9}, {1, 0, 7, 7, 7, 7}});
  block.engine().run();
  EXPECT_EQ(block.engine().run_combined_target(0, FRAMES{{1, 2, 3, 4, 5, 6, 0, 0}, {9, 9, 9, 9, 9, 9, 0, 0}}), 1U);
  // The first frame has three bytes in common with either library, and library 0 wins. The second
  // has one zero byte as it is and one after XOR with library 0, so it stays unchanged.
  EXPECT_EQ(block.frames(), (FRAMES{{0, 0, 0, 9 ^ 4, 9 ^ 5, 9 ^ 6}, {1, 0, 7, 7, 7, 7}}));
}

// Running again

TEST(Merge, SendsAllOfABlockThatLacksSomeFrames) {
  const TEST_GENERATOR gen(predicted_device(2, 2, 1, {0}), TARGETED);
  const PREDICTED_BLOCK narrowed(gen, 0, CRAM, {A});
  const PREDICTED_BLOCK whole(gen, 1, CRAM, {A, A});
  ASSERT_TRUE(gen->do_all_blocks());
  // The sector has two rows but was given one frame, so even the row that equals a library is sent
  // whole.
  EXPECT_THAT(narrowed.codes(), ElementsAre(0, 0));
  EXPECT_EQ(narrowed.sent(0), A);
  EXPECT_THAT(whole.codes(), ElementsAre(2, 2));
}

TEST(Merge, StartsAfreshWithNewFramesAndRefusesPredictedOnes) {
  const TEST_GENERATOR gen(predicted_device(1, 2, 1, {0}), TARGETED);
  const PREDICTED_BLOCK block(gen, 0, CRAM, {A, B});
  // Other tests do without this call, and it must not change the result: two libraries of 8 bytes.
  gen->add_2d_engine(block.engine());
  ASSERT_TRUE(gen->do_all_blocks());
  EXPECT_EQ(gen->get_2d_libs_size(), 16U);

  // Without a new run the block still holds frames that were already predicted. The merge must
  // refuse them and leave the 16 bytes of libraries as they were.
  gen.sector(0, 0).skip_block_processing("CRAM");
  EXPECT_FALSE(gen->do_all_blocks());
  EXPECT_THAT(msg_last_error(), HasSubstr("CRAM frames of sector x:1 y:3 were predicted against earlier"));
  EXPECT_EQ(gen->get_2d_libs_size(), 16U);

  block.set_frames({B, B});
  // The sector now skips CRAM in do_all_blocks(), so the engine has to be run by hand on the new
  // frames.
  block.engine().run();
  ASSERT_TRUE(gen->do_all_blocks());
  EXPECT_THAT(libraries_of(gen), ElementsAre(9, 9, 9, 9, 9, 9, 0, 0));
  EXPECT_THAT(library_offsets_of(gen), ElementsAre(0, 1, 1, 1, 1));

  gen->clear_2d_data();
  EXPECT_EQ(block.block().get_2d_engine(), nullptr);
  EXPECT_EQ(gen->get_2d_libs_size(), 0U);
  EXPECT_THAT(library_offsets_of(gen), Each(0));
  EXPECT_TRUE(gen->do_all_blocks());
}

TEST(Merge, RunsAfterAFailedBlockAndTellsWhatItFinds) {
  SAMPLE_PCF_SET pcfs = predicted_device(1, 3, 1, {0});
  // This block makes do_all_blocks() fail, and the captured text shows that the library merge ran
  // all the same.
  pcfs.family().block({.type = NPCF_BLOCK_PAD1, .is_static = true, .const_data = {{0, 0}}});
  const TEST_GENERATOR gen(pcfs, LIBRARIES_ONLY);
  // The zero row in the middle is the "row:1" of the text, and the two A are its 2 instances.
  const PREDICTED_BLOCK block(gen, 0, CRAM, {A, BYTES(6), A});
  const DEBUG_CAPTURE debug(MSG_D_MED);
  EXPECT_FALSE(gen->do_all_blocks());
  EXPECT_THAT(debug.text(), HasSubstr("Running 2D engine on sector x:1 y:3\n"
                                      "\t All zero ip found, row:1 ip_index:0\n"
                                      "Running cram lib extraction...\n"
                                      "Clear lib 0 for IP 0\n"
                                      "\tFound 2 lib instances\n"
                                      "\t Found 2 libs in sector 1 3\n"
                                      "Clear lib 1 for IP 0\n"));
}

}  // namespace
