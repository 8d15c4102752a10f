#pragma once

#include <cstdint>
#include <span>

#include "frames/common/fbgen_frame_mgr_base.h"

// The embedded memories of a flat bitstream. The image is a matrix of rows, some of them spare; each row that is sent
// becomes a frame: a header with its instruction word and core length, the row, and a trailer whose CRC-16 covers
// both. The first frame, the last one of a whole run and the others carry different instructions; with write-last on,
// the end of a run is followed by a closing frame and CONFIG_DONE.
//
// A whole run needs an image of the right size, and a partial run that has one checks it: anything else is an input
// error, which adds no frame. A partial run without an image makes nothing.
class FBGEN_ERAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_total_frames; }

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  // The image, or null when the block has none.
  const std::uint8_t* verify_user_data(bool required) const;

  std::uint32_t sof_row_of(std::uint32_t frame) const;
  std::uint32_t instruction_of(std::uint32_t frame) const;
  FBGEN_FRAME create_frame(const std::uint8_t* image, std::uint32_t frame) const;
  void add_closing_frames(FBGEN_FRAME& frame) const;

  std::uint32_t m_word_bytes = 0;
  std::uint32_t m_header_words = 0;
  std::uint32_t m_rows = 0;
  std::uint32_t m_cols = 0;
  std::uint32_t m_core_size = 0;
  std::uint32_t m_total_frames = 0;
  std::span<const std::uint32_t> m_bs_frame_to_sof_frame_map;
  std::span<const std::uint32_t> m_sof_frame_to_bs_frame_map;
};
