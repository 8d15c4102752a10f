#include <algorithm>

#include "frames_fixture.h"

namespace {

constexpr std::uint32_t WRITE_LAST_WORD = 0x7E57;

struct IOCSR_CASE {
  std::vector<std::uint32_t> iocsr;
  std::vector<std::uint32_t> iocsr_seq;
  std::vector<std::uint32_t> mcu;
  std::vector<std::uint32_t> mcu_seq;
  NPCF_FRAME_DESCRIPTION frame;
  std::uint32_t width = 32;
  std::uint32_t extra_padding = FBGEN_INVALID_DWORD;  // none
};

SAMPLE_PCF_SET iocsr_device(const IOCSR_CASE& c) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1, c.width);
  NPCF_FRAME_DESCRIPTION frame = c.frame;
  frame.frame_type = NPCF_FRAME_IOCSR;
  pcfs.family()
      .data_block(NPCF_BLOCK_CRAM, {.frame_type = NPCF_FRAME_BK_ESRAM_BBUS, .header_words = 3})
      .data_block(NPCF_BLOCK_IOCSR, frame, {{.type = NPCF_INSTRUCTION_WRITE_LAST_FRAME, .word = WRITE_LAST_WORD}});
  SAMPLE_DEVICE_PCF& device = pcfs.device();
  device.parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE, {4})
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_CRAM_RBF_PADDING, {1})
      .parameter(NPCF_BLOCK_IOCSR, NPCF_PARAMETER_IOCSR_CFF, c.iocsr);
  const auto optional = [&](NPCF_PARAMETER_TYPE type, const std::vector<std::uint32_t>& values) {
    if (!values.empty()) {
      device.parameter(NPCF_BLOCK_IOCSR, type, values);
    }
  };
  optional(NPCF_PARAMETER_IOCSR_CFF_SEQ, c.iocsr_seq);
  optional(NPCF_PARAMETER_MCU_CFF, c.mcu);
  optional(NPCF_PARAMETER_MCU_CFF_SEQ, c.mcu_seq);
  if (c.extra_padding != FBGEN_INVALID_DWORD) {
    optional(NPCF_PARAMETER_IOCSR_LEADING_PADDING_COUNT, {c.extra_padding});
  }
  return pcfs;
}

std::uint64_t sum(const std::vector<std::uint32_t>& values) {
  std::uint64_t total = 0;
  for (const std::uint32_t value : values) {
    total += value;
  }
  return total;
}

// The chains as the data has them: by position, each taking the next bits.
std::vector<std::vector<bool>> chains_of(const BYTES& data, const std::vector<std::uint32_t>& lengths,
                                         const std::vector<std::uint32_t>& seq) {
  std::vector<std::vector<bool>> chains(lengths.size());
  std::uint64_t bit = 0;
  for (std::uint32_t position = 0; position < lengths.size(); ++position) {
    const auto chain =
        static_cast<std::uint32_t>(seq.empty() ? position : std::ranges::find(seq, position) - seq.begin());
    for (std::uint32_t i = 0; i < lengths[chain]; ++i) {
      chains[chain].push_back(cvtl_get_bit(data.data(), bit++));
    }
  }
  return chains;
}

std::uint32_t longest(const std::vector<std::vector<bool>>& chains) {
  std::size_t most = 0;
  for (const auto& chain : chains) {
    most = std::max(most, chain.size());
  }
  return static_cast<std::uint32_t>(most);
}

// The frames a bit at a time, as the rule reads: each chain, end-aligned, gives each word a slice.
FRAMES slow_frames(const IOCSR_CASE& c, std::uint32_t frame_words, const BYTES& iocsr_data, const BYTES& mcu_data) {
  const auto iocsr = static_cast<std::uint32_t>(c.iocsr.size());
  const std::uint32_t slice = c.width / iocsr;
  auto chains = chains_of(iocsr_data, c.iocsr, c.iocsr_seq);
  const auto mcu = chains_of(mcu_data, c.mcu, c.mcu_seq);
  const std::uint32_t mcu_longest = longest(mcu);
  const std::uint32_t misalignment = (mcu_longest + longest(chains)) % slice;
  std::uint32_t padding = misalignment == 0 ? 0 : slice - misalignment;
  padding += c.extra_padding == FBGEN_INVALID_DWORD ? 0 : c.extra_padding * slice;
  for (auto& chain : chains) {
    chain.insert(chain.begin(), padding, false);
  }
  const std::uint32_t iocsr_longest = longest(chains);
  const std::uint32_t per_frame = slice * frame_words;
  const std::uint32_t count =
      (c.frame.variant / iocsr + padding + iocsr_longest + mcu_longest - 1 + per_frame) / per_frame;
  const std::uint32_t word_bytes = c.width / 8;

  FRAMES frames;
  for (std::uint32_t f = 0; f < count; ++f) {
    BYTES header(c.frame.header_words * word_bytes);
    if (header.size() >= 2 * word_bytes) {
      header[word_bytes] = static_cast<std::uint8_t>(frame_words);
    }
    if (f == count - 1) {
      header[0] = WRITE_LAST_WORD & 0xFF;
      header[1] = WRITE_LAST_WORD >> 8;
    }
    BYTES core(frame_words * word_bytes);
    for (std::uint32_t w = 0; w < frame_words; ++w) {
      const std::uint32_t t = (f * frame_words + w) * slice;
      for (std::uint32_t b = 0; b < c.width; ++b) {
        bool value = c.frame.fill_ones;
        if (t < mcu_longest) {
          value = t < mcu[b].size() && mcu[b][t];
        } else if (t - mcu_longest < iocsr_longest) {
          const auto& chain = chains[b % iocsr];
          const std::uint32_t u = t - mcu_longest + b / iocsr;
          const std::uint32_t start = iocsr_longest - static_cast<std::uint32_t>(chain.size());
          value = u >= start && chain[u - start];
        }
        cvtl_set_bit(core.data(), w * c.width + b, value);
      }
    }
    for (std::uint32_t bit = 0; f == 0 && bit < padding * iocsr; ++bit) {
      cvtl_set_bit(core.data(), bit);
    }
    const BYTES trailer = c.frame.crc_covers_header ? trailer_of(0, {header, core}) : trailer_of(0, {core});
    frames.push_back(joined({header, core, trailer}));
  }
  return frames;
}

struct IOCSR_FIXTURE {
  explicit IOCSR_FIXTURE(const IOCSR_CASE& c)
      : gen(iocsr_device(c)),
        block(*gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_IOCSR)),
        iocsr(random_bits(sum(c.iocsr), 0.5, 3)),
        mcu(random_bits(sum(c.mcu), 0.5, 4)) {}

  void give_data(std::uint64_t iocsr_bits, std::uint64_t mcu_bits) {
    block.set_data(FBGEN_BLOCK_DATA_CSR, iocsr.data(), static_cast<std::uint32_t>(iocsr_bits), nullptr);
    block.set_data(FBGEN_BLOCK_DATA_MCU, mcu.data(), static_cast<std::uint32_t>(mcu_bits), nullptr);
  }

  TEST_GENERATOR gen;
  FBGEN_DBLOCK& block;
  BYTES iocsr;
  BYTES mcu;
};

TEST(IocsrFrames, CarryTheChainsSideBySideBehindTheirLeadPadding) {
  // Eight chains of two bits take slices of four: each gets two bits of padding, and frame 0 starts with 16 ones.
  const IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(8, 2), .frame = {.header_words = 2, .frame_words = 1}};
  IOCSR_FIXTURE f(c);
  f.iocsr = {0xA5, 0x3C};
  f.give_data(16, 0);
  ASSERT_TRUE(f.gen->do_block("IOCSR"));
  const BYTES core{0xFF, 0xFF, 0x63, 0x6C};
  const BYTES header_0 = little_endian_words({0, 1});
  const BYTES header_1 = little_endian_words({WRITE_LAST_WORD, 1});
  EXPECT_EQ(frames_of(f.block), (FRAMES{joined({header_0, core, trailer_of(0, {core})}),
                                        joined({header_1, BYTES(4), trailer_of(0, {BYTES(4)})})}));
}

TEST(IocsrFrames, MatchTheChainsReadBitByBit) {
  const IOCSR_CASE cases[] = {
      {.iocsr = {5, 9, 2, 7, 7, 1, 3, 10}, .frame = {.header_words = 2, .frame_words = 2}},
      {.iocsr = {5, 9, 2, 7, 7, 1, 3, 10},
       .iocsr_seq = {7, 6, 5, 4, 3, 2, 1, 0},
       .frame = {.header_words = 2, .frame_words = 3, .variant = 64, .crc_covers_header = true, .fill_ones = true},
       .extra_padding = 1},
      {.iocsr = {3, 30, 4, 4, 17, 8, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8},
       .iocsr_seq = {1, 0, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14},
       .frame = {.header_words = 1, .frame_words = 2}},
      {.iocsr = std::vector<std::uint32_t>(32, 20),
       .mcu = std::vector<std::uint32_t>(32, 11),
       .frame = {.header_words = 2, .frame_words = 4, .crc_covers_header = true}},
      // Words of one bit of each chain, more than 64 to a frame.
      {.iocsr = {100, 3,   150, 64,  65,  1,   99,  100, 100, 100, 100, 100, 100, 100, 100, 100,
                 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 7},
       .mcu = std::vector<std::uint32_t>(32, 70),
       .frame = {.header_words = 2, .frame_words = 70, .fill_ones = true}},
  };
  for (const IOCSR_CASE& c : cases) {
    IOCSR_FIXTURE f(c);
    f.give_data(sum(c.iocsr), sum(c.mcu));
    ASSERT_TRUE(f.gen->do_block("IOCSR"));
    EXPECT_EQ(frames_of(f.block), slow_frames(c, c.frame.frame_words, f.iocsr, f.mcu)) << c.iocsr.size();
  }
}

TEST(IocsrFrames, WithMcuChainsOfVaryingLengthInAnyOrderMatchTheBitByBitReading) {
  IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(32, 0), .mcu = std::vector<std::uint32_t>(32, 0)};
  c.iocsr_seq.resize(32);
  c.mcu_seq.resize(32);
  for (std::uint32_t i = 0; i < 32; ++i) {
    c.iocsr[i] = 3 + i * 7 % 23;
    c.mcu[i] = 1 + i * 5 % 13;
    c.iocsr_seq[i] = (i + 5) % 32;
    c.mcu_seq[i] = 31 - i;
  }
  c.frame = {.header_words = 2, .frame_words = 3};
  IOCSR_FIXTURE f(c);
  f.give_data(sum(c.iocsr), sum(c.mcu));
  ASSERT_TRUE(f.gen->do_block("IOCSR"));
  EXPECT_EQ(frames_of(f.block), slow_frames(c, 3, f.iocsr, f.mcu));
}

TEST(IocsrFrames, WithoutALengthOfTheirOwnAreAsLongAsACramFrame) {
  const IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(8, 12), .frame = {.header_words = 2, .extra_words = 1}};
  IOCSR_FIXTURE f(c);
  f.give_data(96, 0);
  ASSERT_TRUE(f.gen->do_block("IOCSR"));
  // 4 + 1 + 3 words of a CRAM frame, less 2 + 1 of this block's own.
  EXPECT_EQ(frames_of(f.block), slow_frames(c, 5, f.iocsr, f.mcu));
}

TEST(IocsrFrames, FollowTheFrameCountAndAppendInPartialRuns) {
  const IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(8, 40), .frame = {.header_words = 2, .frame_words = 2}};
  IOCSR_FIXTURE f(c);
  f.give_data(320, 0);
  const FRAMES all = slow_frames(c, 2, f.iocsr, f.mcu);
  ASSERT_EQ(all.size(), 5U);
  ASSERT_TRUE(f.gen->do_partial_block("IOCSR", 3, 4));  // before any whole run
  ASSERT_TRUE(f.gen->do_partial_block("IOCSR", 1, 1));
  EXPECT_EQ(frames_of(f.block), (FRAMES{all[3], all[4], all[1]}));
  EXPECT_TRUE(f.gen->do_partial_block("IOCSR", 2, 1));
  EXPECT_EQ(f.block.get_number_of_frames(), 3U);

  ASSERT_TRUE(f.gen->adjust_num_frames("IOCSR", 2));
  ASSERT_TRUE(f.gen->do_block("IOCSR"));
  EXPECT_EQ(frames_of(f.block), (FRAMES{all[0], all[1]}));
  f.block.reset_process();
  ASSERT_TRUE(f.gen->adjust_num_frames("IOCSR", 9));
  ASSERT_TRUE(f.gen->do_block("IOCSR"));
  EXPECT_EQ(frames_of(f.block), all);
}

TEST(IocsrFrames, NeedDataOfTheSizesOfTheChains) {
  const IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(32, 3),
                     .mcu = std::vector<std::uint32_t>(32, 2),
                     .frame = {.header_words = 2, .frame_words = 2}};
  IOCSR_FIXTURE f(c);
  // A partial run that comes first checks the data as a whole run does.
  EXPECT_FALSE(f.gen->do_partial_block("IOCSR", 0, 0));
  EXPECT_EQ(msg_last_error(), "user_iocsr_size == m_pcf_iocsr_size");
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
  EXPECT_FALSE(f.gen->do_block("IOCSR"));
  EXPECT_EQ(msg_last_error(), "user_iocsr_size == m_pcf_iocsr_size");
  f.give_data(96, 63);
  EXPECT_FALSE(f.gen->do_partial_block("IOCSR", 0, 0));
  EXPECT_EQ(msg_last_error(), "user_mcu_size == m_pcf_mcu_size");
  f.give_data(95, 64);
  EXPECT_FALSE(f.gen->do_block("IOCSR"));
  EXPECT_EQ(msg_last_error(), "user_iocsr_size == m_pcf_iocsr_size");
  f.give_data(96, 64);
  EXPECT_FALSE(f.gen->do_partial_block("IOCSR", 0, 5));
  EXPECT_EQ(msg_last_error(), "End frame 5 is past the last IOCSR frame 2");
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);
}

TEST(IocsrFrames, FromChainOrdersThatAreNoPermutationAreAnInternalError) {
  const IOCSR_CASE c{.iocsr = std::vector<std::uint32_t>(8, 3),
                     .iocsr_seq = {0, 1, 2, 3, 4, 5, 6, 6},
                     .frame = {.header_words = 2, .frame_words = 2}};
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(iocsr_device(c)).get()->do_block("IOCSR"), "order[position] == unset");
}

}  // namespace
