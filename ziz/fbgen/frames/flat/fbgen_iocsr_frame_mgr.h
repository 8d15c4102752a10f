#pragma once

#include <cstdint>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

// The I/O configuration chains of a flat bitstream, and the chains of its controller (MCU). Frames of a fixed size
// carry the chains side by side: each configuration word holds one bit of each of the 32 MCU chains or, once those
// are done, a slice of each IOCSR chain. Chains are aligned at their ends, so that the shorter ones begin later; the
// IOCSR chains are preceded by a lead padding that aligns the whole to the slices. Words past the chains are filler.
// Each frame has a header with its core length (and, on the last frame, the WRITE_LAST_FRAME instruction) and a
// trailer with a CRC-16.
//
// The data is two bit streams: the IOCSR chains back to back in the order of their positions, and the MCU chains in
// theirs. Data of the wrong size, or none, is an input error, which adds no frame; partial runs check it as whole runs
// do.
class FBGEN_IOCSR_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_frame_count; }

 private:
  // One family of chains: their lengths in bits, the order of their positions, and where each starts in its data.
  struct CHAINS {
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> order;  // the chain at each position
    std::vector<std::uint64_t> offsets;
    std::uint32_t longest = 0;
    std::uint64_t total = 0;  // as the device file has them, without padding
  };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  static CHAINS read_chains(const FBGEN_BLOCK_CONFIG& config, NPCF_PARAMETER_TYPE lengths, NPCF_PARAMETER_TYPE order);
  std::uint32_t read_frame_words(const FBGEN_DBLOCK& block) const;
  void read_lead_padding(const FBGEN_BLOCK_CONFIG& config);
  // Checks the data, and lays the IOCSR chains out with their padding.
  void verify_user_data();

  FBGEN_FRAME create_frame(std::uint32_t index) const;
  void fill_core(std::uint8_t* core, std::uint32_t index) const;
  void fill_word(std::uint8_t* word, std::uint64_t slice) const;
  std::uint64_t chain_bits(std::uint32_t chain, std::uint64_t slice, std::uint32_t count) const;

  std::uint32_t m_word_bits = 0;
  std::uint32_t m_word_bytes = 0;
  CHAINS m_mcu;
  CHAINS m_iocsr;  // lengths, longest and offsets include the lead padding
  std::uint32_t m_segment_bits = 0;
  std::uint32_t m_lead_padding = 0;
  std::uint32_t m_frame_words = 0;
  std::uint32_t m_frame_count = 0;
  const std::uint8_t* m_mcu_data = nullptr;
  std::vector<std::uint8_t> m_manipulated_iocsr_data;
};
