#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frames/common/fbgen_bit_scatter.h"
#include "frames/common/fbgen_cram_common.h"

// The shape of a sector's CRAM frames in one run.
struct FBGEN_OV_CRAM_FORM {
  bool s4 = false;     // the data is coded in groups of four bits
  bool rev32 = false;  // by the REV32 bit map or, with S4, by the 4-bit mask
  std::size_t core_size = 0;
  // Without S4, the bytes that are left free in front of each of the two data registers.
  std::size_t before_dr0 = 0;
  std::size_t before_dr1 = 0;
};

// Places the bits of SOF frames into frames of one form. It compiles the maps when it is made, and refers to the member
// afterwards. A map that is too short or leads outside the image or the frame is an internal error.
class FBGEN_OV_CRAM_ENCODER {
 public:
  FBGEN_OV_CRAM_ENCODER(const FBGEN_CRAM_MEMBER& member, const FBGEN_OV_CRAM_FORM& form);

  // `core` must be zeroed, and `image` of the member's size. `s4_bits`, which may be null, lists the bits of that SOF
  // frame whose S4 code depends on other bits of the image.
  void fill_core_frame_data(std::uint8_t* core, const std::uint8_t* image, std::uint32_t sof_frame,
                            const S4_BIT_LIST* s4_bits) const;

 private:
  // Two neighbouring bits of a SOF frame that make one S4 code.
  struct PAIR {
    std::uint64_t source;  // the lower one
    std::uint32_t code;    // counted from the start of the frame
  };

  void map_registers(std::span<const std::uint32_t> bit_map, const FBGEN_OV_CRAM_FORM& form);
  void map_pairs(std::span<const std::uint32_t> bit_map);
  void map_4bit_mask();
  void add_pair(std::uint32_t source, std::uint32_t code);

  void recode_listed_bit(std::uint8_t* core, const std::uint8_t* image, std::uint64_t row_start,
                         const S4_SII_BIT& listed) const;
  void recode(std::uint8_t* core, const std::uint8_t* image, std::uint32_t code,
              std::span<const S4_SI> conditions) const;

  const FBGEN_CRAM_MEMBER& m_member;
  std::uint64_t m_image_bits;
  FBGEN_BIT_SCATTER m_scatter;
  std::vector<PAIR> m_pairs;  // by source
};
