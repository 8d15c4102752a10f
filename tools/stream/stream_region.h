// The frames of a block that a partial bitstream sends for a region.
#pragma once

#include <cstdint>
#include <vector>

#include "fbgen_iblock.h"

// Tells the block, which is not yet processed, the frames that hold the bits of a region's mask (of `bits` bits, as its
// SOF section has them), as the block's frame manager maps them, so that its 2D prediction stays within the frames that
// are sent; and answers them, run by run. None when they all lie in spare rows, which are never sent.
std::vector<FBGEN_FRAME_RANGE> stream_set_region_frames(FBGEN_IBLOCK& block, const std::uint8_t* mask,
                                                        std::uint64_t bits);
