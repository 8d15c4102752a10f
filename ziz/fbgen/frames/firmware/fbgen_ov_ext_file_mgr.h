#pragma once

#include "frames/common/fbgen_frame_mgr_base.h"

// For blocks whose contents the device takes from a file of its own: nothing is sent, so a run only empties the block.
class FBGEN_OV_EXT_FILE_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) override {
    block.clear_frames();
    return true;
  }
  bool create_partial_frames(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&, std::uint32_t, std::uint32_t) override {
    return true;
  }
  std::uint32_t potential_frames() const override { return 0; }

 private:
  bool setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
};
