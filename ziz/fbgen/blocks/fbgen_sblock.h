#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "blocks/fbgen_block.h"
#include "npcf_family.h"

// A block of a fixed size, built from the family file's constants and option defaults and from what the host writes
// into it. Some static blocks are never sent as they are, but lay out a packet header.
//
// A record that would place a bit outside the image is an internal error.
class FBGEN_SBLOCK final : public FBGEN_BLOCK {
 public:
  // The image has four bytes for each word, whatever the generator's width. `gen` may be null.
  FBGEN_SBLOCK(std::uint32_t id, bool has_crc, std::uint32_t config_words, bool fill_ones, FBGEN_GEN* gen);

  // The records stay their owner's, and must outlive the block and its clones.
  void set_records(std::span<const NPCF_CONST_DATA> const_data, std::span<NPCF_DYN_DATA> dyn_data);
  // A new block of the same shape and records, not yet processed.
  std::unique_ptr<FBGEN_SBLOCK> clone() const;

  // The first record of that type or name, or null.
  NPCF_DYN_DATA* get_dyn_data(NPCF_DYN_DATA_TYPE dyn) const;
  NPCF_DYN_DATA* get_dyn_data_by_name(const std::string& dyn) const;
  const NPCF_OB_DATA* get_ob_data(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn) const;
  const NPCF_OB_DATA* get_ob_data_by_name(const std::string& option, const std::string& dyn) const;
  // 0 for an option that the block lacks.
  std::uint32_t get_option_index(const std::string& option, const std::string& dyn) const;

  // Fills an option of at most 32 bits with the low bits of `value`, in `image` or, when that is null, in the block.
  FBGEN_OPTION_STATUS write_field(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn, std::uint32_t value,
                                  std::uint8_t* image);

  // The image, without the CRC word.
  std::span<const std::uint8_t> image() const { return m_data; }
  std::uint32_t get_dword_data(std::uint32_t index) const;

  std::uint32_t write_dyn_value(const std::string& dyn, const std::uint8_t* value, std::uint32_t offset,
                                std::uint32_t bits, std::uint8_t* image) override;
  std::uint32_t read_dyn_value(const std::string& dyn, std::uint8_t* value, std::uint32_t offset,
                               std::uint32_t bits) const override;
  std::uint32_t get_dyn_value_size(const std::string& dyn) const override;
  std::uint32_t write_option_bits(const std::string& option, const std::string& dyn, const std::uint8_t* value,
                                  std::uint32_t bits, std::uint8_t* image) override;
  std::uint32_t read_option_bits(const std::string& option, const std::string& dyn, std::uint8_t* value,
                                 std::uint32_t bits) const override;
  std::uint32_t get_option_size(const std::string& option, const std::string& dyn) const override;
  bool set_option_shadow_mask(const std::string& dyn, const std::uint8_t* mask, std::uint32_t bits) override;
  std::uint32_t get_option_info(const std::string& option, const std::string& dyn, std::uint32_t& index,
                                std::uint32_t& second, std::uint32_t& size) const override;
  std::uint32_t get_block_size() const override;
  void read_block_data(std::uint8_t* out) const override;
  std::uint32_t block_type() const override { return m_block_type; }
  void clean_up() override;
  void crc_update() override;
  using FBGEN_BLOCK::dump;
  void dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const override;
  bool process(bool) override;
  bool invert_byte_data(std::uint32_t byte, int&) override;
  void update_links() override;

 private:
  struct FIELD {
    const NPCF_DYN_DATA* dyn = nullptr;
    const NPCF_OB_DATA* option = nullptr;
  };

  FIELD find_field(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn) const;
  FIELD find_field(const std::string& option, const std::string& dyn) const;

  template <typename COPY>
  std::uint32_t for_each_run(const NPCF_DYN_DATA& dyn, std::uint32_t offset, std::uint32_t bits,
                             const char* outside_text, COPY copy) const;
  std::uint32_t write_value(const NPCF_DYN_DATA& dyn, const std::uint8_t* value, std::uint32_t offset,
                            std::uint32_t bits, std::uint8_t* image);
  std::uint32_t read_value(const NPCF_DYN_DATA& dyn, std::uint8_t* value, std::uint32_t offset,
                           std::uint32_t bits) const;

  bool is_shadowed(const NPCF_DYN_DATA& dyn, const NPCF_OB_DATA& option) const;
  bool process_constants();
  void process_dyn();
  void update_link(const NPCF_DYN_DATA& dyn, const NPCF_OB_DATA& option);

  std::vector<std::uint8_t> m_data;
  bool m_has_crc;
  bool m_fill_ones;
  std::span<const NPCF_CONST_DATA> m_const_data;
  std::span<NPCF_DYN_DATA> m_dyn_data;
  std::unordered_map<std::uint64_t, FIELD> m_fields;  // by the types of dynamic data and option
  std::map<const NPCF_DYN_DATA*, std::span<const std::uint8_t>> m_shadow_masks;
  // The link option of each dynamic data. The records lie in one array, so this is in their order.
  std::map<const NPCF_DYN_DATA*, const NPCF_OB_DATA*> m_links;
  std::uint32_t m_crc_word = 0;
  std::uint32_t m_shadow_bits = 0;  // of the mask that was given last
};
