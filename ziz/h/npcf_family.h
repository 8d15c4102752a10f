// What a family file says: the blocks of a bitstream, in the order in which they are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "export_sys.h"
#include "npcf_enums.h"

CORVANE_PLATFORM_BEGIN

// A fixed word of a static block.
struct NPCF_CONST_DATA {
  std::uint32_t value = 0;
  std::uint32_t word_index = 0;
};

// An option: one field of a dynamic data, with its default. A device file overrides a default with a record that
// agrees in type, bit index, second position and bit size.
struct NPCF_OB_DATA {
  NPCF_OB_DATA_TYPE type = NPCF_OB_DATA_NONE;
  std::uint32_t bit_index = 0;        // within the dynamic data
  std::uint32_t second_position = 0;  // for the host; the generator only hands it on
  std::uint32_t bit_size = 0;
  // 0, or the blocks whose length the option holds: the first in bits 0 to 7, counted from 1, and in bits 16 to 31
  // how many more follow it.
  std::uint32_t link = 0;
  std::vector<std::uint8_t> data;  // the default, least significant bit first
  std::uint32_t data_bits = 0;     // never more than `data` holds

  const std::uint8_t* get_data(std::uint32_t& bits) const {
    bits = data_bits;
    return data.data();
  }
};

// A named value of a static block, and its place in the block's image.
struct NPCF_DYN_DATA {
  NPCF_DYN_DATA_TYPE type = NPCF_DYN_DATA_NONE;
  std::uint32_t word_index = 0;  // the configuration word where the value starts
  std::uint32_t bit_offset = 0;  // within that word
  std::uint32_t bit_size = 0;
  std::uint32_t mask = 0;  // the bits of each word that the value may use
  bool scattered = false;  // the value runs down the words, not along them
  std::vector<NPCF_OB_DATA> options;
};

// The format of a data block's frames. What the lengths count is up to the frame type.
struct NPCF_FRAME_DESCRIPTION {
  NPCF_FRAME_TYPE frame_type = NPCF_FRAME_NONE;
  std::uint32_t header_words = 0;
  std::uint32_t frame_words = 0;
  std::uint32_t edcrc_words = 0;
  std::uint32_t extra_words = 0;  // a further length, for IOCSR and padding frames
  std::uint32_t reserved = 0;     // no frame type reads it
  std::uint32_t variant = 0;      // 31 bits: the Fenra type, the CSR mode, or a count
  bool crc_covers_header = false;
  bool fill_ones = false;  // words without data are all ones
};

// An instruction to the configuration engine, and the shape of the frame that carries it.
struct NPCF_INSTRUCTION {
  NPCF_INSTRUCTION_TYPE type = NPCF_INSTRUCTION_NONE;
  std::uint32_t word = 0;
  bool with_length = false;
  std::int32_t core_words = 0;
  bool core_zero = false;
  std::uint32_t pad_words = 0;
  bool pad_zero = false;
};

// A static block, a data block (it has a frame description) or a sector array (neither).
struct NPCF_BLOCK_DESCRIPTOR {
  NPCF_BLOCK_TYPE type = NPCF_BLOCK_NONE;
  bool is_static = false;

  std::uint32_t config_words = 0;
  bool has_crc = false;
  bool fill_ones = false;
  std::vector<NPCF_CONST_DATA> const_data;
  std::vector<NPCF_DYN_DATA> dyn_data;

  std::optional<NPCF_FRAME_DESCRIPTION> frame;
  std::vector<NPCF_INSTRUCTION> instructions;
};

struct NPCF_FAMILY_INFO {
  NPCF_FAMILY_TYPE family_type = NPCF_FAMILY_UNKNOWN;
  std::uint32_t config_data_width = 0;  // bits in a configuration word
  std::vector<NPCF_BLOCK_DESCRIPTOR> blocks;
};

CORVANE_PLATFORM_END
