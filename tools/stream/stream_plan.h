// Which sectors of a memory the stream sends together: the groups, their threads and their order. ostrel takes any
// group that it can encode; which ones a bitstream is made of is the host's to choose, and this chooses it for every
// road that makes one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbgen_iblock.h"
#include "fbgen_igen.h"
#include "fbgen_mgr_param.h"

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

// The frames of `block` that hold the bits of a region's mask (of `bits` bits, as its SOF section has them), as the
// block's frame manager maps them, run by run. None when they all lie in spare rows, which are never sent. The block,
// which is not yet processed, is told them too, so that its 2D prediction stays within the frames that are sent.
std::vector<FBGEN_FRAME_RANGE> stream_region_frames(FBGEN_IBLOCK& block, const std::uint8_t* mask, std::uint64_t bits);

using STREAM_THREAD = std::vector<STREAM_SECTOR>;
using STREAM_GROUP = std::vector<STREAM_THREAD>;  // one or two threads

// The groups of the sectors of a memory of `block_type`, in the order of the stream, under the generator's switches.
// Threads follow the CNOC addresses and take as many sectors as ostrel's limits of a thread allow
// (fbgen_imblock_group.h): in the plain layout those of one bus, in the four-CNOC layout those of a column, one below
// the other, and the two threads of a group lie in different columns. The CRAM sector that is not predicted is a group
// alone.
std::vector<STREAM_GROUP> stream_plan_groups(std::vector<STREAM_SECTOR> sectors, std::uint32_t block_type,
                                             const FBGEN_MGR_PARAM& params);
