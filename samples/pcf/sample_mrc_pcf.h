// The parameter files of an MRC device, whose bitstream is flat: the periphery bead bus, the two halves of the clock
// network's bead bus, the CRAM and the ERAM, in that order.
#pragma once

#include <cstdint>
#include <vector>

#include "pcf/sample_pcf.h"

struct SAMPLE_MRC_GEOMETRY {
  std::uint32_t cram_frames = 32;
  std::uint32_t cram_frames_per_row = 8;
  std::uint32_t cram_frame_bits = 128;
  std::uint32_t eram_rows = 1024;  // in groups of 512
  std::uint32_t eram_cols = 80;
  // Ten periphery chains, then three clock chains.
  std::vector<std::uint32_t> bead_chains;
};

SAMPLE_PCF_SET sample_mrc_pcfs(NPCF_DEVICE_TYPE device, const SAMPLE_MRC_GEOMETRY& geometry);
