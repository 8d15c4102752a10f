/*
 * Builds the parameter files of a Maudric device from its geometry. The family file gets the
 * blocks and their frame types, and the device file gets the sizes: one list of chains for all
 * three bead buses, then the CRAM with its row layout, then the ERAM.
 */
#include "pcf/sample_mrc_pcf.h"

namespace {

constexpr std::uint32_t PERIPHERY_CHAINS = 10;
constexpr std::uint32_t PERIPHERY_TYPE = 0;
constexpr std::uint32_t CLOCK_TYPE = 2;

// The first half of the clock network masks the middle third of any chain of 48 bits.
constexpr std::uint32_t CLOCK_VARIANT_BITS = 48;

// The position of a chain in the list decides its type: the first ten are periphery chains and the
// rest clock chains.
void add_bead_bus(SAMPLE_DEVICE_PCF& device, NPCF_BLOCK_TYPE block, const std::vector<std::uint32_t>& chains) {
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    sizes.push_back(chains[c]);
    sizes.push_back(c < PERIPHERY_CHAINS ? PERIPHERY_TYPE : CLOCK_TYPE);
  }
  // Each segment is three words, and the 1 marks the middle one: 16 bits, 16 masked bits, 16 bits.
  // The variant's length must stay divisible by three for the segments to cover it.
  const std::uint32_t third = CLOCK_VARIANT_BITS / 3;
  device.argument(block, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, 2, sizes)
      .parameter(block, NPCF_PARAMETER_PKT_SIZE_PERI_BB, {15})
      .parameter(block, NPCF_PARAMETER_PKT_SIZE_CLOCK_BB, {7})
      .parameter(block, NPCF_PARAMETER_CLK_NTW_VARIANTS_SECTORA2, {CLOCK_VARIANT_BITS})
      .argument(block, NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2, 3, {third, 0, 0, third, 1, 0, third, 0, 0});
}

}  // namespace

SAMPLE_PCF_SET sample_mrc_pcfs(NPCF_DEVICE_TYPE device, const SAMPLE_MRC_GEOMETRY& geometry) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_MAUDRIC, device);
  const NPCF_FRAME_DESCRIPTION one_word{.header_words = 1, .crc_covers_header = true};
  // The blocks differ in their frame type alone, and each gets its own copy of the shared
  // description.
  const auto frame = [&](NPCF_FRAME_TYPE type) {
    NPCF_FRAME_DESCRIPTION description = one_word;
    description.frame_type = type;
    return description;
  };
  pcfs.family()
      .data_block(NPCF_BLOCK_PERIPHERY_BBUS, frame(NPCF_FRAME_MRC_PERIPHERY_BBUS))
      .data_block(NPCF_BLOCK_CLOCK_BBUS_P1, frame(NPCF_FRAME_MRC_CLOCK_BBUS))
      .data_block(NPCF_BLOCK_CLOCK_BBUS_P2, frame(NPCF_FRAME_MRC_CLOCK_BBUS))
      .data_block(NPCF_BLOCK_CRAM, frame(NPCF_FRAME_MRC_CRAM))
      .data_block(NPCF_BLOCK_ERAM, frame(NPCF_FRAME_MRC_ERAM));

  SAMPLE_DEVICE_PCF& pcf = pcfs.device();
  for (const NPCF_BLOCK_TYPE bus : {NPCF_BLOCK_PERIPHERY_BBUS, NPCF_BLOCK_CLOCK_BBUS_P1, NPCF_BLOCK_CLOCK_BBUS_P2}) {
    add_bead_bus(pcf, bus, geometry.bead_chains);
  }
  // The two data registers take half a frame each. Each row's NRAM enable bit is bit 0 of its first frame, and its
  // MLAB bits are the next four of every frame of the row.
  const std::uint32_t half_words = geometry.cram_frame_bits / 64;
  std::vector<std::uint32_t> mlabs;
  // Rows of 32 frames in a CRAM of 64 give 0, 1, 32, 1. The step must not be 0, or the loop would
  // not end.
  for (std::uint32_t first = 0; first < geometry.cram_frames; first += geometry.cram_frames_per_row) {
    mlabs.insert(mlabs.end(), {first, 1});
  }
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  // FRAME_COUNT and the two register lengths are one less than the number they describe, while
  // ROW_COUNT, CRAM_FRAME_COUNT and CRAM_BIT_COUNT are plain counts.
  pcf.parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {7})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {geometry.cram_frames})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {geometry.cram_frame_bits})
      .parameter(cram, NPCF_PARAMETER_ROW_COUNT, {geometry.cram_frames / geometry.cram_frames_per_row})
      .parameter(cram, NPCF_PARAMETER_FRAME_COUNT, {geometry.cram_frames_per_row - 1})
      .parameter(cram, NPCF_PARAMETER_DRL_LENGTH, {half_words - 1})
      .parameter(cram, NPCF_PARAMETER_DRR_LENGTH, {half_words - 1})
      .argument(cram, NPCF_ARGUMENT_R_NRAM_LOCATION, 2, {0, 0})
      .argument(cram, NPCF_ARGUMENT_MLAB_LOCATION, 2, mlabs);
  pcf.parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_ROW_COUNT, {geometry.eram_rows})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COL_COUNT, {geometry.eram_cols});
  return pcfs;
}
