#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"
#include "frames/common/fbgen_sector.h"

// The register-scan image of a sector, in frames of 4096 bytes or of the host's custom sizes, each behind the packet
// headers. In the word-flag form, which the host's register-scan pre-actions choose, the image goes as one frame of
// words whose top bit is set, closed by a word of that bit alone.
//
// A block without data has no frames. Data of the wrong size, and frames that pass the end of the data, are input
// errors.
class FBGEN_OV_REGSCAN_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return 0; }

 private:
  // Where a frame's data lies, and how long the frame is.
  struct PIECE {
    std::uint64_t offset;
    std::uint64_t bits;
    std::uint64_t length;
  };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool word_flags() const { return mgr_param().regscan_pre_actions != 0; }
  std::uint32_t frame_count(std::uint64_t user_bytes) const;
  // Frames `first` to `last` of the data.
  std::vector<FBGEN_FRAME> make_frames(const FBGEN_USER_DATA& data, std::uint32_t first, std::uint32_t last) const;
  FBGEN_FRAME create_frame(const FBGEN_USER_DATA& data, const PIECE& piece, bool last) const;

  FBGEN_PACKET_HEADERS m_headers;
  std::uint32_t m_core_frame_size = 0;
};
