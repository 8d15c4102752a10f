#pragma once

#include "frames/common/fbgen_whole_image_frame_mgr.h"
#include "frames/periphery/fbgen_addr_data_frame_mgr.h"

// The memory-mapped registers of a UIB: eight pages of its register image, from 0x2C000 on, a frame each.
//
// A block without data has no frames; data that does not hold the pages is an input error. The count of frames made
// goes on growing over runs.
class FBGEN_OV_UIBMMR_FRAME_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<FBGEN_ADDR_DATA_FRAME_MGR> {
 public:
  std::uint32_t potential_frames() const override { return m_frame_count; }

 private:
  std::vector<FBGEN_FRAME> make_frames() override;

  std::uint32_t m_frame_count = 0;
};
