/*
 * Runs the CRAM frame manager on a small made-up device and compares the frames it emits with
 * frames built bit by bit here. vs_device turns a VS_DEVICE into the tables the generator reads,
 * and VS_FIXTURE holds the generator, its CRAM block and a random image. Tests set their switches
 * before they build the fixture, may then edit the image, hand it over with give_image and run all
 * frames or a range. The expected side goes through sof_bit, plain_core and frame, with slow loops
 * for the CRCs. Side results are read from get_mgr_relvox after the run.
 */
#include <algorithm>
#include <numeric>

#include "frames/vs/fbgen_cram_frame_mgr.h"
#include "frames_fixture.h"
#include "util/fbgen_util.h"

namespace {

// A CRAM of 4 SOF frames of 100 bits, sent as frames of two DRAs of two words. SOF bit b goes to bitstream bit
// 37 b mod 96 and EDCRC bit 11 b mod 96; the last three SOF bits have no bitstream place. The last 32 bits of a frame
// hold its EDCRC.
constexpr std::uint32_t FRAMES_COUNT = 4;
constexpr std::uint32_t SOF_BITS = 100;
constexpr std::uint32_t BS_BITS = 128;
constexpr std::uint32_t DATA_BITS = 96;

// The instruction words differ from each other, so a frame with the wrong one fails the
// comparison.
constexpr std::uint32_t FIRST_WORD = 0xF1, LAST_WORD = 0x1A, DEFAULT_WORD = 0xDF;
constexpr std::uint32_t FIRST_S4_WORD = 0x4F1, LAST_S4_WORD = 0x41A, DEFAULT_S4_WORD = 0x4DF;
constexpr std::uint32_t ARIN_WORD = 0xA1, SKIP_DOWN_WORD = 0x5D, WRITE_LAST_WORD = 0x3A, CLEAR_AR_WORD = 0xCA,
                        DONE_WORD = 0xD0;

// 37 has no common factor with 96, so bits 0 to 95 fill places 0 to 95 once each. Bit 96 wraps
// round to place 0 and shares it with bit 0. The other three return markers, which must not be
// used as an index.
std::uint32_t rbf_of(std::uint32_t b) {
  switch (b) {
    case 97:
      return 0xFFFFFFFE;
    case 98:
      return 0xFFFFFFFF;
    case 99:
      return 0xFFFFFFFD;
    default:
      return b * 37 % DATA_BITS;
  }
}
std::uint32_t edcrc_of(std::uint32_t b) { return b * 11 % DATA_BITS; }

// The parts of the device that tests vary. Entry i of bs_to_sof is the SOF frame sent as bitstream
// frame i, and its length sets the frame count, so dra_s4_info needs as many entries. Entry f of
// remap is the frame from which frame f takes its LUTRAM lines.
struct VS_DEVICE {
  std::vector<std::uint32_t> bs_to_sof{0, 1, 2, 3};
  std::vector<std::uint8_t> dra_s4_info{0, 0, 0, 0};
  S4_SII_LIST s4_list;
  std::vector<std::uint32_t> remap{2, 3, 0, 1};

  std::uint32_t frames() const { return static_cast<std::uint32_t>(bs_to_sof.size()); }
};

// A row of 52 frames, enough for the LUTRAM flags in frame 50, kept in their order.
VS_DEVICE lutram_device() {
  VS_DEVICE d;
  d.bs_to_sof.resize(52);
  std::iota(d.bs_to_sof.begin(), d.bs_to_sof.end(), 0);
  d.dra_s4_info.assign(52, 0);
  // Each frame maps to itself here, so the remap changes nothing.
  d.remap = d.bs_to_sof;
  return d;
}

SAMPLE_PCF_SET vs_device(const VS_DEVICE& d = {}) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  // These values come back as terms in the expected write-last length and in the partial
  // reconfiguration counts, so a change here changes those sums too.
  const std::vector<NPCF_OB_DATA> options{
      sample_option(NPCF_OB_DATA_USR_READ_13, 0, 4, 3),
      sample_option(NPCF_OB_DATA_USR_R2W_10, 4, 4, 2),
      sample_option(NPCF_OB_DATA_USR_W2R_9, 8, 4, 1),
      sample_option(NPCF_OB_DATA_USR_WRITE_16, 12, 4, 5),
      sample_option(NPCF_OB_DATA_N_EDCRC_COLUMNS, 16, 4, 2),
      sample_option(NPCF_OB_DATA_USR_READ_7, 20, 4, 7),
      sample_option(NPCF_OB_DATA_CFG_WRITE_NWB_CNT, 24, 2, 1),
      sample_option(NPCF_OB_DATA_CFG_WRITE_ADDEN_HIGH, 26, 2, 2),
      sample_option(NPCF_OB_DATA_CFG_WRITE_WB_CNT, 28, 2, 3),
      sample_option(NPCF_OB_DATA_CFG_WRITE_ADDEN_LOW, 30, 2, 0),
  };
  // A core length of 0 means a bare word without a length. The -1 of SKIP_DOWN and
  // WRITE_LAST_FRAME leaves the length to the run, where the tests expect 2 and 16, while
  // CONFIG_DONE keeps its fixed 1.
  const auto instruction = [](NPCF_INSTRUCTION_TYPE type, std::uint32_t word, std::int32_t core_words = 0) {
    return NPCF_INSTRUCTION{
        .type = type, .word = word, .with_length = core_words != 0, .core_words = core_words, .core_zero = true};
  };
  pcfs.family()
      .static_block(NPCF_BLOCK_OPTION_BITS, 1, {sample_dyn_data(NPCF_DYN_DATA_OPTION_BITS, 32, options)})
      .data_block(
          NPCF_BLOCK_CRAM, {.frame_type = NPCF_FRAME_CRAM, .header_words = 3},
          {instruction(NPCF_INSTRUCTION_FIRST_FRAME, FIRST_WORD), instruction(NPCF_INSTRUCTION_LAST_FRAME, LAST_WORD),
           instruction(NPCF_INSTRUCTION_DEFAULT_FRAME, DEFAULT_WORD),
           instruction(NPCF_INSTRUCTION_FIRST_S4_FRAME, FIRST_S4_WORD),
           instruction(NPCF_INSTRUCTION_LAST_S4_FRAME, LAST_S4_WORD),
           instruction(NPCF_INSTRUCTION_DEFAULT_S4_FRAME, DEFAULT_S4_WORD),
           instruction(NPCF_INSTRUCTION_ASSERT_ARIN, ARIN_WORD),
           instruction(NPCF_INSTRUCTION_SKIP_DOWN, SKIP_DOWN_WORD, -1),
           instruction(NPCF_INSTRUCTION_WRITE_LAST_FRAME, WRITE_LAST_WORD, -1),
           instruction(NPCF_INSTRUCTION_CLEAR_AR, CLEAR_AR_WORD),
           instruction(NPCF_INSTRUCTION_CONFIG_DONE, DONE_WORD, 1)});

  std::vector<std::uint32_t> sof_to_rbf(SOF_BITS);
  std::vector<std::uint32_t> sof_to_edcrc(SOF_BITS);
  // Places that no SOF bit reaches keep 0xFFFFFFFF. These are 96 to 127, the last word of the
  // frame.
  std::vector<std::uint32_t> rbf_to_sof(BS_BITS, 0xFFFFFFFF);
  std::vector<std::uint32_t> edcrc_to_sof(BS_BITS, 0xFFFFFFFF);
  for (std::uint32_t b = 0; b < SOF_BITS; ++b) {
    sof_to_rbf[b] = rbf_of(b);
    sof_to_edcrc[b] = edcrc_of(b);
    // The inverse maps take only the first 96 bits. Bit 96 would replace bit 0 as the owner of
    // place 0, and the markers of bits 97 to 99 would index far outside the vector.
    if (b < DATA_BITS) {
      rbf_to_sof[rbf_of(b)] = b;
      edcrc_to_sof[edcrc_of(b)] = b;
    }
  }
  std::vector<std::uint32_t> sof_to_bs(d.frames());
  for (std::uint32_t i = 0; i < d.frames(); ++i) {
    // Inverts the frame map, which works only if bs_to_sof is a permutation of 0 to frames() - 1.
    sof_to_bs[d.bs_to_sof[i]] = i;
  }
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  // The order {1, 0} sends DRA 1 first, so bitstream bits 0 to 63 belong to DRA 1 and 64 to 127 to
  // DRA 0. The data lines {16, 48} are the first SOF bits of two LUTRAM lines of 16 bits each.
  pcfs.device()
      .parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {0})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {d.frames()})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {SOF_BITS})
      .parameter(cram, NPCF_PARAMETER_DRAS, {2, 2})
      .parameter(cram, NPCF_PARAMETER_DRAS_ORDER, {1, 0})
      .row_argument(cram, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, sof_to_bs)
      .row_argument(cram, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, d.bs_to_sof)
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_RBF_MAP, sof_to_rbf)
      .row_argument(cram, NPCF_ARGUMENT_RBF_TO_SOF_MAP, rbf_to_sof)
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_EDCRC_MAP, sof_to_edcrc)
      .row_argument(cram, NPCF_ARGUMENT_EDCRC_TO_SOF_MAP, edcrc_to_sof)
      .byte_argument(cram, NPCF_ARGUMENT_DRA_BIT_INFO, 64, std::vector<std::uint8_t>(64))
      .byte_argument(cram, NPCF_ARGUMENT_DRA_S4_INFO, d.frames(), d.dra_s4_info)
      .row_argument(cram, NPCF_ARGUMENT_LUTRAM_DATALINES, {16, 48})
      .row_argument(cram, NPCF_ARGUMENT_LUTRAM_REMAP_ADDRLINES, d.remap);
  if (!d.s4_list.empty()) {
    pcfs.device().s4_list(d.s4_list);
  }
  return pcfs;
}

// With these off, a run emits bare CRAM frames: no instructions around them, no DRA coded in fours
// and no LUTRAM flags, which the device of four frames could not supply. The LUTRAM remap is not
// touched here and stays on, so expected cores are remapped unless a test clears lutram_remap.
FBGEN_MGR_PARAM plain_switches() {
  FBGEN_MGR_PARAM p;
  p.arin_enable = 0;
  p.write_last_enable = 0;
  p.lutram_info_switch = 0;
  p.cram_dr_mode = 0;
  return p;
}

struct VS_FIXTURE {
  explicit VS_FIXTURE(const FBGEN_MGR_PARAM& switches = plain_switches(), const VS_DEVICE& d = {})
      : device(d), gen(vs_device(d), switches), block(*gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM)) {}

  void give_image() { block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), device.frames() * SOF_BITS, nullptr); }

  // SOF frame f after the LUTRAM remap, bit by bit.
  bool sof_bit(std::uint32_t f, std::uint32_t b, bool remapped) const {
    // Only bits in the two LUTRAM lines come from another frame. The remap repeats for each group
    // of remap.size() frames: with {2, 3, 0, 1}, bit 20 of frame 0 is read from frame 2, while bit
    // 40 stays in frame 0.
    const bool in_line = (b >= 16 && b < 32) || (b >= 48 && b < 64);
    const auto lines = static_cast<std::uint32_t>(device.remap.size());
    const std::uint32_t from = remapped && in_line ? device.remap[f % lines] + f / lines * lines : f;
    return cvtl_get_bit(image.data(), from * SOF_BITS + b);
  }

  // The plain core: each mapped SOF bit at its place, the last word zero or the EDCRC.
  BYTES plain_core(std::uint32_t f, bool remapped = true) const {
    BYTES core(BS_BITS / 8);
    for (std::uint32_t b = 0; b < SOF_BITS; ++b) {
      // The bound drops the three markers. Bits are only ever set, not cleared, so place 0 ends as
      // the OR of SOF bits 0 and 96.
      if (sof_bit(f, b, remapped) && rbf_of(b) < 0xFFFFFFFD) {
        cvtl_set_bit(core.data(), rbf_of(b));
      }
    }
    return core;
  }

  BYTES frame(std::uint32_t index, std::uint32_t instruction, const BYTES& core,
              std::uint32_t dra_word = 2 << 18 | 2 << 4, std::uint16_t filler = 0) const {
    // The low bits of dra_word name the DRAs coded in fours, 0x1 for DRA 0 and 0x2 for DRA 1. The
    // 2s at bits 4 and 18 stay the same even when a DRA doubles. The trailer covers header and
    // core together.
    const BYTES header = little_endian_words({instruction, 0xFFFFFFFC, dra_word});
    static_cast<void>(index);
    return joined({header, core, trailer_of(filler, {header, core})});
  }

  // The order of these members matters, since they are initialized from top to bottom: block
  // refers into gen, and image takes its size from device.
  VS_DEVICE device;
  TEST_GENERATOR gen;
  FBGEN_DBLOCK& block;
  BYTES image = random_bits(device.frames() * SOF_BITS, 0.3, 7);
};

TEST(VsCramFrames, PlaceEachSofBitAndRemapTheLutramLines) {
  FBGEN_MGR_PARAM switches = plain_switches();
  // Only the low 16 bits of the filler, 0xBEEF, reach the trailers.
  switches.random_filler = 0x1BEEF;
  VS_FIXTURE f(switches);
  f.give_image();
  ASSERT_TRUE(f.gen->do_block("CRAM"));
  EXPECT_EQ(frames_of(f.block), (FRAMES{f.frame(0, FIRST_WORD, f.plain_core(0), 2 << 18 | 2 << 4, 0xBEEF),
                                        f.frame(1, DEFAULT_WORD, f.plain_core(1), 2 << 18 | 2 << 4, 0xBEEF),
                                        f.frame(2, DEFAULT_WORD, f.plain_core(2), 2 << 18 | 2 << 4, 0xBEEF),
                                        f.frame(3, LAST_WORD, f.plain_core(3), 2 << 18 | 2 << 4, 0xBEEF)}));

  switches.lutram_remap = 0;
  switches.random_filler = 0;
  VS_FIXTURE unmapped(switches);
  unmapped.give_image();
  // A run of one frame carries the first-frame instruction, not the last-frame one, wherever it
  // starts.
  ASSERT_TRUE(unmapped.gen->do_partial_block("CRAM", 1, 1));
  EXPECT_EQ(frames_of(unmapped.block), FRAMES{unmapped.frame(1, FIRST_WORD, unmapped.plain_core(1, false))});
}

TEST(VsCramFrames, GiveUnmappedBitsOnesWhenAsked) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.unmapped_ones = 1;
  VS_FIXTURE f(switches);
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 0, 0));
  BYTES core = f.plain_core(0);
  // Bytes 12 to 15 are the places without an SOF bit. No fault is injected, so no EDCRC takes
  // their place.
  std::fill(core.begin() + DATA_BITS / 8, core.end(), 0xFF);
  EXPECT_EQ(frames_of(f.block), FRAMES{f.frame(0, FIRST_WORD, core)});
}

// The instruction frames: a word, a length when there is a core, a core of zeros, and a trailer.
BYTES instruction_frame(std::uint32_t word, std::uint32_t core_words = 0) {
  const BYTES header = core_words == 0 ? little_endian_words({word}) : little_endian_words({word, core_words});
  const BYTES core(4 * core_words);
  return joined({header, core, trailer_of(0, {header, core})});
}

TEST(VsCramFrames, StartAndEndARunWithTheirInstructions) {
  // The instructions are joined to the first and last CRAM frame of the run rather than counted as
  // frames, so two frames come out. SKIP_DOWN carries two words for a run that starts at frame 2
  // and disappears for one that starts at 0.
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.arin_enable = 1;
  switches.write_last_enable = 1;
  switches.block_skip_flags[NPCF_BLOCK_ERAM] = 1;
  switches.clear_ar_value = 1;
  VS_FIXTURE f(switches);
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 2, 3));
  // The write-last length: 1 + 4 x 2 + 2 + 2 + 3 + 0 words.
  EXPECT_EQ(frames_of(f.block),
            (FRAMES{joined({instruction_frame(ARIN_WORD), instruction_frame(SKIP_DOWN_WORD, 2),
                            f.frame(2, FIRST_WORD, f.plain_core(2))}),
                    joined({f.frame(3, LAST_WORD, f.plain_core(3)), instruction_frame(WRITE_LAST_WORD, 16),
                            instruction_frame(CLEAR_AR_WORD), instruction_frame(DONE_WORD, 1)})}));

  // A single frame at the start is both: no SKIP_DOWN.
  f.block.clear_frames();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 0, 0));
  const BYTES only = frames_of(f.block)[0];
  const BYTES arin = instruction_frame(ARIN_WORD);
  EXPECT_TRUE(std::equal(arin.begin(), arin.end(), only.begin()));
  // Only the size is checked beyond the leading ARIN instruction. The frame built here has a blank
  // core of 16 bytes and serves just to give the length of a CRAM frame.
  EXPECT_EQ(only.size(), instruction_frame(ARIN_WORD).size() + f.frame(0, 0, BYTES(16)).size() +
                             instruction_frame(WRITE_LAST_WORD, 16).size() + instruction_frame(CLEAR_AR_WORD).size() +
                             instruction_frame(DONE_WORD, 1).size());
}

// The error-detection CRC a bit at a time: reflected, polynomial 0x88010000, from 0.
std::uint32_t slow_edcrc(const BYTES& bits, std::uint32_t count) {
  // From 0, zero bits leave the CRC at 0. A frame with nothing to cover therefore has an EDCRC of
  // 0, which is the zero last word of plain_core.
  std::uint32_t crc = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    const bool feedback = ((crc ^ static_cast<std::uint32_t>(cvtl_get_bit(bits.data(), n))) & 1) != 0;
    crc = crc >> 1 ^ (feedback ? 0x88010000 : 0);
  }
  return crc;
}

TEST(VsCramFrames, InjectFaultsAndCoverThemWithTheEdcrc) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.fi_location_kind = 2;  // SOF coordinates
  // After the two device words come the pairs (1, 60), (2, 40) and (1, 5), out of order so that
  // the sorting by frame and bit shows in the lists below.
  switches.fi_locations = {NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1, 1, 60, 2, 40, 1, 5};
  VS_DEVICE reversed;
  reversed.bs_to_sof = {3, 2, 1, 0};
  VS_FIXTURE f(switches, reversed);
  f.give_image();
  ASSERT_TRUE(f.gen->do_block("CRAM"));
  const FRAMES frames = frames_of(f.block);
  ASSERT_EQ(frames.size(), 4U);
  // A fault inverts the bit as it stands after the remap, which matters for bit 60 in the line
  // from 48. In the EDCRC input the same bit counts as a one whatever its new value, and the
  // untouched bits count as zeros.
  const auto faulty = [&](std::uint32_t sof, const std::vector<std::uint32_t>& bits) {
    BYTES core = f.plain_core(sof);
    BYTES edcrc(BS_BITS / 8);
    for (const std::uint32_t b : bits) {
      cvtl_set_bit(core.data(), rbf_of(b), !f.sof_bit(sof, b, true));
      cvtl_set_bit(edcrc.data(), edcrc_of(b));
    }
    const std::uint32_t crc = slow_edcrc(edcrc, DATA_BITS);
    for (std::uint32_t i = 0; i < 4; ++i) {
      core[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return core;
  };
  // Bitstream frame 2 is SOF frame 1, frame 1 is SOF frame 2.
  EXPECT_EQ(frames[2], f.frame(2, DEFAULT_WORD, faulty(1, {5, 60})));
  EXPECT_EQ(frames[1], f.frame(1, DEFAULT_WORD, faulty(2, {40})));
  EXPECT_EQ(frames[0], f.frame(0, FIRST_WORD, f.plain_core(3)));
  const FBGEN_MGR_RELVOX& relvox = *f.gen->get_mgr_relvox();
  using LISTS = std::vector<std::vector<std::uint32_t>>;
  // The lists follow the bitstream order of the frames, so SOF frame 2 comes before SOF frame 1.
  // Within a frame the bits keep their SOF order: bits 5 and 60 give bitstream bits 89 and 12,
  // which are not sorted again.
  EXPECT_EQ(relvox.fi_sof_bits, (LISTS{{2, 40}, {1, 5, 60}}));
  EXPECT_EQ(relvox.fi_bs_bits, (LISTS{{1, rbf_of(40)}, {2, rbf_of(5), rbf_of(60)}}));
  EXPECT_EQ(relvox.fi_edcrc_bits, (LISTS{{1, edcrc_of(40)}, {2, edcrc_of(5), edcrc_of(60)}}));
}

TEST(VsCramFrames, CodeTheChosenDrasInFours) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.cram_dr_mode = 1;
  switches.fake_s4_dra_mask = 0x2;
  VS_FIXTURE f(switches);
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 1, 1));
  // DRA 1 goes first and doubles; each pair becomes its bits exchanged in the high half of a nibble.
  const BYTES plain = f.plain_core(1);
  // Six words instead of four: DRA 1 grows from 8 to 16 bytes and DRA 0 keeps its 8.
  BYTES core(24);
  for (std::uint32_t pair = 0; pair < 32; ++pair) {
    const bool low = cvtl_get_bit(plain.data(), 2 * pair);
    const bool high = cvtl_get_bit(plain.data(), 2 * pair + 1);
    // The first bit of a pair goes to bit 3 of the nibble and the second to bit 2, so a pair with
    // only its first bit set becomes 8. The low half of the nibble stays zero.
    cvtl_set_bit(core.data(), 4 * pair + 2, high);
    cvtl_set_bit(core.data(), 4 * pair + 3, low);
  }
  std::copy_n(plain.begin() + 8, 8, core.begin() + 16);
  std::fill(core.end() - 4, core.end(), 0);
  EXPECT_EQ(frames_of(f.block), FRAMES{f.frame(1, FIRST_WORD, core, 0x2 | 2 << 4 | 2 << 18)});
}

TEST(VsCramFrames, GiveSingleBitPairsOfS4DrasTheCodesOfTheDeviceList) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.cram_dr_mode = 1;
  VS_DEVICE d;
  // Marks DRA 0 of frame 1 as a real S4 DRA. Unlike the fake mask in the test before, this also
  // changes the instruction to FIRST_S4_WORD.
  d.dra_s4_info = {0, 0x1, 0, 0};
  // The S4 bits of SOF frame 1, DRA 0. SOF bit 2 lies at bitstream bit 74, so in DRA 0 (bits 64..127), pair 5.
  S4_SII sii;
  sii.m_lists.resize(2);
  sii.m_lists[0] = S4_BIT_LIST{{.m_index = 2, .m_records = {{.m_row = 0, .m_column = 10, .m_flag = 1, .m_value = 2}}}};
  d.s4_list = {std::nullopt, sii, std::nullopt, std::nullopt};
  VS_FIXTURE f(switches, d);
  // With the rest of the image cleared, pair 5 is the only pair that is not zero, so the expected
  // core has a single nibble set.
  f.image.assign(f.image.size(), 0);
  cvtl_set_bit(f.image.data(), 1 * SOF_BITS + 2);  // SOF bit 2 of frame 1
  cvtl_set_bit(f.image.data(), 10);                // the S4_SI's image bit
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 1, 1));
  // DRA 1 (bits 0..63, plain zeros) is copied first, then DRA 0 doubles. Pair 5 of DRA 0 has its first bit set: the
  // list gives ((2 x 4) & 0xC) | (1 << 1) | 1 = 0xB in nibble 5. SOF bit 10 of frame 0 is not in this frame.
  BYTES core(24);
  // DRA 0 starts at byte 8, and nibble 5 is the high half of its byte 2. Without the list the code
  // would be 8.
  core[8 + 2] = 0xB0;
  EXPECT_EQ(frames_of(f.block), FRAMES{f.frame(1, FIRST_S4_WORD, core, 0x1 | 2 << 4 | 2 << 18)});
}

TEST(VsCramFrames, CoverTheFlaggedLutramLinesWithTheEdcrcAndInjectNoFaultThere) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.lutram_info_switch = 1;
  switches.fi_location_kind = 2;
  // Bit 20 lies in the flagged line from 16, bit 50 in the unflagged one from 48, bit 70 in none.
  switches.fi_locations = {NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1, 7, 20, 7, 50, 7, 70};
  VS_FIXTURE f(switches, lutram_device());
  // The flag of a line is the bit just after it in frame 50: 16 + 16 = 32 and 48 + 16 = 64. Frame
  // 50 must be in the image even though only frame 7 is sent.
  cvtl_set_bit(f.image.data(), 50 * SOF_BITS + 32, true);   // flags the line from 16
  cvtl_set_bit(f.image.data(), 50 * SOF_BITS + 64, false);  // and not that from 48
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 7, 7));
  BYTES core = f.plain_core(7);
  BYTES edcrc(BS_BITS / 8);
  // A flagged line enters the EDCRC with its real data, so only its set bits are marked. The fault
  // asked for at bit 20 is left out of core, EDCRC and fi_sof_bits alike.
  for (std::uint32_t b = 16; b < 32; ++b) {
    if (f.sof_bit(7, b, true)) {
      cvtl_set_bit(edcrc.data(), edcrc_of(b));
    }
  }
  for (const std::uint32_t b : {50U, 70U}) {
    cvtl_set_bit(core.data(), rbf_of(b), !f.sof_bit(7, b, true));
    cvtl_set_bit(edcrc.data(), edcrc_of(b));
  }
  const std::uint32_t crc = slow_edcrc(edcrc, DATA_BITS);
  for (std::uint32_t i = 0; i < 4; ++i) {
    core[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  EXPECT_EQ(frames_of(f.block), FRAMES{f.frame(7, FIRST_WORD, core)});
  EXPECT_EQ(f.gen->get_mgr_relvox()->fi_sof_bits, (std::vector<std::vector<std::uint32_t>>{{7, 50, 70}}));
}

TEST(VsCramFrames, NeedMoreThan50AddressLinesForTheLutramFlags) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.lutram_info_switch = 1;
  // The default device has a remap of only four address lines, so there is no frame 50 to hold the
  // flags.
  VS_FIXTURE f(switches);
  f.give_image();
  EXPECT_INTERNAL_ERROR(f.gen->do_block("CRAM"), "m_member.addrlines_per_row > 50");
}

// MSB first with the polynomial 0x8011, going on from `crc`.
std::uint32_t slow_column_crc(const BYTES& bits, std::uint32_t count, std::uint32_t crc) {
  // The caller passes the last result back in as crc, which makes the CRC run on over the same
  // column of successive frames.
  for (std::uint32_t n = 0; n < count; ++n) {
    const bool feedback = ((crc >> 31) ^ static_cast<std::uint32_t>(cvtl_get_bit(bits.data(), n))) != 0;
    crc = crc << 1 ^ (feedback ? 0x8011 : 0);
  }
  return crc;
}

TEST(VsCramFrames, PrintTheRunningColumnEdcrcWhenAsked) {
  FBGEN_MGR_PARAM switches = plain_switches();
  switches.column_edcrc_debug = 1;
  VS_FIXTURE f(switches);
  f.give_image();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(f.gen->do_block("CRAM"));
  const std::string printed = testing::internal::GetCapturedStdout();
  // Two words across, so one column: the first 64 bits of each frame's bits at their EDCRC places, frame after frame.
  std::uint32_t crc = 0;
  for (std::uint32_t frame = 0; frame < FRAMES_COUNT; ++frame) {
    BYTES column(BS_BITS / 8);
    for (std::uint32_t b = 0; b < SOF_BITS; ++b) {
      // Bits without a bitstream place must be left out although edcrc_of gives them a place. Bit
      // 97 would land on 11, which belongs to bit 1.
      if (f.sof_bit(frame, b, true) && rbf_of(b) < 0xFFFFFFFD) {
        cvtl_set_bit(column.data(), edcrc_of(b));
      }
    }
    crc = slow_column_crc(column, 64, crc);
  }
  EXPECT_EQ(printed, "Column edcrc for col 0 is " + FBGEN_UTIL::convert_dword_to_hex_string(crc) + ".\n");
}

TEST(VsCramFrames, NeedAnImageOfTheRightSizeAndARangeOfFrames) {
  VS_FIXTURE f;
  EXPECT_FALSE(f.gen->do_block("CRAM"));
  EXPECT_EQ(msg_last_error(), "m.image_data != NULL");
  // One bit short of the 4 x 100 that the device needs.
  f.block.set_data(FBGEN_BLOCK_DATA_CRAM, f.image.data(), 399, nullptr);
  EXPECT_FALSE(f.gen->do_partial_block("CRAM", 0, 0));
  EXPECT_EQ(msg_last_error(), "m.image_bits == (m.image_frame_count * m.image_frame_bits)");
  f.give_image();
  EXPECT_FALSE(f.gen->do_partial_block("CRAM", 2, 4));
  EXPECT_EQ(msg_last_error(), "start_frame <= end_frame && end_frame < m_member.bs_frame_count");
  EXPECT_FALSE(f.gen->do_partial_block("CRAM", 2, 1));
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
  ASSERT_TRUE(f.gen->do_block("CRAM"));
  f.block.reset_process();
  ASSERT_TRUE(f.gen->do_block("CRAM"));
  // The second whole run leaves 4 frames, not 8.
  EXPECT_EQ(f.block.get_number_of_frames(), 4U);
}

// x^n modulo x^32 + 0x8011, a power at a time.
std::uint32_t slow_power_of_x(std::uint64_t n) {
  // Each step multiplies by x and replaces an x^32 that falls out by 0x8011. So n = 0 gives 1, n =
  // 31 gives 0x80000000 and n = 32 gives 0x8011.
  std::uint32_t r = 1;
  for (std::uint64_t i = 0; i < n; ++i) {
    const bool carry = (r & 0x80000000U) != 0;
    r = r << 1 ^ (carry ? 0x8011 : 0);
  }
  return r;
}

TEST(VsCramFrames, ReportTheErrorCorrectionPatterns) {
  using OVERWRITE = std::pair<std::uint32_t, std::uint32_t>;
  const auto overwrites = [](std::uint8_t mode) {
    FBGEN_MGR_PARAM switches = plain_switches();
    switches.ec_mode = mode;
    VS_FIXTURE f(switches);
    f.give_image();
    EXPECT_TRUE(f.gen->do_block("CRAM"));
    std::vector<OVERWRITE> found;
    for (const FBGEN_RELVOX_OVERWRITE_OB& o : f.gen->get_mgr_relvox()->ob_overwrites) {
      // The overwrites are enabled in mode 0 only. Mode 2 still reports one, but not enabled.
      EXPECT_EQ(o.enabled, mode == 0);
      found.emplace_back(o.ob_type, o.value);
    }
    return found;
  };
  EXPECT_EQ(overwrites(2), (std::vector<OVERWRITE>{{NPCF_OB_DATA_EN_EC_GEN, 1}}));

  // 32 x 2 x 2 bits across, 4 frames of 32 x 2 bits and a word down.
  const auto pattern = [](std::uint64_t t, std::uint64_t b) {
    // With b = 0 both powers would be equal and cancel to zero, so that case is the single power
    // x^(t + 31). Otherwise the pattern is a sum of two: pattern(128, 1) is x^159 + x^158.
    return b == 0 ? slow_power_of_x(t + 31) : slow_power_of_x(t + 31) ^ slow_power_of_x(t + 31 - b);
  };
  EXPECT_EQ(overwrites(0), (std::vector<OVERWRITE>{{NPCF_OB_DATA_HORIZONTAL_EC_1, pattern(128, 0)},
                                                   {NPCF_OB_DATA_HORIZONTAL_EC_2, pattern(128, 1)},
                                                   {NPCF_OB_DATA_HORIZONTAL_EC_3, pattern(128, 0x61)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_1, pattern(288, 0)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_2, pattern(288, 1)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_3, pattern(288, 0x1F)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_4, pattern(288, 0x20)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_5, pattern(288, 0x60)},
                                                   {NPCF_OB_DATA_VERTICAL_EC_6, pattern(288, 0x80)},
                                                   {NPCF_OB_DATA_EN_EC_GEN, 0}}));
}

TEST(VsCramFrames, ReportTheirPartialReconfigurationCounts) {
  VS_FIXTURE f;
  f.give_image();
  ASSERT_TRUE(f.gen->do_partial_block("CRAM", 0, 0));
  const FBGEN_MGR_RELVOX& relvox = *f.gen->get_mgr_relvox();
  // The sum is 36. The 3, 2, 1 and 5 are option values of vs_device, as are the 7 and 3 of the
  // read count.
  EXPECT_EQ(relvox.pr_write_count, 3 + 12 + 2 + 1 + 2 * 5 + 4 * 2U);
  EXPECT_EQ(relvox.pr_read_count, 7 + 3U);
  EXPECT_EQ(relvox.frame_words, 4U);
  EXPECT_TRUE(relvox.pr_fail_to_write_last_frame);  // 28 - 6 >= 8
}

TEST(VsCramFrames, FromMapsThatPointOutsideTheFrameAreAnInternalError) {
  SAMPLE_PCF_SET pcfs = vs_device();
  std::vector<std::uint32_t> sof_to_rbf(SOF_BITS, 0);
  // Bitstream places end at 127, so 128 is the first one outside, and it is not one of the markers
  // that mean no place. No image is given, so the maps are checked before the image is missed.
  sof_to_rbf[7] = BS_BITS;
  pcfs.device().row_argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_SOF_TO_RBF_MAP, sof_to_rbf);
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(pcfs, plain_switches()).get()->do_block("CRAM"),
                        "sof_to_rbf_map[bit] < m_member.bs_frame_bits");
}

}  // namespace
