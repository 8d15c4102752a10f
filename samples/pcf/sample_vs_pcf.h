// The parameter files of a first-generation device, whose bitstream is flat: the option bits, the I/O chains, the CRAM,
// the ERAM and the padding after them, in that order.
#pragma once

#include <cstdint>
#include <vector>

#include "pcf/sample_pcf.h"

struct SAMPLE_VS_GEOMETRY {
  std::uint32_t option_bits = 256;
  std::vector<std::uint32_t> cff_chains;  // 32 of them, or 8, 16 ...
  std::vector<std::uint32_t> mcu_chains;  // none, or 32
  std::uint32_t cram_frames = 128;
  std::uint32_t cram_frames_per_row = 64;  // the LUTRAM address lines of a row; above 50
  std::uint32_t cram_frame_bits = 160;
  std::uint32_t eram_rows = 1024;
  std::uint32_t eram_cols = 80;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> eram_spare_rows;  // first and last of each run
};

SAMPLE_PCF_SET sample_vs_pcfs(NPCF_DEVICE_TYPE device, const SAMPLE_VS_GEOMETRY& geometry);
