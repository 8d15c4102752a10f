// From a SOF's sectors to the compressed, hashed bitstream, through ostrel loaded as a plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert_sof.h"
#include "fbgen_iblock.h"
#include "fbgen_itop_bitstream.h"

enum class CONVERT_PREDICTION { NONE, ROWS, TARGETED };

struct CONVERT_SETTINGS {
  FBGEN_OUTPUT_FORMAT m_format = FBGEN_OUTPUT_RBF;
  CONVERT_PREDICTION m_prediction = CONVERT_PREDICTION::ROWS;
  bool m_codebook = true;
  FBGEN_SHA_MODE m_digest = FBGEN_SHA_256;
};

struct CONVERT_SUMMARY {
  std::uint32_t m_sectors = 0;              // that had an image
  std::uint64_t m_image_bytes = 0;          // of those images
  std::vector<std::uint8_t> m_root_digest;  // of the first block, which no hash block covers
  // Of a partial bitstream: the region's name, and the frames that hold its bits.
  std::string m_region;
  std::uint32_t m_region_frames = 0;
};

// Writes the file only when all went well. A failure of ostrel is an input error with its text.
CONVERT_SUMMARY convert_to_bitstream(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                     const std::string& output_path);
// The partial bitstream of the region of a PMSF: the frames that hold its bits (in the plain layout, widened to whole
// rows), of the sectors that have any. The summary counts the frames that hold its bits, the sectors that send frames,
// and the bytes of their images. A region whose bits all lie in spare rows is an input error. A device without a sector
// array, and a PMSF that convert_read_region refuses, are input errors.
CONVERT_SUMMARY convert_to_partial_bitstream(const CONVERT_SOF& sof, const std::string& region_path,
                                             const CONVERT_SETTINGS& settings, const std::string& output_path);
