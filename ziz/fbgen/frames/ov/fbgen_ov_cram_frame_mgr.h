#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frames/common/fbgen_cram_common.h"
#include "frames/common/fbgen_frame_mgr_base.h"
#include "frames/common/fbgen_sector.h"
#include "frames/ov/fbgen_ov_cram_encoder.h"
#include "frames/ov/fbgen_ov_cram_swaps.h"

// Whether 2D prediction, though on, leaves the CRAM of this sector alone: the sector at one CNOC address is predicted
// only when library rows are padded (the prediction's padded_libraries). Its group sends it alone. A block without a
// sector is not exempt.
bool fbgen_ov_cram_is_exempt_from_2d(const FBGEN_MBLOCK* sector, const FBGEN_MGR_PARAM& params);

// The CRAM of a sector. Each SOF frame outside the spare rows becomes a frame of one core segment, which holds the
// sector's two data registers in one of three forms:
//
//   with headers   packet headers, DR0, packet headers, DR1
//   plain          DR0, a gap that puts DR1 on a multiple of 8 bytes, DR1
//   S4             a 4-bit code for each pair of bits, or for each entry of the 4-bit mask
//
// With an auxiliary image, each frame is followed by the same frame of that image. A block without an image has no
// frames. An image of the wrong size, and S4 together with headers, are input errors.
class FBGEN_OV_CRAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_member.bs_frame_count; }
  void dump_expected_data(const std::string& path) override;
  void register_2d_engine(FBGEN_DBLOCK& block) override { fbgen_list_2d_engine(block); }
  // Through the SOF-to-bitstream frame map; a spare row sends nothing.
  std::optional<std::vector<bool>> frames_of_bits(const std::uint8_t* mask, std::uint64_t bits) const override;

 private:
  // Bytes that every frame of a run has at the same place.
  struct HEADER {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  FBGEN_USER_DATA verify_user_data() const;

  bool with_headers() const { return mgr_param().skip_sector_headers == 0; }
  bool is_raw() const;
  bool uses_rev32() const;
  FBGEN_OV_CRAM_FORM choose_form() const;
  void init_frame_sizes(FBGEN_OV_CRAM_FORM& form) const;
  std::vector<HEADER> make_headers(const FBGEN_OV_CRAM_FORM& form) const;

  std::uint32_t sof_frame_of(std::uint32_t frame) const;
  const S4_BIT_LIST* s4_bits_of(std::uint32_t sof_frame) const;
  bool wants_2d_engine() const;

  FBGEN_CRAM_MEMBER m_member;
  FBGEN_PACKET_HEADERS m_headers;
  std::vector<FBGEN_OV_BIT_SWAP> m_swap_table;
};
