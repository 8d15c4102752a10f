#pragma once

#include "frames/periphery/fbgen_addr_data_frame_mgr.h"

// The block memories of a transceiver, loaded in chunks whose sizes, in words, the host gives as the block's custom
// frame sizes. Each chunk is cut into frames of at most 0x800 bytes, and the block learns which frames make each chunk.
// The data may end before the last chunk does, which then has the frames of what is left.
//
// A block without data or sizes has no frames. Data that is not whole words, a chunk too large for the device's
// buffer, and a chunk that starts beyond the data, are input errors.
class FBGEN_BRAM_FRAME_MGR final : public FBGEN_ADDR_DATA_FRAME_MGR {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  // Appends the frames of all chunks, whatever the range.
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return 0; }

 private:
  // The frames, numbered from `first_frame`, and the chunks they make.
  void make_chunks(const FBGEN_DBLOCK& block, std::uint32_t first_frame, std::vector<FBGEN_FRAME>& frames,
                   FBGEN_DBLOCK::CHUNK_FRAMES& chunks) const;
};
