/*
 * Checks the ERAM, CRAM and bead bus frames of one device family bit for bit. Each section has a
 * function that describes a small device as a PCF set and another that works out the expected
 * frames slowly from the image, apart from the generator. A test builds a TEST_GENERATOR from the
 * set, hands a block its image with set_data, runs do_block or do_partial_block by name and
 * compares the block's frames. Frames of partial runs pile up in the block. Refused input shows as
 * a false result with a text in msg_last_error, and inconsistent device data as an internal error.
 */
#include "frames_fixture.h"

namespace {

SAMPLE_PCF_SET maudric() { return {NPCF_FAMILY_MAUDRIC, NPCF_DEVICE_MAUDRIC2}; }

// ERAM: rows of 40-bit blocks in groups of 512, a column of a group to a frame, its highest row first.

constexpr std::uint32_t ERAM_COLS = 160;

// Only the row count varies. With 160 columns a row holds four 40-bit blocks, so each whole group
// of 512 rows gives four frames: 1024 rows make eight.
SAMPLE_PCF_SET mrc_eram_device(std::uint32_t rows) {
  SAMPLE_PCF_SET pcfs = maudric();
  pcfs.family().data_block(NPCF_BLOCK_ERAM, {.frame_type = NPCF_FRAME_MRC_ERAM, .header_words = 2});
  pcfs.device()
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_ROW_COUNT, {rows})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COL_COUNT, {ERAM_COLS});
  return pcfs;
}

// The caller supplies the code of the column, since it does not follow the column number. Group 1,
// column 1 and code 4 give the first header word 2 << 18 | 4 | 0x20010 = 0xA0014; the second word
// is 0. The trailer is worked out from the core alone, without the header.
BYTES mrc_eram_frame(const BYTES& image, std::uint32_t group, std::uint32_t column, std::uint32_t code) {
  const BYTES header = little_endian_words({(group + 1) << 18 | code | 0x20010, 0});
  // 512 blocks of 40 bits are 20480 bits, or 2560 bytes.
  BYTES core(2560);
  for (std::uint32_t k = 0; k < 512; ++k) {
    for (std::uint32_t bit = 0; bit < 40; ++bit) {
      // k counts the blocks in sending order, against the rows: in group 1, k = 0 reads row 1023
      // and k = 511 reads row 512. The bits within a block keep their order.
      const std::uint64_t row = 512 * group + 511 - k;
      cvtl_set_bit(core.data(), 40 * k + bit, cvtl_get_bit(image.data(), row * ERAM_COLS + 40 * column + bit));
    }
  }
  return joined({header, core, trailer_of(0, {core})});
}

TEST(MrcEramFrames, SendEachColumnOfEachGroupOfRowsHighestRowFirst) {
  const TEST_GENERATOR gen(mrc_eram_device(1024));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
  const BYTES image = random_bits(1024 * ERAM_COLS, 0.5, 21);
  block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), 1024 * ERAM_COLS, nullptr);
  ASSERT_TRUE(gen->do_block("ERAM"));
  // Four columns: the upper two are coded 0 and 1, the lower two 5 and 4.
  constexpr std::uint32_t CODES[] = {5, 4, 0, 1};
  FRAMES expected;
  // The column runs fastest, so frame 5 is column 1 of group 1.
  for (std::uint32_t frame = 0; frame < 8; ++frame) {
    expected.push_back(mrc_eram_frame(image, frame / 4, frame % 4, CODES[frame % 4]));
  }
  EXPECT_EQ(frames_of(block), expected);
  EXPECT_EQ(gen->get_mgr_relvox()->frame_count_by_kind.at(4), 8U);

  // Without this the partial run would add its frame to the eight already there. Both ends of the
  // range are included, so 5 to 5 is one frame.
  block.clear_frames();
  ASSERT_TRUE(gen->do_partial_block("ERAM", 5, 5));
  EXPECT_EQ(frames_of(block), FRAMES{expected[5]});
}

// 700 rows hold one whole group. The other 188 make no frame and no error, although the image size
// has to count them.
TEST(MrcEramFrames, LeaveOutTheRowsPastTheLastWholeGroup) {
  const TEST_GENERATOR gen(mrc_eram_device(700));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
  const BYTES image = random_bits(700 * ERAM_COLS, 0.5, 22);
  block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), 700 * ERAM_COLS, nullptr);
  ASSERT_TRUE(gen->do_block("ERAM"));
  EXPECT_EQ(frames_of(block), (FRAMES{mrc_eram_frame(image, 0, 0, 5), mrc_eram_frame(image, 0, 1, 4),
                                      mrc_eram_frame(image, 0, 2, 0), mrc_eram_frame(image, 0, 3, 1)}));
}

TEST(MrcEramFrames, NeedAnImageOfTheRightSizeWhenThereIsOne) {
  const TEST_GENERATOR gen(mrc_eram_device(512));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
  // With no image set, full and partial runs succeed and make nothing.
  EXPECT_TRUE(gen->do_block("ERAM"));
  EXPECT_TRUE(gen->do_partial_block("ERAM", 0, 3));
  EXPECT_EQ(block.get_number_of_frames(), 0U);
  const BYTES image(512 * ERAM_COLS / 8);
  // A pointer that is not null counts as an image even at size 0, so the size is now checked. It
  // is given in bits: 512 * 160 = 81920 for these 10240 bytes.
  block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), 0, nullptr);
  EXPECT_FALSE(gen->do_partial_block("ERAM", 0, 0));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size:user_eram_size 0 != 81920: eram_pcf_size");
  block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), 512 * ERAM_COLS, nullptr);
  EXPECT_FALSE(gen->do_partial_block("ERAM", 2, 1));
  EXPECT_EQ(msg_last_error(), "end frame must be greater than start frame");
  // One group makes frames 0 to 3, and the end is included, so 4 is already one too far.
  EXPECT_FALSE(gen->do_partial_block("ERAM", 2, 4));
  EXPECT_EQ(msg_last_error(), "End frame (4) must be smaller than total frame size (4)");
  EXPECT_EQ(block.get_number_of_frames(), 0U);
}

// CRAM: by default three rows of two frames of three words. The DRL is the last word, the DRR the first two.

SAMPLE_PCF_SET mrc_cram_device(std::uint32_t rows = 3, std::uint32_t frames_per_row = 2) {
  SAMPLE_PCF_SET pcfs = maudric();
  // The trailer of this block covers the header word as well, and mrc_cram_frame works it out the
  // same way.
  pcfs.family().data_block(NPCF_BLOCK_CRAM,
                           {.frame_type = NPCF_FRAME_MRC_CRAM, .header_words = 1, .crc_covers_header = true});
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  // Some values are stored less one: two frames per row go in as 1, and the DRL of one word and
  // the DRR of two as 0 and 1. The locations are pairs of frame and bit, so the MLABs lie at frame
  // 0, bit 10 and frame 2, bit 20.
  pcfs.device()
      .parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {7})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {rows * frames_per_row})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {96})
      .parameter(cram, NPCF_PARAMETER_ROW_COUNT, {rows})
      .parameter(cram, NPCF_PARAMETER_FRAME_COUNT, {frames_per_row - 1})
      .parameter(cram, NPCF_PARAMETER_DRL_LENGTH, {0})
      .parameter(cram, NPCF_PARAMETER_DRR_LENGTH, {1})
      .argument(cram, NPCF_ARGUMENT_R_NRAM_LOCATION, 2, {0, 5})
      .argument(cram, NPCF_ARGUMENT_MLAB_LOCATION, 2, {0, 10, 2, 20});
  return pcfs;
}

// The instruction names the row in bits 12 to 17 and the frame of the row in bits 0 to 8, and sets bit 9.
BYTES mrc_cram_frame(const BYTES& image, std::uint32_t row, std::uint32_t frame, std::uint32_t frames_per_row = 2) {
  // Rows count from 1 here: row 1, frame 0 gives 2 << 12 | 0x200 = 0x2200. The masks keep a large
  // row or frame number from spilling into the neighbouring fields.
  const BYTES header = little_endian_words({((row + 1) & 0x3F) << 12 | 1 << 9 | (frame & 0x1FF)});
  const std::size_t n = std::size_t{frames_per_row} * row + frame;
  BYTES core;
  // Counts 2, 1, 0 and stops before the unsigned index can wrap. The words change places, while
  // the bytes within each word stay in order.
  for (std::size_t word = 3; word-- > 0;) {
    core.insert(core.end(), image.begin() + 12 * n + 4 * word, image.begin() + 12 * n + 4 * word + 4);
  }
  return joined({header, core, trailer_of(0, {header, core})});
}

// Reflected, polynomial 0xEDB88320, from 0xFFFFFFFF and not inverted: each frame from bit 64, then bits 0 to 63.
std::uint32_t slow_image_crc(const BYTES& image) {
  std::uint32_t crc = 0xFFFFFFFF;
  // Takes in one image bit, compared with the lowest bit of the register.
  const auto feed = [&](std::size_t bit) {
    const bool feedback = ((crc ^ static_cast<std::uint32_t>(cvtl_get_bit(image.data(), bit))) & 1) != 0;
    crc = crc >> 1 ^ (feedback ? 0xEDB88320 : 0);
  };
  // The bounds are those of the default device, 6 frames of 96 bits, so an image of another shape
  // needs other loops.
  for (std::size_t frame = 0; frame < 6; ++frame) {
    for (std::size_t bit = 64; bit < 96; ++bit) {
      feed(96 * frame + bit);
    }
    for (std::size_t bit = 0; bit < 64; ++bit) {
      feed(96 * frame + bit);
    }
  }
  return crc;
}

TEST(MrcCramFrames, ReverseTheWordsOfEachFrameBehindItsRowAndPlace) {
  const TEST_GENERATOR gen(mrc_cram_device());
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  BYTES image = random_bits(6 * 96, 0.5, 31);
  // The image is random, so both enable bits are forced. Each lies at the MLAB location plus the
  // NRAM offset (0, 5): bit 10 + 5 = 15 of frame 0, and bit 20 + 5 = 25 of frame 2.
  cvtl_set_bit(image.data(), 15, true);            // the first MLAB location's NRAM is enabled,
  cvtl_set_bit(image.data(), 2 * 96 + 25, false);  // the second one's is not
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), 6 * 96, nullptr);
  FRAMES expected;
  for (std::uint32_t n = 0; n < 6; ++n) {
    expected.push_back(mrc_cram_frame(image, n / 2, n % 2));
  }
  // The CRC takes the disabled MLAB as all ones: four bits from bit 20 on, in frame 2 and the next
  // one. The frames sent still carry the image as it is, so expected is built from image and not
  // from this copy.
  BYTES hashed = image;
  for (std::uint32_t frame = 2; frame < 4; ++frame) {
    for (std::uint32_t bit = 20; bit < 24; ++bit) {
      cvtl_set_bit(hashed.data(), 96 * frame + bit);
    }
  }
  // The second run must repeat the first exactly. Frames, CRC or counts carried over would show
  // here, for example as 12 frames in place of 6.
  for (int run = 0; run < 2; ++run) {
    block.reset_process();
    ASSERT_TRUE(gen->do_block("CRAM"));
    EXPECT_EQ(frames_of(block), expected) << run;
    EXPECT_EQ(gen->get_mgr_relvox()->cram_image_crc, slow_image_crc(hashed));
    EXPECT_EQ(gen->get_mgr_relvox()->frame_count_by_kind.at(3), 6U);
  }
  // Partial runs make frames of the first row, the end excluded.
  block.clear_frames();
  // Unlike in the ERAM block, the end is not part of the range: 1 to 2 makes frame 1 alone, and 2
  // to 2 is a valid empty run.
  ASSERT_TRUE(gen->do_partial_block("CRAM", 1, 2));
  ASSERT_TRUE(gen->do_partial_block("CRAM", 2, 2));
  EXPECT_EQ(frames_of(block), FRAMES{expected[1]});
  EXPECT_FALSE(gen->do_partial_block("CRAM", 0, 3));
  EXPECT_EQ(msg_last_error(), "End frame (3) must not be past the frames of a row (2)");
  EXPECT_FALSE(gen->do_partial_block("CRAM", 2, 1));
  EXPECT_EQ(msg_last_error(), "End frame (1) must be greater than or equal to start frame (2)");
}

// A row of 600 frames: the frame number takes all nine bits up to 511, and starts again at 512.
TEST(MrcCramFrames, NumberTheFramesOfALongRowInNineBits) {
  constexpr std::uint32_t FRAMES_PER_ROW = 600;
  const TEST_GENERATOR gen(mrc_cram_device(2, FRAMES_PER_ROW));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image = random_bits(2 * FRAMES_PER_ROW * 96, 0.5, 32);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), 2 * FRAMES_PER_ROW * 96, nullptr);
  ASSERT_TRUE(gen->do_block("CRAM")) << msg_last_error();
  const FRAMES frames = frames_of(block);
  ASSERT_EQ(frames.size(), 2 * FRAMES_PER_ROW);
  for (const std::uint32_t row : {0U, 1U}) {
    // The values sit on both sides of the steps at 256 and 512. Frame 512 carries number 0 and
    // frame 599 carries 87, yet their data still comes from their true places in the image.
    for (const std::uint32_t frame : {0U, 255U, 256U, 300U, 511U, 512U, 599U}) {
      EXPECT_EQ(frames[row * FRAMES_PER_ROW + frame], mrc_cram_frame(image, row, frame, FRAMES_PER_ROW))
          << row << ' ' << frame;
    }
  }
}

// Unlike the ERAM block, this one refuses to run without an image, in full and partial runs alike.
TEST(MrcCramFrames, NeedAnImage) {
  const TEST_GENERATOR gen(mrc_cram_device());
  EXPECT_FALSE(gen->do_block("CRAM"));
  EXPECT_EQ(msg_last_error(), "Mismatch in user CRAM data size(0) with NPCF CRAM data size(6 frame * 96 frame size).");
  EXPECT_FALSE(gen->do_partial_block("CRAM", 0, 1));
}

TEST(MrcCramFrames, WithMlabBitsPastTheImageAreAnInternalError) {
  SAMPLE_PCF_SET pcfs = mrc_cram_device();
  // The MLAB spans as many frames as a row has, so from frame 5 it would reach 5 + 2 = 7, past the
  // 6 frames of the image.
  pcfs.device().argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_MLAB_LOCATION, 2, {5, 10});
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(pcfs).get()->do_block("CRAM"), "mlab_location + frames_per_row");
}

// Bead buses: ten periphery chains of type 0, then three clock chains of type 2.

const std::vector<std::uint32_t> CHAIN_SIZES{100, 37, 5, 64, 1, 99, 16, 8, 77, 42, 12, 9, 7};

// An empty types gives the usual split of ten and three; otherwise it must hold a type for each of
// the 13 chains. All three blocks get the same list, so each has to pick out the chains of its own
// kind.
SAMPLE_PCF_SET mrc_bbus_device(std::vector<std::uint32_t> types = {}) {
  SAMPLE_PCF_SET pcfs = maudric();
  for (const NPCF_BLOCK_TYPE type : {NPCF_BLOCK_PERIPHERY_BBUS, NPCF_BLOCK_CLOCK_BBUS_P1, NPCF_BLOCK_CLOCK_BBUS_P2}) {
    const NPCF_FRAME_TYPE frame =
        type == NPCF_BLOCK_PERIPHERY_BBUS ? NPCF_FRAME_MRC_PERIPHERY_BBUS : NPCF_FRAME_MRC_CLOCK_BBUS;
    pcfs.family().data_block(type, {.frame_type = frame, .header_words = 1});
    std::vector<std::uint32_t> chains;
    for (std::size_t c = 0; c < CHAIN_SIZES.size(); ++c) {
      chains.push_back(CHAIN_SIZES[c]);
      chains.push_back(types.empty() ? (c < 10 ? 0 : 2) : types[c]);
    }
    // The packet sizes 20 and 2 go with 42 and 6 slots per frame in the tests below, that is 2 *
    // (n + 1). Each segment is a triple whose second number is 1 where the bits are masked.
    pcfs.device()
        .argument(type, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, 2, chains)
        .parameter(type, NPCF_PARAMETER_PKT_SIZE_PERI_BB, {20})
        .parameter(type, NPCF_PARAMETER_PKT_SIZE_CLOCK_BB, {2})
        .parameter(type, NPCF_PARAMETER_CLK_NTW_VARIANTS_SECTORA2, {12, 12, 9})
        // 12 bits: 4 kept, 5 masked, 3 kept; again 12, all masked; 9 bits: 2 masked, 7 kept.
        .argument(type, NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2, 3,
                  {4, 0, 0, 5, 1, 0, 3, 0, 0, 12, 1, 0, 2, 1, 0, 7, 0, 0});
  }
  return pcfs;
}

// Each chain from a byte boundary.
std::uint64_t chain_offset(std::size_t chain) {
  // The 100 bits of chain 0 take up 104 and the 37 of chain 1 take up 40, so chain 2 starts at
  // 144.
  std::uint64_t offset = 0;
  for (std::size_t c = 0; c < chain; ++c) {
    offset += (CHAIN_SIZES[c] + 7) / 8 * 8;
  }
  return offset;
}

// Builds the frames of neighbouring chains sent in parallel. A slot is 16 bits wide, and slot_bits
// gives the bit of the slot that each chain drives. In cleared, a true entry sends that bit of the
// chain as 0; chains past its end are not masked.
FRAMES bbus_frames(const BYTES& data, std::size_t first_chain, const std::vector<std::uint32_t>& slot_bits,
                   std::uint32_t packet, const std::vector<std::vector<bool>>& cleared = {}) {
  std::uint32_t longest = 0;
  for (std::size_t j = 0; j < slot_bits.size(); ++j) {
    longest = std::max(longest, CHAIN_SIZES[first_chain + j]);
  }
  // Rounded up, so the longest chain sets the length for all: 100 bits at 42 slots make 3 frames,
  // or 126 slots.
  const std::uint32_t count = (longest + packet - 1) / packet;
  FRAMES frames;
  for (std::uint32_t f = 0; f < count; ++f) {
    BYTES core(2 * packet);
    for (std::uint32_t k = 0; k < packet; ++k) {
      const std::uint64_t v = f * packet + k;
      for (std::size_t j = 0; j < slot_bits.size(); ++j) {
        const std::uint64_t size = CHAIN_SIZES[first_chain + j];
        // All chains end together in the last slot, so a shorter one waits and its bit stays 0. Of
        // 126 slots, a chain of 100 bits starts at slot 26 and one of 5 bits at slot 121.
        if (v + size < std::uint64_t{count} * packet) {
          continue;
        }
        // The highest bit leaves first: slot 26 of 126 sends bit 99, and slot 125 sends bit 0.
        const std::uint64_t bit = std::uint64_t{count} * packet - 1 - v;
        const bool masked = j < cleared.size() && cleared[j][bit];
        cvtl_set_bit(core.data(), 16 * k + slot_bits[j],
                     !masked && cvtl_get_bit(data.data(), chain_offset(first_chain + j) + bit));
      }
    }
    frames.push_back(joined({BYTES(4), core, trailer_of(0, {core})}));
  }
  return frames;
}

struct BBUS_FIXTURE {
  // Both gen and data are initialised before this body runs, so the three blocks can share the one
  // image.
  BBUS_FIXTURE() : gen(mrc_bbus_device()) {
    for (const NPCF_BLOCK_TYPE type : {NPCF_BLOCK_PERIPHERY_BBUS, NPCF_BLOCK_CLOCK_BBUS_P1, NPCF_BLOCK_CLOCK_BBUS_P2}) {
      gen->find_block_as<FBGEN_DBLOCK>(type)->set_data(FBGEN_BLOCK_DATA_BBUS, data.data(), BITS, nullptr);
    }
  }
  const FBGEN_DBLOCK& block(NPCF_BLOCK_TYPE type) const { return *gen->find_block_as<FBGEN_DBLOCK>(type); }

  static constexpr std::uint32_t BITS = 520;
  TEST_GENERATOR gen;
  BYTES data = random_bits(BITS, 0.5, 41);
};

TEST(MrcBeadBusFrames, ShiftThePeripheryChainsOutSideBySideEndAligned) {
  BBUS_FIXTURE f;
  // BITS is written out by hand, so this catches a change to CHAIN_SIZES that leaves it behind.
  ASSERT_EQ(chain_offset(CHAIN_SIZES.size()), BBUS_FIXTURE::BITS);
  ASSERT_TRUE(f.gen->do_block("PERIPHERY_BBUS"));
  const FRAMES frames = frames_of(f.block(NPCF_BLOCK_PERIPHERY_BBUS));
  EXPECT_EQ(frames, bbus_frames(f.data, 0, {0, 1, 3, 4, 5, 8, 9, 11, 12, 13}, 42));
  // The longest chain's bit 99 leaves in slot 26 of frame 0, its bit 0 in slot 41 of frame 2.
  ASSERT_EQ(frames.size(), 3U);
  // Checks two bits without bbus_frames. Adding 4 steps over the header, and chain 0 drives bit 0
  // of each slot.
  EXPECT_EQ(cvtl_get_bit(frames[0].data() + 4, 16 * 26), cvtl_get_bit(f.data.data(), 99));
  EXPECT_EQ(cvtl_get_bit(frames[2].data() + 4, 16 * 41), cvtl_get_bit(f.data.data(), 0));
  EXPECT_EQ(f.gen->get_mgr_relvox()->frame_count_by_kind.at(1), 3U);
}

TEST(MrcBeadBusFrames, MaskThePhasesOfTheFirstHalfOfTheClockNetworkOnly) {
  BBUS_FIXTURE f;
  ASSERT_TRUE(f.gen->do_block("CLOCK_BBUS_P1"));
  ASSERT_TRUE(f.gen->do_block("CLOCK_BBUS_P2"));
  // The chain of 12 bits takes the first variant of its size: bits 4 to 8 go as 0. The chain of 9 loses bits 0 and 1;
  // that of 7 is no variant.
  std::vector<std::vector<bool>> cleared{std::vector<bool>(12), std::vector<bool>(9), std::vector<bool>(7)};
  for (int bit = 4; bit <= 8; ++bit) {
    cleared[0][bit] = true;
  }
  cleared[1][0] = cleared[1][1] = true;
  // The longest clock chain has 12 bits, so 6 slots a frame make two frames, and the chain of 9
  // starts at slot 3.
  EXPECT_EQ(frames_of(f.block(NPCF_BLOCK_CLOCK_BBUS_P1)), bbus_frames(f.data, 10, {0, 1, 2}, 6, cleared));
  EXPECT_EQ(frames_of(f.block(NPCF_BLOCK_CLOCK_BBUS_P2)), bbus_frames(f.data, 10, {0, 1, 2}, 6));
  EXPECT_EQ(f.gen->get_mgr_relvox()->frame_count_by_kind.at(5), 2U);
}

TEST(MrcBeadBusFrames, AppendInPartialRunsAndRefuseDataOfAnotherSize) {
  BBUS_FIXTURE f;
  const FRAMES all = bbus_frames(f.data, 0, {0, 1, 3, 4, 5, 8, 9, 11, 12, 13}, 42);
  // The frames stay in the order of the calls, not of their numbers. The end of a range is
  // included.
  ASSERT_TRUE(f.gen->do_partial_block("PERIPHERY_BBUS", 2, 2));
  ASSERT_TRUE(f.gen->do_partial_block("PERIPHERY_BBUS", 0, 1));
  EXPECT_EQ(frames_of(f.block(NPCF_BLOCK_PERIPHERY_BBUS)), (FRAMES{all[2], all[0], all[1]}));
  EXPECT_FALSE(f.gen->do_partial_block("PERIPHERY_BBUS", 1, 3));
  EXPECT_EQ(msg_last_error(), "End frame (3) must be smaller than total frame size (3)");
  EXPECT_FALSE(f.gen->do_partial_block("PERIPHERY_BBUS", 1, 0));
  EXPECT_EQ(msg_last_error(), "End frame (0) must be greater or equal to start frame (1)");

  auto& block = *f.gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_PERIPHERY_BBUS);
  block.set_data(FBGEN_BLOCK_DATA_BBUS, f.data.data(), 0, nullptr);
  EXPECT_FALSE(f.gen->do_partial_block("PERIPHERY_BBUS", 0, 0));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size: bbus_user_size (0 bytes) != bbus_pcf_size (520 bytes)");
  // A null pointer means no data, which is no error, while size 0 with a real pointer is one. The
  // three frames of the partial runs above are gone after this.
  block.set_data(FBGEN_BLOCK_DATA_BBUS, nullptr, 0, nullptr);
  EXPECT_TRUE(f.gen->do_block("PERIPHERY_BBUS"));
  EXPECT_EQ(block.get_number_of_frames(), 0U);
}

TEST(MrcBeadBusFrames, CountTheChainsOfTheKindOnlyWhenThereIsDataToSend) {
  // With all 13 chains of the clock type there is no periphery chain left, but without data that
  // goes unnoticed.
  const std::vector<std::uint32_t> types(13, 2);
  const TEST_GENERATOR gen(mrc_bbus_device(types));
  EXPECT_TRUE(gen.get()->do_block("PERIPHERY_BBUS"));
  EXPECT_EQ(gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_PERIPHERY_BBUS)->get_number_of_frames(), 0U);
  const BYTES data = random_bits(BBUS_FIXTURE::BITS, 0.5, 43);
  gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CLOCK_BBUS_P2)
      ->set_data(FBGEN_BLOCK_DATA_BBUS, data.data(), BBUS_FIXTURE::BITS, nullptr);
  EXPECT_INTERNAL_ERROR(gen.get()->do_block("CLOCK_BBUS_P2"), "Clock beadbus chain count(13) must be 3");
}

TEST(MrcBeadBusFrames, FromChainTypesThatComeBackAreAnInternalError) {
  std::vector<std::uint32_t> types(13, 0);
  // Type 0 comes back at chain 12, after the clock chains 10 and 11. Building the generator is
  // enough to raise the error; no block is run.
  types[10] = types[11] = 2;
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(mrc_bbus_device(types)), "are not in continuous sequence");
}

}  // namespace
