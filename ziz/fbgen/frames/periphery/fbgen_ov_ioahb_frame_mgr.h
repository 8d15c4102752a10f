#pragma once

#include "frames/common/fbgen_whole_image_frame_mgr.h"
#include "frames/periphery/fbgen_addr_data_frame_mgr.h"

// The AHB registers of an IO bank: the data in pieces of the frame size, each behind its bus address from 0x47B000 on.
// A tail shorter than a piece is not sent.
//
// A block without data has no frames; data that is not whole words is an input error.
class FBGEN_OV_IOAHB_FRAME_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<FBGEN_ADDR_DATA_FRAME_MGR> {
 public:
  std::uint32_t potential_frames() const override { return m_frame_count; }

 private:
  std::vector<FBGEN_FRAME> make_frames() override;

  std::uint32_t m_frame_count = 0;
};
