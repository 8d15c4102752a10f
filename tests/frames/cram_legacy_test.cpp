#include "frames_fixture.h"

namespace {

// Four SOF frames of 128 bits. The EDCRC takes 3 bits, then 32 data registers of 4 bits, of which register 0 has two
// leading zeros and register 31 one. Frame 0 has LUTRAM, frame 2 is a memory frame, frame 3 has S4 records.
constexpr std::uint32_t FRAMES_COUNT = 4;
constexpr std::uint32_t SOF_BITS = 128;
constexpr std::uint32_t BS_BITS = 160;
constexpr std::uint32_t S4_BITS = 256;
constexpr std::uint32_t FIRST_WORD = 0xF1, LAST_WORD = 0x1A, DEFAULT_WORD = 0xDF, FIRST_S4_WORD = 0x4F1,
                        LAST_S4_WORD = 0x41A, DEFAULT_S4_WORD = 0x4DF;

std::uint32_t rbf_of(std::uint32_t j) { return j == 100 ? 0xFFFFFFFE : j * 3 % BS_BITS; }
std::vector<std::uint32_t> dras() {
  std::vector<std::uint32_t> zeros(32, 0);
  zeros[0] = 2;
  zeros[31] = 1;
  return zeros;
}

S4_SII_LIST s4_list() {
  S4_SII sii;
  sii.m_lists.emplace_back(S4_BIT_LIST{
      {.m_index = 11, .m_records = {{.m_row = 1, .m_column = 5, .m_flag = 0, .m_value = 3}}},
      {.m_index = 12, .m_records = {{.m_row = 1, .m_column = 5, .m_flag = 1, .m_value = 1}}},
      {.m_index = 40,
       .m_records = {{.m_row = 2, .m_column = 9, .m_flag = 1, .m_value = 2},
                     {.m_row = 0, .m_column = 0, .m_flag = 0, .m_value = 1}}},
  });
  return {std::nullopt, std::nullopt, std::nullopt, sii};
}

SAMPLE_PCF_SET legacy_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_PELLIONV, NPCF_DEVICE_PELLIONV1);
  const auto instruction = [](NPCF_INSTRUCTION_TYPE type, std::uint32_t word) {
    return NPCF_INSTRUCTION{.type = type, .word = word};
  };
  pcfs.family().data_block(
      NPCF_BLOCK_CRAM, {.frame_type = NPCF_FRAME_LEGACY_CRAM, .header_words = 2, .edcrc_words = 1},
      {instruction(NPCF_INSTRUCTION_FIRST_FRAME, FIRST_WORD), instruction(NPCF_INSTRUCTION_LAST_FRAME, LAST_WORD),
       instruction(NPCF_INSTRUCTION_DEFAULT_FRAME, DEFAULT_WORD),
       instruction(NPCF_INSTRUCTION_FIRST_S4_FRAME, FIRST_S4_WORD),
       instruction(NPCF_INSTRUCTION_LAST_S4_FRAME, LAST_S4_WORD),
       instruction(NPCF_INSTRUCTION_DEFAULT_S4_FRAME, DEFAULT_S4_WORD)});
  std::vector<std::uint32_t> sof_to_rbf(SOF_BITS);
  for (std::uint32_t j = 0; j < SOF_BITS; ++j) {
    sof_to_rbf[j] = rbf_of(j);
  }
  std::vector<std::uint32_t> s4_map(S4_BITS);
  for (std::uint32_t x = 0; x < S4_BITS; ++x) {
    s4_map[x] = S4_BITS - 1 - x;
  }
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  pcfs.device()
      .parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {2})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES_COUNT})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {SOF_BITS})
      .parameter(cram, NPCF_PARAMETER_DRAS, dras())
      .parameter(cram, NPCF_PARAMETER_SOF_CRAM_INCLUDE_EDCRC_BITS, {3})
      .parameter(cram, NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE, {4})
      .parameter(cram, NPCF_PARAMETER_LUTRAM_ODD_BIT_FLIP, {1})
      .parameter(cram, NPCF_PARAMETER_LUTRAM_BLOCK_COUNT, {2})
      .parameter(cram, NPCF_PARAMETER_LUTRAM_BLOCK_BITS, {4})
      .parameter(cram, NPCF_PARAMETER_LUTRAM_BLOCK_BITS_OFFSET, {2})
      .parameter(cram, NPCF_PARAMETER_LUTRAM_ROW_SIZE, {10})
      .parameter(cram, NPCF_PARAMETER_RSCNT26_BIT_COL_OFFSET, {1})
      .parameter(cram, NPCF_PARAMETER_RSCNT26_BIT_ROW_OFFSET, {50})
      .row_argument(cram, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, {0, 1, 2, 3})
      .row_argument(cram, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, {0, 1, 2, 3})
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_RBF_MAP, sof_to_rbf)
      .row_argument(cram, NPCF_ARGUMENT_RBF_TO_SOF_MAP, std::vector<std::uint32_t>(BS_BITS, 0xFFFFFFFF))
      .row_argument(cram, NPCF_ARGUMENT_S4_SOF_TO_RBF_MAP, s4_map)
      .row_argument(cram, NPCF_ARGUMENT_S4_RBF_TO_SOF_MAP, s4_map)
      .byte_argument(cram, NPCF_ARGUMENT_DRA_S4_INFO, 1, {0})
      .byte_argument(cram, NPCF_ARGUMENT_MRAM_INFO, 1, {0x4})
      .byte_argument(cram, NPCF_ARGUMENT_LUTRAM_INFO, FRAMES_COUNT, {0, 255, 255, 255})
      .s4_list(s4_list());
  pcfs.device().info().lutram_simplified_col = {2};
  pcfs.device().info().lutram_simplified_row = {10, 60};
  return pcfs;
}

// Rows by SOF frame, filled from the last frame and the last bit down.
std::vector<BYTES> rows_of(const BYTES& image) {
  std::vector<BYTES> rows(FRAMES_COUNT, BYTES(SOF_BITS / 8));
  for (std::uint32_t b = 0; b < FRAMES_COUNT * SOF_BITS; ++b) {
    cvtl_set_bit(rows[FRAMES_COUNT - 1 - b / SOF_BITS].data(), SOF_BITS - 1 - b % SOF_BITS,
                 cvtl_get_bit(image.data(), b));
  }
  return rows;
}

// MSB first, polynomial 0xF4ACFB13, from 1: register by register from the last, its leading zeros and then its bits.
std::uint32_t slow_edcrc(const BYTES& row) {
  std::uint32_t crc = 1;
  const auto feed = [&](bool bit) {
    const bool feedback = ((crc >> 31) ^ static_cast<std::uint32_t>(bit)) != 0;
    crc = crc << 1 ^ (feedback ? 0xF4ACFB13 : 0);
  };
  std::uint32_t offset = 3;
  for (int i = 31; i >= 0; --i) {
    for (std::uint32_t z = 0; z < dras()[i]; ++z) {
      feed(false);
    }
    for (std::uint32_t k = dras()[i]; k < 4; ++k) {
      feed(cvtl_get_bit(row.data(), offset++));
    }
  }
  return crc;
}

BYTES legacy_frame(std::uint32_t instruction, const BYTES& core, const BYTES& edcrc) {
  const BYTES header = little_endian_words({instruction, 0});
  return joined({header, core, edcrc, trailer_of(0, {little_endian_words({instruction}), core, edcrc})});
}

BYTES normal_core(const BYTES& row) {
  BYTES core(BS_BITS / 8);
  for (std::uint32_t j = 0; j < SOF_BITS; ++j) {
    if (cvtl_get_bit(row.data(), j) && rbf_of(j) < BS_BITS) {
      cvtl_set_bit(core.data(), rbf_of(j));
    }
  }
  return core;
}

// Frame 0's LUTRAM: the blocks from bit 10 are cleared whole, those from bit 60 only in their middle bits.
BYTES lutram_cleared(BYTES row) {
  for (const std::uint32_t start : {10U, 16U}) {
    for (std::uint32_t k = 0; k < 4; ++k) {
      cvtl_set_bit(row.data(), start + k, false);
    }
  }
  for (const std::uint32_t start : {60U, 66U}) {
    cvtl_set_bit(row.data(), start + 1, false);
    cvtl_set_bit(row.data(), start + 2, false);
  }
  return row;
}

// The code of frame 3's pair from bit p: 0 with neither bit set and 0xC with both; with one, the code that the S4 list
// gives that bit, else 8 for the first bit and 4 for the second.
std::uint32_t pair_code(const std::vector<BYTES>& rows, const S4_BIT_LIST& list, std::uint32_t p) {
  const auto bit = [&](std::uint32_t q) { return q < SOF_BITS && cvtl_get_bit(rows[3].data(), q); };
  const std::uint32_t v = (bit(p) ? 1 : 0) + (bit(p + 1) ? 2 : 0);
  if (v == 0 || v == 3) {
    return v == 0 ? 0U : 0xCU;
  }
  const auto is_set = [&](const S4_SI& record) { return cvtl_get_bit(rows[record.m_row].data(), record.m_column); };
  return s4_listed_code(list, v == 1 ? p : p + 1, is_set).value_or(v == 1 ? 8U : 4U);
}

// Frame 3's core: the codes of the pairs from bit 3, four bits each from S4 map place 3 on, which the map reverses.
BYTES s4_core(const std::vector<BYTES>& rows) {
  const S4_SII_LIST s4 = s4_list();
  const S4_BIT_LIST& list = *s4[3]->m_lists[0];
  BYTES core(S4_BITS / 8);
  for (std::uint32_t p = 3, x = 3; p < SOF_BITS; p += 2, x += 4) {
    for (std::uint32_t k = 0; k < 4; ++k) {
      cvtl_set_bit(core.data(), S4_BITS - 1 - (x + k), (pair_code(rows, list, p) >> k & 1) != 0);
    }
  }
  return core;
}

TEST(LegacyCramFrames, CarryEachFrameWithItsEdcrcOrItsS4Codes) {
  const TEST_GENERATOR gen(legacy_device());
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  BYTES image = random_bits(FRAMES_COUNT * SOF_BITS, 0.5, 61);
  // Row 3 (image frame 0) holds the LUTRAM control bits: 60 on, 110 off.
  cvtl_set_bit(image.data(), SOF_BITS - 1 - 60, true);
  cvtl_set_bit(image.data(), SOF_BITS - 1 - 110, false);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  ASSERT_TRUE(gen->do_block("CRAM"));
  const std::vector<BYTES> rows = rows_of(image);

  EXPECT_EQ(frames_of(block),
            (FRAMES{legacy_frame(FIRST_WORD, normal_core(rows[0]),
                                 little_endian_words({slow_edcrc(lutram_cleared(rows[0]))})),
                    legacy_frame(DEFAULT_WORD, normal_core(rows[1]), little_endian_words({slow_edcrc(rows[1])})),
                    legacy_frame(DEFAULT_WORD, normal_core(rows[2]), BYTES(4)),
                    legacy_frame(LAST_S4_WORD, s4_core(rows), BYTES(4))}));

  // One frame alone is the first.
  block.clear_frames();
  ASSERT_TRUE(gen->do_partial_block("CRAM", 1, 1));
  EXPECT_EQ(frames_of(block),
            FRAMES{legacy_frame(FIRST_WORD, normal_core(rows[1]), little_endian_words({slow_edcrc(rows[1])}))});
  EXPECT_FALSE(gen->do_partial_block("CRAM", 1, 4));
  EXPECT_EQ(msg_last_error(), "start_frame <= end_frame && end_frame < m_member.bs_frame_count");
}

TEST(LegacyCramFrames, WhoseRegistersDoNotAddUpToAFrameAreAnInternalError) {
  SAMPLE_PCF_SET pcfs = legacy_device();
  pcfs.device().parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_SOF_CRAM_INCLUDE_EDCRC_BITS, {4});
  EXPECT_INTERNAL_ERROR(TEST_GENERATOR(pcfs).get()->do_block("CRAM"), "offset == m_member.image_frame_bits");
}

}  // namespace
