#include "pcf/sample_vs_pcf.h"

#include <numeric>

#include "cvtl_bits.h"

namespace {

constexpr std::uint32_t WORD_BITS = 32;
constexpr std::uint32_t DRAS = 2;
// The bitstream frame ends in the EDCRC word, which no SOF bit feeds.
constexpr std::uint32_t EDCRC_BITS = 32;

// Two DRAs of whole words hold the frame and its EDCRC word.
std::uint32_t dra_words_of(const SAMPLE_VS_GEOMETRY& g) {
  return cvtl_ceil_div(g.cram_frame_bits + EDCRC_BITS, DRAS * WORD_BITS);
}

std::vector<std::uint32_t> identity(std::uint32_t count) {
  std::vector<std::uint32_t> values(count);
  std::iota(values.begin(), values.end(), 0);
  return values;
}

// The options that the CRAM frames' instructions and counts are made of, with their defaults, above the sample's own.
std::vector<NPCF_OB_DATA> frame_options(std::uint32_t option_bits) {
  constexpr NPCF_OB_DATA_TYPE TYPES[] = {NPCF_OB_DATA_USR_READ_13,       NPCF_OB_DATA_USR_R2W_10,
                                         NPCF_OB_DATA_USR_W2R_9,         NPCF_OB_DATA_USR_WRITE_16,
                                         NPCF_OB_DATA_N_EDCRC_COLUMNS,   NPCF_OB_DATA_USR_READ_7,
                                         NPCF_OB_DATA_CFG_WRITE_NWB_CNT, NPCF_OB_DATA_CFG_WRITE_ADDEN_HIGH,
                                         NPCF_OB_DATA_CFG_WRITE_WB_CNT,  NPCF_OB_DATA_CFG_WRITE_ADDEN_LOW};
  constexpr std::uint32_t BITS = 4;
  std::vector<NPCF_OB_DATA> options;
  std::uint32_t at = option_bits - BITS * static_cast<std::uint32_t>(std::size(TYPES));
  for (std::uint32_t i = 0; i < std::size(TYPES); ++i, at += BITS) {
    options.push_back(sample_option(TYPES[i], at, BITS, 1 + i % 7));
  }
  return options;
}

std::vector<NPCF_INSTRUCTION> cram_instructions() {
  const auto record = [](NPCF_INSTRUCTION_TYPE type, std::uint32_t word, std::int32_t core_words = 0) {
    return NPCF_INSTRUCTION{
        .type = type, .word = word, .with_length = core_words != 0, .core_words = core_words, .core_zero = true};
  };
  return {record(NPCF_INSTRUCTION_ASSERT_ARIN, 0x1001),      record(NPCF_INSTRUCTION_CLEAR_AR, 0x1002),
          record(NPCF_INSTRUCTION_SKIP_DOWN, 0x1003, -1),    record(NPCF_INSTRUCTION_FIRST_FRAME, 0x2001),
          record(NPCF_INSTRUCTION_LAST_FRAME, 0x2002),       record(NPCF_INSTRUCTION_DEFAULT_FRAME, 0x2003),
          record(NPCF_INSTRUCTION_FIRST_S4_FRAME, 0x3001),   record(NPCF_INSTRUCTION_LAST_S4_FRAME, 0x3002),
          record(NPCF_INSTRUCTION_DEFAULT_S4_FRAME, 0x3003), record(NPCF_INSTRUCTION_WRITE_LAST_FRAME, 0x1004, -1),
          record(NPCF_INSTRUCTION_CONFIG_DONE, 0x1005, 1)};
}

void add_cram(SAMPLE_DEVICE_PCF& pcf, const SAMPLE_VS_GEOMETRY& g) {
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  const std::uint32_t dra_words = dra_words_of(g);
  const std::uint32_t bs_bits = DRAS * dra_words * WORD_BITS;
  std::vector<std::uint32_t> rbf_to_sof(bs_bits, 0xFFFFFFFF);
  for (std::uint32_t bit = 0; bit < g.cram_frame_bits; ++bit) {
    rbf_to_sof[bit] = bit;
  }
  pcf.parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {0})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {g.cram_frames})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {g.cram_frame_bits})
      .parameter(cram, NPCF_PARAMETER_DRAS, std::vector<std::uint32_t>(DRAS, dra_words))
      .parameter(cram, NPCF_PARAMETER_DRAS_ORDER, identity(DRAS))
      .row_argument(cram, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, identity(g.cram_frames))
      .row_argument(cram, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, identity(g.cram_frames))
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_RBF_MAP, identity(g.cram_frame_bits))
      .row_argument(cram, NPCF_ARGUMENT_RBF_TO_SOF_MAP, rbf_to_sof)
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_EDCRC_MAP, identity(g.cram_frame_bits))
      .row_argument(cram, NPCF_ARGUMENT_EDCRC_TO_SOF_MAP, rbf_to_sof)
      .byte_argument(cram, NPCF_ARGUMENT_DRA_BIT_INFO, dra_words * WORD_BITS,
                     std::vector<std::uint8_t>(dra_words * WORD_BITS))
      .byte_argument(cram, NPCF_ARGUMENT_DRA_S4_INFO, g.cram_frames, std::vector<std::uint8_t>(g.cram_frames))
      // Two LUTRAM data lines in every frame, and the address lines of a row in their own order.
      .row_argument(cram, NPCF_ARGUMENT_LUTRAM_DATALINES, {g.cram_frame_bits / 4, g.cram_frame_bits / 2})
      .row_argument(cram, NPCF_ARGUMENT_LUTRAM_REMAP_ADDRLINES, identity(g.cram_frames_per_row));
}

void add_eram(SAMPLE_DEVICE_PCF& pcf, const SAMPLE_VS_GEOMETRY& g) {
  std::vector<std::uint32_t> spare;
  std::vector<bool> is_spare(g.eram_rows);
  for (const auto& [first, last] : g.eram_spare_rows) {
    spare.insert(spare.end(), {first, last});
    for (std::uint32_t row = first; row <= last; ++row) {
      is_spare[row] = true;
    }
  }
  std::vector<std::uint32_t> bs_to_sof;
  std::vector<std::uint32_t> sof_to_bs(g.eram_rows, 0xFFFFFFFF);
  for (std::uint32_t row = 0; row < g.eram_rows; ++row) {
    if (!is_spare[row]) {
      sof_to_bs[row] = static_cast<std::uint32_t>(bs_to_sof.size());
      bs_to_sof.push_back(row);
    }
  }
  const NPCF_BLOCK_TYPE eram = NPCF_BLOCK_ERAM;
  pcf.parameter(eram, NPCF_PARAMETER_ERAM_ROW_COUNT, {g.eram_rows})
      .parameter(eram, NPCF_PARAMETER_ERAM_COL_COUNT, {g.eram_cols})
      .row_argument(eram, NPCF_ARGUMENT_ERAM_BS_FRAME_TO_SOF_FRAME_MAP, bs_to_sof)
      .row_argument(eram, NPCF_ARGUMENT_ERAM_SOF_FRAME_TO_BS_FRAME_MAP, sof_to_bs);
  if (!spare.empty()) {
    pcf.argument(eram, NPCF_ARGUMENT_ERAM_SPARE_ROWS, 2, spare);
  }
}

}  // namespace

SAMPLE_PCF_SET sample_vs_pcfs(NPCF_DEVICE_TYPE device, const SAMPLE_VS_GEOMETRY& g) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, device);
  const std::uint32_t dra_words = dra_words_of(g);
  pcfs.family()
      .static_block(NPCF_BLOCK_OPTION_BITS, g.option_bits / WORD_BITS,
                    {sample_dyn_data(NPCF_DYN_DATA_OPTION_BITS, g.option_bits, frame_options(g.option_bits))})
      .data_block(NPCF_BLOCK_IOCSR,
                  {.frame_type = NPCF_FRAME_IOCSR,
                   .header_words = 2,
                   .frame_words = DRAS * dra_words,
                   .crc_covers_header = true},
                  {{.type = NPCF_INSTRUCTION_WRITE_LAST_FRAME, .word = 0x1004}})
      .data_block(NPCF_BLOCK_CRAM, {.frame_type = NPCF_FRAME_CRAM, .header_words = 3}, cram_instructions())
      .data_block(NPCF_BLOCK_ERAM, {.frame_type = NPCF_FRAME_ERAM, .header_words = 2},
                  {{.type = NPCF_INSTRUCTION_CONFIG_DONE, .word = 0x1005, .with_length = true, .core_words = 1}})
      // The CRAM and ERAM frames are padded to a multiple of 64 words.
      .data_block(NPCF_BLOCK_DYN_OB_PAD, {.frame_type = NPCF_FRAME_DYN_OB_PAD, .header_words = 256},
                  {{.type = NPCF_INSTRUCTION_CRAM_SIZE}, {.type = NPCF_INSTRUCTION_ERAM_SIZE}});

  SAMPLE_DEVICE_PCF& pcf = pcfs.device();
  pcf.parameter(NPCF_BLOCK_IOCSR, NPCF_PARAMETER_IOCSR_CFF, g.cff_chains);
  if (!g.mcu_chains.empty()) {
    pcf.parameter(NPCF_BLOCK_IOCSR, NPCF_PARAMETER_MCU_CFF, g.mcu_chains);
  }
  add_cram(pcf, g);
  add_eram(pcf, g);
  return pcfs;
}
