#pragma once

#include "frames/common/fbgen_whole_image_frame_mgr.h"

// For blocks whose contents the device takes from a file of its own: nothing is sent, so a run only empties the block.
class FBGEN_OV_EXT_FILE_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<> {
 private:
  bool setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
  std::vector<FBGEN_FRAME> make_frames() override { return {}; }
};
