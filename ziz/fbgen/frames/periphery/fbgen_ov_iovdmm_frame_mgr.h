#pragma once

#include "frames/periphery/fbgen_addr_data_frame_mgr.h"

// The registers of an IO bank on its DVMM bus, in three ranges of frames, each frame a piece of the data behind its bus
// address. The first frame of a run is chosen by the range: 0 the one piece of 0x400 bytes at address 0, 1 to 246 the
// pieces from 0x400000, and 255 and 256 those from 0x47F000. A whole run makes all three.
//
// A block without data has no frames; data that is not whole words or does not hold the pieces, and a range that
// starts elsewhere or ends before it starts, are input errors. The count of frames made goes on growing over runs.
class FBGEN_OV_IOVDMM_FRAME_MGR final : public FBGEN_ADDR_DATA_FRAME_MGR {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_frame_count; }

 private:
  void make_range(std::span<const std::uint8_t> data, std::uint32_t first, std::uint32_t last,
                  std::vector<FBGEN_FRAME>& frames) const;

  std::uint32_t m_frame_count = 0;
};
