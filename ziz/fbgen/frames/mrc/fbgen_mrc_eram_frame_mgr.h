#pragma once

#include <cstdint>

#include "frames/common/fbgen_frame_mgr_base.h"

// The embedded memories of an MRC device. The image is rows of 40-bit memory blocks, taken in groups of 512 rows;
// each frame is one column of blocks of one group, its highest row first, behind an instruction that names the group
// and the column and ahead of a trailer with a CRC-16. Rows past the last whole group are not sent.
//
// Without an image there are no frames. An image of the wrong size, and a range past the last frame, are input errors.
class FBGEN_MRC_ERAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_frame_count; }
  // The filler is always 0, and a whole run makes all frames.
  void set_random_filler(std::uint16_t) override {}
  void set_user_frame_count(std::uint32_t) override {}

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  const std::uint8_t* verify_user_data() const;
  void check_range(std::uint32_t first, std::uint32_t last) const;
  void append_frames(FBGEN_DBLOCK& block, const std::uint8_t* image, std::uint32_t first, std::uint32_t last) const;
  FBGEN_FRAME create_frame(const std::uint8_t* image, std::uint32_t frame) const;

  std::uint32_t m_word_bytes = 0;
  std::uint32_t m_rows = 0;
  std::uint32_t m_cols = 0;
  std::uint32_t m_blocks_per_row = 0;
  std::uint32_t m_core_size = 0;
  std::uint32_t m_frame_count = 0;
};
