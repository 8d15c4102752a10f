#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"
#include "frames/common/fbgen_sector.h"

// The embedded memories of a sector. The image is a grid of memory blocks, with spare rows that are not sent. Each
// memory block, row by row of the grid, becomes a frame of one core segment: its rows from the last to the first,
// perhaps behind the packet headers and an ERAM_HEADER.
//
// A block without an image has no frames. An image of the wrong size is an input error.
class FBGEN_OV_ERAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_num_frames; }
  void dump_expected_data(const std::string& path) override;
  void register_2d_engine(FBGEN_DBLOCK& block) override { fbgen_list_2d_engine(block); }
  std::optional<std::vector<bool>> frames_of_bits(const std::uint8_t* mask, std::uint64_t bits) const override;

 private:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void read_spare_rows(const FBGEN_DBLOCK& block);
  // The image, or null.
  const std::uint8_t* verify_user_data() const;

  bool scattered_eram() const { return fbgen_layout_rules(mgr_param()).scattered_eram; }
  std::uint32_t blocks_per_row() const { return m_cols / m_cols_per_block; }
  bool ends_row(std::uint32_t frame) const { return (frame + 1) % blocks_per_row() == 0; }
  // The image row at which each of the frames up to `last` starts.
  std::vector<std::uint64_t> first_rows(std::uint32_t last) const;

  FBGEN_FRAME create_frame(const std::uint8_t* image, std::uint32_t frame, std::uint64_t first_row) const;
  void write_headers(std::uint32_t frame, std::span<std::uint8_t> core) const;

  std::uint32_t m_rows = 0;
  std::uint32_t m_cols = 0;
  std::uint32_t m_dras_eram = 0;
  std::uint32_t m_cols_per_block = 0;
  std::uint32_t m_rows_per_block = 0;
  std::uint32_t m_num_frames = 0;
  std::uint32_t m_spare_rows = 0;
  std::map<std::uint64_t, std::uint32_t> m_spare_map;  // from the first row of a run of spare rows to its last
  FBGEN_PACKET_HEADERS m_headers;
  FBGEN_SBLOCK* m_eram_hdr_blk = nullptr;
};
