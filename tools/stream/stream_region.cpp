/*
 * Turns a region's bit mask into runs of frames: the block marks the frames that hold the mask's
 * bits, is told of the same marks, and the marks are then joined into ranges.
 */
#include "stream_region.h"

#include "cvtl_bits.h"
#include "stream_require.h"

std::vector<FBGEN_FRAME_RANGE> stream_set_region_frames(FBGEN_IBLOCK& block, const std::uint8_t* mask,
                                                        std::uint64_t bits) {
  const std::uint32_t count = block.get_number_of_potential_frames();
  std::vector<std::uint8_t> marked(cvtl_bytes_for_bits(count));
  stream_require(block.get_frames_of_bits(mask, bits, marked.data(), static_cast<std::uint32_t>(marked.size())),
                 "get_frames_of_bits");
  stream_require(block.set_region_frames(marked.data(), count), "set_region_frames");
  std::vector<FBGEN_FRAME_RANGE> frames;
  for (std::uint32_t frame = 0; frame < count; ++frame) {
    if (!cvtl_get_bit(marked.data(), frame)) {
      continue;
    }
    // A frame right after the last run extends it: marked frames 3, 4, 5 and 9 give the runs 3 to
    // 5 and 9 to 9.
    if (!frames.empty() && frames.back().last + 1 == frame) {
      frames.back().last = frame;
    } else {
      frames.push_back({.first = frame, .last = frame});
    }
  }
  return frames;
}
