#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames/common/fbgen_sector.h"
#include "frames/common/fbgen_whole_image_frame_mgr.h"

// The control and status register chains of a sector. They are packed into one image: a header, then a record for
// each chain, which lies right-aligned in a slot of the longest chain's size with its words last first. The image is
// cut into frames of the block's frame size, each behind the packet headers. The block's mode chooses the form:
//
//   0  plain frames
//   1  numbered frames with a command header of their own, and a frame with their count
//   2  IOSSM pages, each with the image header and a part of every slot
//
// The sector that is the auxiliary IOSSM master carries the last chain in a record of its own; other sectors of a
// device that has one drop that chain.
//
// A block without data has no frames. Data of the wrong size is an input error.
class FBGEN_OV_CSR_FRAME_MGR final : public FBGEN_WHOLE_IMAGE_FRAME_MGR<> {
 public:
  std::uint32_t potential_frames() const override { return static_cast<std::uint32_t>(m_chain_sizes.size()); }
  // The regular chains as the host gave them, a line of bit text each.
  void dump_expected_data(const std::string& path) override;

 private:
  enum AUX_MODE : std::uint8_t { AUX_NONE, AUX_DROPPED, AUX_CARRIED };

  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  std::uint32_t csr_mode() const { return parent()->frame_info().variant; }
  std::uint32_t aux_bits() const { return m_chain_sizes.back(); }
  // The chains, or null.
  const std::uint8_t* verify_user_data() const;
  std::vector<FBGEN_FRAME> make_frames() override;

  // Chain `index`, right-aligned in `slot` with its words last first.
  void fill_slot(const std::uint8_t* chains, std::uint64_t offset, std::uint32_t bits,
                 std::span<std::uint8_t> slot) const;
  void write_aux_record(const std::uint8_t* chains, std::span<std::uint8_t> record) const;
  std::vector<std::uint8_t> csr_image(const std::uint8_t* chains) const;
  // The pages, back to back, and the bytes of each.
  std::vector<std::uint8_t> iossm_image(const std::uint8_t* chains, std::vector<std::uint32_t>& page_bytes) const;
  FBGEN_FRAME create_frame(std::span<const std::uint8_t> data, std::uint32_t index) const;

  std::vector<std::uint32_t> m_chain_sizes;    // in bits, the auxiliary entry included
  std::vector<std::uint64_t> m_chain_offsets;  // of the regular chains in the data, and behind them their total
  std::uint32_t m_max_frame_size = 0;          // the slot
  std::uint32_t m_core_frame_size = 0;
  std::uint32_t m_chain_count = 0;
  AUX_MODE m_aux_mode = AUX_NONE;
  std::uint32_t m_io_aux_size = 0;
  FBGEN_PACKET_HEADERS m_headers;
};
