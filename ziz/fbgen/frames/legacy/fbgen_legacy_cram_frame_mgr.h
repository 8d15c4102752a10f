#pragma once

#include <cstdint>
#include <vector>

#include "frames/common/fbgen_cram_common.h"
#include "frames/common/fbgen_frame_mgr_base.h"

// The CRAM of a legacy device. Each frame is one SOF frame with its bits at their bitstream places or, where the
// device has S4 records for it, in four-bit codes of its pairs of bits; behind an instruction word, and followed by
// the frame's error-detection CRC (EDCRC) words and a trailer with a CRC-16. The EDCRC covers the SOF frame laid out
// by data register, each behind its leading zeros, with the frame's LUTRAM bits cleared.
//
// An image of the wrong size and a range past the last frame are input errors, which add no frame.
class FBGEN_LEGACY_CRAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_member.bs_frame_count; }

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void check_member(const FBGEN_DBLOCK& block) const;
  void verify_user_data(const FBGEN_DBLOCK& block);
  void fill_sof_rows();
  const std::uint8_t* row(std::uint32_t sof) const {
    return m_user_sof_data.data() + std::size_t{sof} * m_sof_row_bytes;
  }
  const S4_BIT_LIST* s4_bits_of(std::uint32_t sof) const;

  FBGEN_FRAME create_frame(std::uint32_t sof, const S4_BIT_LIST* s4, bool first, bool last) const;
  std::vector<std::uint8_t> normal_core(std::uint32_t sof) const;
  std::vector<std::uint8_t> s4_core(std::uint32_t sof, const S4_BIT_LIST& s4) const;
  std::uint32_t calculate_edcrc(std::uint32_t sof) const;
  void clear_lutram(std::uint32_t sof, std::vector<std::uint8_t>& copy) const;

  FBGEN_CRAM_MEMBER m_member;
  bool m_prepared = false;
  std::size_t m_sof_row_bytes = 0;
  std::vector<std::uint8_t> m_user_sof_data;  // a row of SOF bits for each SOF frame, in the device's order
  std::vector<std::uint32_t> m_lutram_simplified_col;
  std::vector<std::uint32_t> m_lutram_simplified_row;
};
