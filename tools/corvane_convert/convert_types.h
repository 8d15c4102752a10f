// What a conversion is asked for, and what it reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbgen_iblock.h"
#include "stream_switches.h"

struct CONVERT_SETTINGS {
  FBGEN_OUTPUT_FORMAT m_format = FBGEN_OUTPUT_RBF;
  STREAM_SETTINGS m_stream;
};

// The bits of a memory of a CORE sector under a region's mask where the PMSF holds other values than the SOF: a SOF
// edited since its assembly, or another revision's. The bitstream holds the SOF's.
struct CONVERT_REGION_DIFFERENCE {
  const char* m_memory;  // "CRAM" or "ERAM"
  int m_x;
  int m_y;
  std::uint64_t m_bits;
};

// A section of a SOF's sector that holds configuration and that no block of the parameter files takes, so that a full
// bitstream leaves it out.
struct CONVERT_LEFT_OUT {
  std::string m_sector;  // as the SOF names it: "PCTRL_0_0"
  std::string m_section;
};

struct CONVERT_SUMMARY {
  std::uint32_t m_sectors = 0;      // whose image of CRAM and ERAM the bitstream sends, or a region's frames of it
  std::uint64_t m_image_bytes = 0;  // of those images
  std::vector<std::uint8_t> m_root_digest;  // of the first block, which no hash block covers
  // Of a partial bitstream: the region's name, the frames that hold its bits, and where its PMSF is not the SOF.
  std::string m_region;
  std::uint32_t m_region_frames = 0;
  std::vector<CONVERT_REGION_DIFFERENCE> m_region_differences;
  // Of a full bitstream.
  std::vector<CONVERT_LEFT_OUT> m_left_out;
};
