#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"
#include "frames/common/fbgen_sector.h"

// The bead bus of a sector: a few serial chains, which the host gives one after another, each from a byte of its own.
// Each chain becomes a frame of one core segment: perhaps the packet headers, a BBUS_HEADER, and the chain last bit
// first. In front of the chains go frames of chain 0 that walk the sector's clock network through its phases, by
// clearing the chain's clock segments.
//
// A run makes the phase frames and the frames of the chains asked for; a whole run asks for chain 0 alone. A block
// without data has no frames. Data of the wrong size is an input error.
class FBGEN_OV_BBUS_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  // What a frame does to the clock segments of chain 0.
  enum PHASE : std::uint8_t {
    PHASE_0,  // clears every clock segment, then sets the overwrite bits
    PHASE_1,  // clears those of kinds 1 and 3, and of kind 2 keeps only the triplets of ones
    PHASE_2,  // clears those of kind 3
    PHASE_NONE,
  };

  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return static_cast<std::uint32_t>(m_chain_sizes.size()); }
  // The chains as the host gave them, a line of bit text each.
  void dump_expected_data(const std::string& path) override;

  // Masks a copy of chain 0, `bits` long, for a phase frame.
  void apply_phase_mask(std::span<std::uint8_t> chain, std::uint32_t bits, PHASE phase) const;

 private:
  // A clock segment of chain 0, in the order of the chain.
  struct SEGMENT {
    std::uint32_t bits;
    std::uint32_t kind;  // 0 is never cleared
  };
  // The segments of one variant of the clock network.
  struct SEGMENT_RANGE {
    std::uint32_t first;
    std::uint32_t last;
  };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void read_chain_sizes(const FBGEN_EBLOCK& array, std::uint32_t chains);
  void read_variants(const FBGEN_BLOCK_CONFIG& config);
  void read_overwrite_bits(const FBGEN_EBLOCK& array);
  // The chains, or null. Data that does not hold every chain is an input error.
  const std::uint8_t* verify_user_data() const;

  FBGEN_FRAME create_frame(const std::uint8_t* chains, std::uint32_t chain, PHASE phase) const;
  void write_bbus_header(std::uint32_t chain, PHASE phase, std::uint8_t* dest) const;

  std::vector<std::uint32_t> m_chain_sizes;              // in bits
  std::vector<std::uint64_t> m_chain_offsets;            // in bytes, and behind them the size of all chains
  std::map<std::uint32_t, SEGMENT_RANGE> m_variant_map;  // from the bits of a variant to its segments
  std::vector<SEGMENT> m_variant_segs;
  std::vector<std::uint32_t> m_overwrite_bits;  // of chain 0
  FBGEN_PACKET_HEADERS m_headers;
  FBGEN_SBLOCK* m_bbus_hdr_blk = nullptr;
};
