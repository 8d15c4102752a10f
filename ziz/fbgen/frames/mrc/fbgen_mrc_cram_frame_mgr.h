#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "frames/common/fbgen_cram_common.h"
#include "frames/common/fbgen_frame_mgr_base.h"

// The CRAM of an MRC device: equal frames in rows. Each frame goes out with its 32-bit words in reverse order,
// behind an instruction that names its row and its place in the row, and ahead of a trailer with a CRC-16. A whole
// run also leaves the CRC-32 of the image for the host, with the MLAB bits of every row whose NRAM is not enabled
// taken as ones.
//
// A whole run needs an image of the right size; a partial run makes frames of the first row, from `first` up to
// `last` excluded. Either failing is an input error, which adds no frame.
class FBGEN_MRC_CRAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t end) override;
  // A whole run makes every frame, whatever is asked; it reports no count of its own.
  std::uint32_t potential_frames() const override { return 0; }
  void set_random_filler(std::uint16_t) override {}
  void set_user_frame_count(std::uint32_t) override {}

 private:
  // A bit of a frame, counted from the frame's start.
  using LOCATION = std::pair<std::uint32_t, std::uint32_t>;

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void read_locations(const FBGEN_BLOCK_CONFIG& config);
  void verify_user_data();
  void append_row(FBGEN_DBLOCK& block, std::uint32_t first, std::uint32_t end) const;
  FBGEN_FRAME create_frame(std::uint32_t frame) const;
  std::uint32_t calculate_edcrc() const;

  FBGEN_CRAM_MEMBER m_member;
  std::uint32_t m_current_row = 0;
  std::uint32_t m_drl_bits = 0;
  std::uint32_t m_drr_bits = 0;
  LOCATION m_r_nram_location;
  std::vector<LOCATION> m_mlab_locations;
};
