#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frames/dvmm/fbgen_dvmm2.h"
#include "frames/dvmm/fbgen_dvmm_frame_mgr.h"

// The registers of the transceiver quads of a tile, which its sector manager writes over the DVMM bus. The data holds
// a slice of equal size for each quad; the registers of a slice are those of the block's programming sequence, or a
// built-in list when the block has none. They go out as DVMM2 packets, and each marker of the sequence as a command
// that the sector manager waits for.
//
// A block without data has no frames. Data that is not whole words, a sequence block that is not one DVMM section,
// and a range beyond the data, are input errors.
class FBGEN_OV_XCVR_DVMM_FRAME_MGR final : public FBGEN_DVMM_FRAME_MGR {
 public:
  // Those of the last run that had data.
  std::uint32_t potential_frames() const override { return m_packet_count; }

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  std::span<const std::uint8_t> verify_user_data() const;
  std::vector<FBGEN_FRAME> make_frames() override;
  std::vector<FBGEN_FRAME> create_cssm_dvmm_frames(std::span<const std::uint8_t> data);

  std::uint32_t m_quad_count = 0;
  std::uint32_t m_quad_size = 0;
  std::uint32_t m_packet_count = 0;
};
