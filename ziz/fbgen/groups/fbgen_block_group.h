#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbgen_imblock_group.h"
#include "groups/fbgen_block_group_state.h"

// The group that a generator makes. The format that it writes is described in docs/block-groups.md.
//
// It takes the switches compress, multi_dc and four_cnoc_mode when it is made, and the others when it collects.
class FBGEN_MBLOCK_GROUP final : public FBGEN_IMBLOCK_GROUP {
 public:
  // A generator without a sector array, or one that does not give its frame grid, is an internal error.
  explicit FBGEN_MBLOCK_GROUP(FBGEN_GEN* gen);

  bool add_mblock(FBGEN_IMBLOCK* block, std::uint32_t thread) override;
  bool add_dblock(FBGEN_IBLOCK* block, std::uint32_t thread) override;
  void clear_group() override;
  std::uint32_t group_num_blocks(std::uint32_t thread) const override;
  FBGEN_IMBLOCK* block(int index, std::uint32_t thread) const override;
  void set_group_type(const std::string& type, const std::string& subtype) override;
  void enable_interleaving(bool on) override;
  std::uint32_t get_group_full_size() const override;
  std::uint32_t get_group_descriptor_size() const override { return static_cast<std::uint32_t>(m_Descriptor.size()); }
  std::uint32_t get_thread_size(std::uint32_t thread) const override;
  std::string get_group_type() const override { return m_state.m_group_type; }
  void get_group_data(std::uint8_t* dest, std::uint32_t size) const override;
  bool get_thread_data(std::uint8_t* dest, std::uint32_t size, std::uint32_t thread) const override;
  bool get_group_descriptor_data(std::uint8_t* dest, std::uint32_t bytes) const override;
  void dump(std::ofstream&, FBGEN_OUTPUT_FORMAT) const override {}
  bool set_sector_frame_range(std::uint32_t start, std::uint32_t end, std::uint32_t thread, std::uint32_t sector,
                              std::uint32_t opcode, const std::string& type, bool skip_spare_rows) override;
  bool collect_data(bool multithread) override;
  bool is_thread_active(std::uint32_t thread) const override { return get_thread_size(thread) > 0; }
  std::uint32_t get_comp_ratio(std::uint32_t thread) const override;
  std::uint32_t get_2d_setup_size(std::uint32_t thread) const override;
  std::uint32_t get_2d_setup_data(std::uint8_t* dest, std::uint32_t thread) const override;
  std::uint8_t* get_sg_param() override { return &m_state.m_sg_param; }

 private:
  FBGEN_GROUP_STATE m_state;
  std::vector<std::uint8_t> m_Descriptor;
};
