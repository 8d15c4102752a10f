#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frames/common/fbgen_bit_transpose.h"
#include "frames/common/fbgen_cram_common.h"
#include "frames/common/fbgen_frame_mgr_base.h"

// The CRAM of a GR device. Each SOF frame has a phantomless entry that says which of its bits are real, how many they
// are, and whether it is a flash frame or a memory frame. A frame carries only the real bits, spread over the segments
// of the data register (flash frames have their own count), behind an instruction word with its length and ahead of a
// trailer with a CRC-16; a frame may ask for a pad of ones after it. Memory frames can be left out. After the frames,
// the CRC-32 of the whole image goes to the host.
//
// A set image bit at a phantom place, an image of the wrong size and a range past the last frame are input errors,
// which add no frame.
class FBGEN_GR_CRAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override;

 private:
  // What the phantomless entry of a SOF frame says.
  struct ENTRY {
    std::uint32_t info;
    std::uint32_t real_bits;
    const std::uint8_t* real;  // a bit for each SOF bit: set for a real one
  };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void check_member() const;
  void verify_user_data(const FBGEN_DBLOCK& block);
  void fill_sof_rows();
  bool skip_memory() const { return mgr_param().cram_skip_eram_frame != 0; }
  ENTRY entry_of(std::uint32_t sof) const;
  FBGEN_FRAME create_frame(std::uint32_t sof) const;
  std::vector<std::uint8_t> create_frame_core_data(const ENTRY& entry, std::uint32_t sof, std::uint32_t words,
                                                   std::uint32_t total, std::uint32_t segments) const;
  std::uint32_t image_crc() const;

  FBGEN_CRAM_MEMBER m_member;
  bool m_prepared = false;
  std::size_t m_sof_row_bytes = 0;
  std::vector<std::uint8_t> m_user_sof_data;        // a row of bitstream bits for each SOF frame
  std::optional<FBGEN_BIT_TRANSPOSE> m_frame_bits;  // the bits that the frames read, SOF frame by SOF frame
  std::uint32_t m_flash_dr_segment = 0;
  std::uint32_t m_non_flash_dr_segment = 0;
  bool m_first_frame_is_flash = false;
  std::uint32_t m_memory_frame_count = 0;
  std::vector<std::uint32_t> m_bs_frame_to_sof_frame_map_without_memory;
};
