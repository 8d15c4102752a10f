#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frames/common/fbgen_sector.h"
#include "frames/common/fbgen_whole_image_frame_mgr.h"

// The parameter blocks that the sector managers' firmware reads while the device configures. For the local sector
// managers a frame for each sector of the sector array, from the parameters of the sector and its CRAM, ERAM, bead-bus
// and register-scan blocks; for the IO and UIB sector managers frames of zeros, one a position of their array. The
// host's firmware mode chooses which. Space for the packet headers stays zero.
//
// A firmware mode beyond the known ones is an input error; device data that contradicts itself an internal one.
class FBGEN_OV_SSM_PARAMS_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<> {
 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  std::vector<FBGEN_FRAME> make_frames() override;
  std::vector<FBGEN_FRAME> create_placeholder_frames(NPCF_BLOCK_TYPE array, std::uint32_t bytes, bool marked) const;
  std::vector<FBGEN_FRAME> create_lsm_params_frames() const;
  // The common part of a sector's block; its fields are described in text, one line each.
  void write_common(std::uint8_t* at, const FBGEN_EBLOCK& array, const FBGEN_GEN& sector, std::uint32_t index,
                    std::uint32_t timer, std::string& text) const;
  std::vector<std::uint16_t> mlab_byte_offsets(const FBGEN_BLOCK& cram) const;
  std::vector<std::uint8_t> clk_network_masks(const FBGEN_BLOCK& bbus, std::uint32_t chain_bits) const;

  std::uint32_t m_lsm_blk_param_size = 0;
  std::uint32_t m_mlab_capacity = 0;
  bool m_regscan_part = true;
  std::uint32_t m_cnoc_x_min = 0;
  std::uint32_t m_cnoc_x_max = 0;
  std::uint32_t m_hdr_size = 0;
};
