#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"
#include "frames/common/fbgen_sector.h"

// The bead-bus and CSR chains of a UIB sector. Each frame carries a group of chains, one by default, or as the block's
// CHANNEL_MAP places them: behind the packet headers a header of 32 bytes, then a record for each chain with its words
// last first. The data may leave out the last two chains, whose records then stay zero.
//
// A block without data has no frames. Data of another size, a missing chain before the last two frames, and a frame
// beyond the block's, are input errors.
class FBGEN_OV_UIB_CSR_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  // The frames `first` up to, and not including, `last`.
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return static_cast<std::uint32_t>(m_frame_chains.size()); }
  // All chains, a line of bit text each; a chain that the data leaves out as zeros.
  void dump_expected_data(const std::string& path) override;

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void read_channel_map(const FBGEN_BLOCK_CONFIG& config);
  // The size up to the end of a chain, in bits.
  std::uint64_t bits_through(std::size_t chain) const;
  // The data, or none.
  const FBGEN_USER_DATA* verify_user_data() const;
  std::vector<FBGEN_FRAME> make_frames(const FBGEN_USER_DATA& data, std::uint32_t first, std::uint32_t last) const;
  FBGEN_FRAME create_frame(const FBGEN_USER_DATA& data, std::uint32_t frame_no) const;

  std::vector<std::uint32_t> m_chain_sizes;    // in bits
  std::vector<std::uint64_t> m_chain_offsets;  // in bytes
  std::vector<std::uint32_t> m_slot_sizes;     // whole words
  std::vector<std::vector<std::uint32_t>> m_frame_chains;
  FBGEN_PACKET_HEADERS m_headers;
};
