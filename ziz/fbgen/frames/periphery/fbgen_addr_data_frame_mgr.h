// What the managers of flat register images share: they need their sector's array to have packet headers, and they cut
// the data into pieces, each a frame of its own, perhaps behind its bus address.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

class FBGEN_ADDR_DATA_FRAME_MGR : public FBGEN_FRAME_MGR_BASE {
 protected:
  // Checks the headers, and takes entry 3 of the frame information as the size of a piece, in words.
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;

  // The data of that kind, or none. A size that is not whole words is an input error with that text.
  std::span<const std::uint8_t> verify_user_data(FBGEN_BLOCK_DATA_TYPE kind, const char* misaligned_text) const;

  // Bytes of a piece. A piece of none is an internal error.
  std::uint32_t frame_size() const;

  // A frame of `bytes` bytes of the data from `offset`, perhaps behind its bus address. A piece that would pass the
  // data's end is the input error "Mismatch in user data size".
  static FBGEN_FRAME piece(std::span<const std::uint8_t> data, std::uint64_t offset, std::uint64_t bytes);
  static FBGEN_FRAME addressed_piece(std::span<const std::uint8_t> data, std::uint32_t address, std::uint64_t offset,
                                     std::uint64_t bytes);

 private:
  std::uint32_t m_frame_size = 0;
};
