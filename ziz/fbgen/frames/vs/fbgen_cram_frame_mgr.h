#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frames/common/fbgen_cram_common.h"
#include "frames/common/fbgen_frame_mgr_base.h"

// The CRAM of a first-generation device, whose bitstream is flat. Each bitstream frame is one SOF frame with its bits
// moved to their bitstream places, behind a header of its frame instruction and its data-register (DRA) word, and
// ahead of a trailer with a CRC-16 of both. The frame's last word holds the error-detection CRC (EDCRC) of its
// LUTRAM lines and injected faults. DRAs that carry S4 data, or that the host asks to code so, take four bits for each
// pair of bits. The first frame of a run may be preceded by ASSERT_ARIN and SKIP_DOWN, and the last followed by
// WRITE_LAST_FRAME, CLEAR_AR and CONFIG_DONE.
//
// Whole runs prepare the data: per-frame copies of the image with their LUTRAM lines remapped, the LUTRAM flags, the
// faults to inject and the DRAs to code. Partial runs use what the last whole run prepared, or prepare it first. An
// image of the wrong size and a range past the last frame are input errors, which add no frame.
class FBGEN_CRAM_FRAME_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  std::uint32_t potential_frames() const override { return m_member.bs_frame_count; }

 private:
  using S4_LISTS = std::vector<std::optional<S4_BIT_LIST>>;

  // setup
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  void check_member() const;
  void check_maps() const;
  std::uint32_t option_value(NPCF_OB_DATA_TYPE type) const;
  std::uint32_t calculate_pr_min() const;
  std::uint32_t calculate_write_last_size() const;

  // preparation
  void verify_user_data(FBGEN_DBLOCK& block);
  void check_dras() const;
  void copy_sof_frames();
  void remap_lutram();
  void read_lutram_info();
  void choose_fake_s4();
  void read_fi_locations();
  void report_error_correction();

  // frames
  const S4_LISTS* s4_lists_of(std::uint32_t sof) const;
  std::uint32_t dra_mask_of(std::uint32_t sof, bool s4) const;
  FBGEN_FRAME create_frame(std::uint32_t index, std::uint32_t sof, const S4_LISTS* s4,
                           std::span<const std::uint32_t> fi_bits, bool first, bool last);
  void add_instructions(FBGEN_FRAME& frame, std::uint32_t index, bool first, bool last) const;

  // the core
  struct CORE;
  std::vector<std::uint8_t> create_frame_core_data(std::uint32_t index, std::uint32_t sof, const S4_LISTS* s4,
                                                   std::uint32_t mask, std::span<const std::uint32_t> fi_bits);
  void place_bits(CORE& core) const;
  void add_lutram_edcrc(CORE& core) const;
  void inject_faults(CORE& core, std::span<const std::uint32_t> fi_bits) const;
  void update_column_edcrc(const CORE& core);
  std::vector<std::uint8_t> expand_s4(const CORE& core) const;
  void expand_dra(const CORE& core, std::uint32_t position, std::uint32_t dra, std::uint8_t* out) const;
  std::uint8_t s4_code(std::uint64_t pair_bit, std::uint32_t pair, const S4_BIT_LIST& list, std::size_t& first_cursor,
                       std::size_t& second_cursor) const;

  const std::uint8_t* sof_frame(std::uint32_t sof) const {
    return m_sof_frames.data() + std::size_t{sof} * m_sof_stride;
  }
  std::uint32_t word_bytes() const { return m_member.config_data_bytes; }
  std::uint32_t row_of(std::uint32_t sof) const { return sof / m_member.addrlines_per_row; }

  FBGEN_CRAM_MEMBER m_member;
  std::uint32_t m_dra_header_s4 = 0;
  std::uint32_t m_dra_header = 0;
  bool m_prepared = false;
  std::size_t m_sof_stride = 0;                             // bytes of each copy, whole words of 64 bits
  std::vector<std::uint8_t> m_sof_frames;                   // the image by SOF frame, LUTRAM lines remapped
  std::vector<std::uint8_t> m_unmapped;                     // the bits of a frame that no SOF bit feeds
  std::vector<std::vector<std::uint8_t>> m_vs_lutram_info;  // by row: whether each LUTRAM data line is flagged
  std::uint8_t m_dra_fake_s4_segment = 0;
  std::uint32_t m_dra_fake_s4_count = 0;
  FBGEN_FI_FRAMES m_fi_locations;
  std::vector<std::uint32_t> m_column_edcrc;
};
