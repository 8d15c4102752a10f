#pragma once

#include <cstdint>

#include "frames/common/fbgen_frame_mgr_base.h"

// Fills with ones the room that a block stands for: one frame of a single core segment of 0xFF bytes. With an extra
// length in its frame format, the block pads the option bits to the size of a CRAM frame. Without one, it pads the
// CRAM and ERAM blocks that its size instructions name to a multiple of its header length, plus its variant in bytes.
//
// It always makes its one frame: asking it for a range, a filler or a frame count is an input error.
class FBGEN_DYN_OB_PAD_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return 1; }
  void set_random_filler(std::uint16_t filler) override;
  void set_user_frame_count(std::uint32_t count) override;

  std::uint32_t pad_bytes() const { return m_pad_bytes; }

 private:
  bool setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
  void verify_user_data(const FBGEN_DBLOCK& block);
  std::uint32_t cram_frame_padding(const FBGEN_DBLOCK& block) const;
  std::uint32_t size_padding(const FBGEN_DBLOCK& block) const;

  std::uint32_t m_pad_bytes = 0;
};
