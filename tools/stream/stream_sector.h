// A sector of a memory of the sectored bitstream, as the planner and the writer of the stream take it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fbgen_iblock.h"
#include "fbgen_igen.h"

// A sector of a memory (CRAM, ERAM, a bead bus, ...), and in a partial bitstream the frames of its block that are sent.
struct STREAM_SECTOR {
  FBGEN_IMBLOCK* m_block = nullptr;
  std::uint32_t m_cnoc_x = 0;
  std::uint32_t m_cnoc_y = 0;
  std::vector<FBGEN_FRAME_RANGE> m_frames;  // none in a full bitstream

  std::pair<std::uint32_t, std::uint32_t> cnoc_address() const { return {m_cnoc_x, m_cnoc_y}; }
};

// A sector of the array `array` at x, y, with its CNOC address from the array's parameter files; null m_block when the
// array has no sector there.
STREAM_SECTOR stream_sector(FBGEN_IGEN& gen, const std::string& array, std::uint32_t x, std::uint32_t y);
