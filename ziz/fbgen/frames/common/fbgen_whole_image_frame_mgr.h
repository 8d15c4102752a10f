// What the managers share that make their block's whole image at once: a run makes every frame, whatever range it is
// asked for. A whole run gives them to the block in place of its frames, a partial run after them. Such a manager
// writes make_frames beside setup_data, and derives from this over FBGEN_FRAME_MGR_BASE or over the base of its kind.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

template <typename BASE = FBGEN_FRAME_MGR_BASE>
class FBGEN_WHOLE_IMAGE_FRAME_MGR : public BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& /*config*/) final {
    std::vector<FBGEN_FRAME> frames = make_frames();
    block.clear_frames();
    block.append_frames(std::move(frames));
    return true;
  }
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& /*config*/, std::uint32_t /*first*/,
                             std::uint32_t /*last*/) final {
    block.append_frames(make_frames());
    return true;
  }
  // The count is known only from a run; a manager that keeps it says so.
  std::uint32_t potential_frames() const override { return 0; }

 protected:
  // Every frame of the parent block's image, none when it has no data. What throws is the run's failure, and leaves the
  // block's frames as they were.
  virtual std::vector<FBGEN_FRAME> make_frames() = 0;
};
