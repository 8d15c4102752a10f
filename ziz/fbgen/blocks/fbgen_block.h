/*
 * Gives each operation of the block interface a default that does nothing and answers zero, false,
 * null or a similar neutral value, so that a kind of block overrides just what it supports. A few
 * setters do store their value, in protected members that the derived kinds read. The constructor
 * is protected, so a block exists only as one of those kinds.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fbgen_iblock.h"

class FBGEN_GEN;

// What the three kinds of block share, and the neutral answer to every operation that a kind does not have.
class FBGEN_BLOCK : public FBGEN_IBLOCK {
 public:
  // This also removes the implicit copies of the derived kinds.
  FBGEN_BLOCK(const FBGEN_BLOCK&) = delete;
  FBGEN_BLOCK& operator=(const FBGEN_BLOCK&) = delete;

  // The generator that owns the block. Only a static block from the block factory has none.
  FBGEN_GEN* get_parent() const { return m_parent; }
  // The generator's bits in a configuration word, or 32 without one; and the same in whole bytes.
  std::uint32_t get_config_data_width() const;
  std::uint32_t get_config_data_bytes() const;

  // The type that the block was made with, which a sector array does not tell the host, and its name.
  NPCF_BLOCK_TYPE npcf_type() const { return m_block_type; }
  // Empty when the type number is NPCF_BLOCK_MAX or above.
  std::string_view type_name() const;

  // From now on, processing a static or a data block does nothing.
  void skip_processing() { m_skip_processing = true; }

  // The defaults leave output buffers untouched, so a caller must go by the returned count and not
  // by the buffer.
  std::uint32_t write_dyn_value(const std::string&, const std::uint8_t*, std::uint32_t, std::uint32_t,
                                std::uint8_t*) override {
    return 0;
  }
  std::uint32_t read_dyn_value(const std::string&, std::uint8_t*, std::uint32_t, std::uint32_t) const override {
    return 0;
  }
  std::uint32_t get_dyn_value_size(const std::string&) const override { return 0; }
  // Answers FBGEN_NO_ERROR although nothing is written, so the result does not show whether the
  // kind has the option.
  std::uint32_t write_option_bits(const std::string&, const std::string&, const std::uint8_t*, std::uint32_t,
                                  std::uint8_t*) override {
    return FBGEN_NO_ERROR;
  }
  std::uint32_t read_option_bits(const std::string&, const std::string&, std::uint8_t*, std::uint32_t) const override {
    return 0;
  }
  std::uint32_t get_option_size(const std::string&, const std::string&) const override { return 0; }
  bool set_option_shadow_mask(const std::string&, const std::uint8_t*, std::uint32_t) override { return false; }
  // The three reference arguments keep the values that the caller gave them.
  std::uint32_t get_option_info(const std::string&, const std::string&, std::uint32_t&, std::uint32_t&,
                                std::uint32_t&) const override {
    return 0;
  }

  void set_fenra_variant(std::string) override {}
  std::uint32_t set_data(FBGEN_BLOCK_DATA_TYPE, const std::uint8_t*, std::uint32_t, const std::uint8_t*) override {
    return 0;
  }
  void set_programming_seq_vdata(const PB::BLOCKS_PROGRAMMING_SEQUENCE*) override {}
  void set_data_from_file(FBGEN_BLOCK_DATA_TYPE, const std::string&) override {}
  void set_custom_frame_sizes(const std::uint32_t*, std::uint32_t) override {}
  void set_custom_interframe_delay(std::uint32_t) override {}

  // With no frames, a loop over a block's frames does not run, which is why the frame accessors
  // below can answer zero or null.
  std::uint32_t get_number_of_frames() const override { return 0; }
  std::uint32_t get_number_of_potential_frames() const override { return 0; }
  std::uint32_t get_frame_size(std::uint32_t) const override { return 0; }
  std::uint32_t get_frame_data(std::uint32_t, std::uint8_t*) const override { return 0; }
  const std::uint8_t* get_frame_data_ptr(std::uint32_t) const override { return nullptr; }
  // On false the byte passed by reference is unchanged.
  bool get_frame_single_byte(std::uint32_t, std::uint32_t, std::uint8_t&) const override { return false; }
  bool update_frame_data(std::uint32_t, std::uint32_t, std::uint8_t) override { return false; }

  // Not a neutral answer: the mode is stored for the derived kinds.
  void set_repetition_mode(FBGEN_BLOCK_REPETITION mode) override { m_repetition_mode = mode; }
  std::uint32_t get_block_size() const override { return 0; }
  void read_block_data(std::uint8_t*) const override {}
  NPCF_FRAME_TYPE frame_type() const override { return NPCF_FRAME_MAX; }
  // Answers 0 and not the stored type, unless a kind overrides it; npcf_type() gives the type that
  // the block was made with.
  std::uint32_t block_type() const override { return 0; }

  // An absent parameter and one whose value is 0 look the same to the caller. The same holds for
  // the arguments below.
  std::uint32_t get_param_value(const std::string&, std::uint32_t) const override { return 0; }
  std::uint32_t get_param_value(const std::string&, std::string) const override { return 0; }
  std::uint32_t get_param_size(const std::string&) const override { return 0; }
  std::uint32_t get_arg_value(const std::string&, std::uint32_t, std::uint32_t) const override { return 0; }
  std::uint32_t get_arg_size(const std::string&) const override { return 0; }
  std::uint32_t get_arg_width(const std::string&) const override { return 0; }

  void clean_up() override {}
  void crc_update() override {}
  // Stores the filler and reports success, unlike the defaults around it.
  bool set_random_filler(std::uint16_t filler) override {
    m_random_filler = filler;
    return true;
  }
  using FBGEN_IBLOCK::dump;
  // Declaring this overload hides the others of the interface, which the using-declaration above
  // makes visible again.
  void dump(std::ofstream*, FBGEN_OUTPUT_FORMAT) const override {}
  bool process(bool) override { return false; }
  std::uint32_t get_user_data_lfsr(std::uint32_t, std::uint32_t, std::uint64_t, std::uint32_t) override { return 0; }
  void reset_process() override {}
  void register_2d_engine() override {}
  void update_links() override {}
  // stream_set_region_frames treats this false as a failure, and likewise that of
  // set_region_frames, so a kind that is to be sent by region must override both.
  bool get_frames_of_bits(const std::uint8_t*, std::uint64_t, std::uint8_t*, std::uint32_t) const override {
    return false;
  }
  bool set_region_frames(const std::uint8_t*, std::uint32_t) override { return false; }

 protected:
  // The number is cast without a range check, so m_block_type may lie outside the named types;
  // type_name() checks it before indexing its table.
  FBGEN_BLOCK(std::uint32_t block_type, FBGEN_GEN* parent)
      : m_block_type(static_cast<NPCF_BLOCK_TYPE>(block_type)), m_parent(parent) {}

  NPCF_BLOCK_TYPE m_block_type;
  FBGEN_BLOCK_REPETITION m_repetition_mode = FBGEN_BLOCK_REPETITION_NONE;
  // Not owned: the class never deletes it. Null selects the default word width.
  FBGEN_GEN* m_parent;
  // Set by skip_processing(); nothing in this class clears it, reset_process() included.
  bool m_skip_processing = false;
  std::uint16_t m_random_filler = 0;
};
