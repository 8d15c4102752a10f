#pragma once

#include <cstdint>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

// Downloads the transceiver PHY's firmware: the first khex file that the host names for the block, as one image from
// address 0 to the end of its highest piece. Each chunk of at most 2020 bytes becomes a frame: a header of two words,
// then a chunk header with its device address (the host's base plus the chunk's offset) and length, and the bytes,
// padded to whole words.
//
// A file that is missing, malformed or of another format, and an image too large for a block, are input errors.
class FBGEN_OV_FW_XCVR_PHY_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  // The frames of every chunk of the image in place, whatever the range.
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return chunk_count(); }
  // Nothing can be imposed: the firmware goes whole.
  void set_user_frame_count(std::uint32_t) override {}

 private:
  bool setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
  std::uint32_t chunk_count() const;
  FBGEN_FRAME create_frame(std::uint32_t chunk) const;

  std::vector<std::uint8_t> m_fw_image;
  std::uint32_t m_fw_base = 0;
};
