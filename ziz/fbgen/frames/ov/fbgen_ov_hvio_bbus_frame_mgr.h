#pragma once

#include <cstdint>
#include <vector>

#include "frames/common/fbgen_whole_image_frame_mgr.h"

// The bead-bus chain of an HVIO sector, turned round bit by bit as a whole and cut into frames that leave room for the
// packet headers, which the device adds. The first frame starts with a header of 48 bytes, the last is padded to whole
// words.
//
// A block without data has no frames. Data of the wrong size is an input error.
class FBGEN_OV_HVIO_BBUS_FRAME_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<> {
 public:
  // Those of the last run; 0 before the first.
  std::uint32_t potential_frames() const override { return m_num_frames; }

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  const std::uint8_t* verify_user_data() const;
  std::vector<FBGEN_FRAME> make_frames() override;
  std::vector<FBGEN_FRAME> cut_chain(const std::uint8_t* chain) const;

  std::uint32_t m_payload_size = 0;  // what a frame carries besides the packet headers
  std::uint32_t m_chain_bits = 0;
  std::uint64_t m_bbus_pcf_size = 0;
  std::uint32_t m_num_frames = 0;
};
