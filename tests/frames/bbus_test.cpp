// The bead-bus frames of a sector: its chains, and the phase frames of its clock network.
#include "frames/ov/fbgen_ov_bbus_frame_mgr.h"
#include "frames_fixture.h"

namespace {

using testing::ElementsAreArray;
using CHAIN = std::vector<bool>;

// Chain 0 is 13 bits long in both sectors, and one variant of the clock network: 2 bits never cleared, then segments of
// kinds 1, 2 and 3.
struct CLOCK_SEGMENT {
  std::uint32_t bits;
  std::uint32_t kind;
};
constexpr CLOCK_SEGMENT CLOCK_SEGMENTS[] = {{2, 0}, {2, 1}, {6, 2}, {3, 3}};
const std::vector<std::vector<std::uint32_t>> CHAIN_SIZES{{13, 9, 20}, {13, 16, 5}};
// Sector 0 forces bit 12 of its chain 0 in phase 0, sector 1 bit 1; a value for column 5 is nobody's.
const std::vector<std::uint32_t> OVERWRITES{0U << 28 | 12, 1U << 28 | 1, 5U << 28 | 2};

std::vector<std::uint32_t> segment_rows(std::initializer_list<CLOCK_SEGMENT> segments) {
  std::vector<std::uint32_t> rows;
  for (const auto [bits, kind] : segments) {
    rows.insert(rows.end(), {bits, kind, 0});
  }
  return rows;
}

SAMPLE_PCF_SET bbus_device(const std::vector<std::uint32_t>& variants = {13},
                           const std::vector<std::uint32_t>& overwrites = OVERWRITES) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.add_array(2, 1).sector_family().sector_headers().bbus_header().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_OV_BBUS});
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, 3, {13, 9, 20, 13, 16, 5})
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BBUS_BIT_OVERWRITE, 1, overwrites);
  pcfs.sector_device()
      .parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_BBUS_BIT_COUNT, {3})
      .parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_CLK_NTW_VARIANTS, variants)
      .argument(NPCF_BLOCK_BBUS, NPCF_ARGUMENT_CLK_NTW_SEGMENTS, 3,
                segment_rows({CLOCK_SEGMENTS[0], CLOCK_SEGMENTS[1], CLOCK_SEGMENTS[2], CLOCK_SEGMENTS[3]}));
  return pcfs;
}

enum PHASE { PHASE_0, PHASE_1, PHASE_2, PLAIN };

// Chain 0 as a phase frame carries it, straight from the rule of each phase.
CHAIN masked(CHAIN chain, PHASE phase, std::uint32_t overwrite_bit) {
  std::size_t pos = 0;
  for (const auto [bits, kind] : CLOCK_SEGMENTS) {
    for (std::size_t bit = pos; bit < pos + bits; ++bit) {
      const bool triplet_of_ones =
          chain[bit - (bit - pos) % 3] && chain[bit - (bit - pos) % 3 + 1] && chain[bit - (bit - pos) % 3 + 2];
      const bool cleared = kind != 0 && (phase == PHASE_0 || kind == 3 || (kind == 1 && phase == PHASE_1) ||
                                         (kind == 2 && phase == PHASE_1 && !triplet_of_ones));
      chain[bit] = chain[bit] && !cleared;
    }
    pos += bits;
  }
  if (phase == PHASE_0) {
    chain[overwrite_bit] = true;
  }
  return chain;
}

// The frame of a chain: perhaps the packet headers to the sector at CNOC address (x, y), the BBUS_HEADER of the sample
// family (length, channel, operation), and the chain's bits, last first.
BYTES expected_frame(const CHAIN& chain, std::uint32_t index, PHASE phase, bool headers, std::uint32_t cnoc_x,
                     std::uint32_t cnoc_y) {
  const std::size_t bits = chain.size();
  const std::size_t header_bytes = (headers ? SAMPLE_PACKET_HEADER_BYTES : 0) + 4;
  BYTES frame((header_bytes + (bits + 7) / 8 + 3) / 4 * 4);
  if (headers) {
    put_packet_headers(frame, frame.size(), cnoc_x, cnoc_y, 6, (bits + 31) / 32, 2, 0);
  }
  const std::size_t bbus_header = 8 * (header_bytes - 4);
  put_bits(frame, bbus_header, 20, bits);
  put_bits(frame, bbus_header + 20, 4, index == 0 ? 2 : 3);
  put_bits(frame, bbus_header + 24, 4, phase == PLAIN ? 0 : 3);
  for (std::size_t bit = 0; bit < bits; ++bit) {
    cvtl_set_bit(frame.data(), 8 * header_bytes + bit, chain[bits - 1 - bit]);
  }
  return frame;
}

class BeadBus : public testing::Test {
 protected:
  explicit BeadBus(const FBGEN_MGR_PARAM& switches = {}) : m_gen(bbus_device(), switches) {
    for (std::uint32_t x = 0; x < 2; ++x) {
      block(x).set_data(FBGEN_BLOCK_DATA_BBUS, m_data[x].data(), 8 * m_data[x].size(), nullptr);
    }
  }

  FBGEN_DBLOCK& block(std::uint32_t x) const {
    return *m_gen.sector(x, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_BBUS);
  }

  // A chain as the host gave it; each starts on a byte.
  CHAIN chain(std::uint32_t x, std::uint32_t index) const {
    std::size_t byte = 0;
    for (std::uint32_t before = 0; before < index; ++before) {
      byte += (CHAIN_SIZES[x][before] + 7) / 8;
    }
    CHAIN bits;
    for (std::uint32_t bit = 0; bit < CHAIN_SIZES[x][index]; ++bit) {
      bits.push_back(cvtl_get_bit(m_data[x].data() + byte, bit));
    }
    return bits;
  }

  FRAMES phase_frames(std::uint32_t x, bool headers, bool all_phases) const {
    FRAMES frames;
    for (const PHASE phase : {PHASE_0, PHASE_1, PHASE_2}) {
      if (phase == PHASE_0 || all_phases) {
        frames.push_back(expected_frame(masked(chain(x, 0), phase, x == 0 ? 12 : 1), 0, phase, headers, x + 1, 3));
      }
    }
    return frames;
  }

  const std::vector<BYTES> m_data{random_bytes(7, 1), random_bytes(5, 2)};
  TEST_GENERATOR m_gen;
};

TEST_F(BeadBus, WholeRunsMakeThePhaseFramesAndChainZeroAgainAndAgain) {
  FRAMES expected = phase_frames(1, true, true);
  expected.push_back(expected_frame(chain(1, 0), 0, PLAIN, true, 2, 3));
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(block(1).process(false)) << msg_last_error();
    EXPECT_THAT(frames_of(block(1)), ElementsAreArray(expected));
  }
  EXPECT_EQ(block(1).get_number_of_potential_frames(), 3U);
}

TEST_F(BeadBus, PartialRunsAppendThePhaseFramesAndTheChainsAskedFor) {
  ASSERT_TRUE(m_gen.sector(0, 0).do_partial_block("BBUS", 1, 2)) << msg_last_error();
  FRAMES expected = phase_frames(0, true, true);
  expected.push_back(expected_frame(chain(0, 1), 1, PLAIN, true, 1, 3));
  expected.push_back(expected_frame(chain(0, 2), 2, PLAIN, true, 1, 3));
  EXPECT_THAT(frames_of(block(0)), ElementsAreArray(expected));
  EXPECT_EQ(expected.back().size(), 20U);  // 12 + 4 + 3 bytes, in whole words

  EXPECT_FALSE(m_gen.sector(0, 0).do_partial_block("BBUS", 0, 3));
  EXPECT_EQ(block(0).get_number_of_frames(), expected.size());
}

class BeadBusWithoutHeadersOnFourBuses : public BeadBus {
 protected:
  BeadBusWithoutHeadersOnFourBuses() : BeadBus({.skip_sector_headers = 1, .four_cnoc_mode = 1}) {}
};

TEST_F(BeadBusWithoutHeadersOnFourBuses, SkipTheLaterPhasesAndStartWithTheBeadBusHeader) {
  ASSERT_TRUE(block(0).process(false)) << msg_last_error();
  FRAMES expected = phase_frames(0, false, false);
  expected.push_back(expected_frame(chain(0, 0), 0, PLAIN, false, 0, 0));
  EXPECT_THAT(frames_of(block(0)), ElementsAreArray(expected));
}

// A four_cnoc_mode above 1 addresses the sectors as the four-CNOC layout does, but its clock network is the plain one.
class BeadBusWithoutHeadersInTheAddressingMode : public BeadBus {
 protected:
  BeadBusWithoutHeadersInTheAddressingMode() : BeadBus({.skip_sector_headers = 1, .four_cnoc_mode = 2}) {}
};

TEST_F(BeadBusWithoutHeadersInTheAddressingMode, GoThroughEveryPhase) {
  ASSERT_TRUE(block(0).process(false)) << msg_last_error();
  FRAMES expected = phase_frames(0, false, true);
  expected.push_back(expected_frame(chain(0, 0), 0, PLAIN, false, 0, 0));
  EXPECT_THAT(frames_of(block(0)), ElementsAreArray(expected));
}

TEST_F(BeadBus, RefuseDataThatDoesNotHoldEveryChainInEveryRun) {
  const BYTES short_data(6);
  block(0).set_data(FBGEN_BLOCK_DATA_BBUS, short_data.data(), 48, nullptr);
  const std::string text = "Mismatch in user data size: bbus_user_size (6 bytes) != bbus_pcf_size (7 bytes)";
  EXPECT_FALSE(m_gen.sector(0, 0).do_block("BBUS"));
  EXPECT_EQ(msg_last_error(), text);
  EXPECT_FALSE(m_gen.sector(0, 0).do_partial_block("BBUS", 0, 0));
  EXPECT_EQ(msg_last_error(), text);
  EXPECT_INPUT_ERROR(block(0).dump_expected_data(m_gen.folder().path("bbus.img")), text);
  EXPECT_EQ(block(0).get_number_of_frames(), 0U);

  // Bits of a last byte that the chains leave out may be missing.
  block(0).set_data(FBGEN_BLOCK_DATA_BBUS, m_data[0].data(), 50, nullptr);
  EXPECT_TRUE(block(0).process(false)) << msg_last_error();
  block(0).set_data(FBGEN_BLOCK_DATA_BBUS, m_data[0].data(), 0, nullptr);
  EXPECT_TRUE(m_gen.sector(0, 0).do_partial_block("BBUS", 0, 2));
  EXPECT_EQ(block(0).get_number_of_frames(), 4U);
}

TEST_F(BeadBus, DumpTheChainsAsTheHostGaveThem) {
  const std::string path = m_gen.folder().path("bbus.img");
  block(0).dump_expected_data(path);
  std::string expected;
  for (std::size_t bit = 0; bit < 8 * m_data[0].size(); ++bit) {
    expected += cvtl_get_bit(m_data[0].data(), bit) ? '1' : '0';
    expected += bit == 15 || bit == 31 || bit == 55 ? "\n" : "";
  }
  EXPECT_EQ(read_file(path), expected);
  EXPECT_INPUT_ERROR(block(0).dump_expected_data(""), "!path.empty()");
  EXPECT_INPUT_ERROR(block(0).dump_expected_data(m_gen.folder().path("no/such/folder/bbus.img")), "bbus.img");
}

TEST_F(BeadBus, KeepOnlyTheTripletsOfOnesOfAKindTwoSegmentInPhaseOne) {
  // Bits 4 to 9 of chain 0 are the kind-2 segment: 1,1,1 then 1,0,1. Every other bit is set.
  const BYTES data{0b1111'1111, 0b0001'1110, 0, 0, 0};
  block(1).set_data(FBGEN_BLOCK_DATA_BBUS, data.data(), 40, nullptr);
  ASSERT_TRUE(block(1).process(false)) << msg_last_error();
  // Kinds 1 and 3 (bits 2, 3 and 10 to 12) are cleared, and so is the second triplet: 1100111000000 from bit 0, which
  // the frame carries last bit first, behind 16 bytes of headers.
  const BYTES phase_1 = frames_of(block(1)).at(1);
  EXPECT_EQ(phase_1.at(16), 0b1100'0000);
  EXPECT_EQ(phase_1.at(17), 0b0001'1001);
}

TEST(BeadBusDevice, ThatContradictsItselfIsAnInternalError) {
  SAMPLE_PCF_SET top_level(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  top_level.family().sector_headers().bbus_header().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_OV_BBUS});
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(top_level), "eblock != nullptr");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(bbus_device({12})), "NPCF incorrect bbus variant size");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(bbus_device({4})), "NPCF incorrect bbus segment chain size");
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(bbus_device({13}, {13})), "(val & 0xFFFFF) < m_chain_sizes[0]");

  // Chain 0 fits neither variant: found once a phase frame is made.
  const TEST_GENERATOR gen(bbus_device({4, 9}));
  const BYTES data(7);
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_BBUS);
  block.set_data(FBGEN_BLOCK_DATA_BBUS, data.data(), 56, nullptr);
  EXPECT_INTERNAL_ERROR(block.process(false), "Variant size not found");
}

}  // namespace
