#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

// The bead buses of an MRC device: the periphery bus, and the two halves of the clock network. The host's data holds
// every chain of the device, each from a byte boundary; a block sends the chains of its kind in parallel, one bit of
// each in its own bit of every 16-bit slot, aligned at their ends so that bit 0 of each leaves in the last slot. On
// the first half of the clock network, a chain as long as a network variant has the bits of that variant's masked
// segments cleared first.
//
// Without data there are no frames. Data of the wrong size, and a range out of order or past the last frame, are
// input errors, which add no frame.
class FBGEN_MRC_BBUS_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override;
  // The filler is always 0, and a whole run makes all frames.
  void set_random_filler(std::uint16_t) override {}
  void set_user_frame_count(std::uint32_t) override {}

 private:
  struct CHAIN {
    std::uint32_t size;
    std::uint32_t type;
    std::uint64_t offset;  // in the host's data
  };
  // The sent chains' bits, each in its own buffer.
  using CHAIN_BITS = std::vector<std::vector<std::uint8_t>>;

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void read_chains(const FBGEN_BLOCK_CONFIG& config);
  void read_variants(const FBGEN_BLOCK_CONFIG& config);
  void check_sent_chains() const;
  const std::uint8_t* verify_user_data() const;
  CHAIN_BITS sent_chains(const std::uint8_t* data) const;
  void apply_phase_mask(std::vector<std::uint8_t>& chain, std::uint32_t size) const;
  void append_frames(FBGEN_DBLOCK& block, const CHAIN_BITS& chains, std::uint32_t first, std::uint32_t last) const;
  FBGEN_FRAME create_frame(const CHAIN_BITS& chains, std::uint32_t frame) const;

  std::uint32_t m_word_bytes = 0;
  bool m_is_periphery = false;
  bool m_is_clock_p1 = false;
  std::vector<CHAIN> m_chains;
  std::uint64_t m_total_chain_bits = 0;
  std::uint32_t m_sent_type = 0;
  std::vector<std::uint32_t> m_sent;  // the indexes of the chains of that type
  std::uint32_t m_pkt_size = 0;
  std::map<std::uint32_t, std::uint32_t> m_variant_ranges;  // size: (last segment << 16) | first segment
  std::vector<std::uint32_t> m_variants_segs;               // (mask flag << 16) + length
};
