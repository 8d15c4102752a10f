#include "frames/flat/fbgen_dyn_pad_frame_mgr.h"

#include "blocks/fbgen_sblock.h"
#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_dyn_pad_frame_mgr");

bool FBGEN_DYN_OB_PAD_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  block.clear_frames();
  verify_user_data(block);
  FBGEN_FRAME frame;
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, m_pad_bytes, false});
  std::vector<FBGEN_FRAME> frames;
  frames.push_back(std::move(frame));
  block.append_frames(std::move(frames));
  return true;
}

bool FBGEN_DYN_OB_PAD_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&, std::uint32_t,
                                                       std::uint32_t) {
  msg_fail("Should not be called");
}

void FBGEN_DYN_OB_PAD_FRAME_MGR::set_random_filler(std::uint16_t) { msg_fail("Should not be called"); }

void FBGEN_DYN_OB_PAD_FRAME_MGR::set_user_frame_count(std::uint32_t) { msg_fail("Should not be called"); }

void FBGEN_DYN_OB_PAD_FRAME_MGR::verify_user_data(const FBGEN_DBLOCK& block) {
  if (block.frame_info().extra_words != 0) {
    m_pad_bytes = cram_frame_padding(block);
  } else {
    m_pad_bytes = size_padding(block);
  }
}

// A CRAM frame, less its last word and the option bits that stand before this block.
std::uint32_t FBGEN_DYN_OB_PAD_FRAME_MGR::cram_frame_padding(const FBGEN_DBLOCK& block) const {
  const std::uint32_t word_bytes = block.get_config_data_width() / 8;
  FBGEN_ASSERT(generator().find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM) != nullptr, "cram_block != NULL");
  const auto* options = generator().find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_OPTION_BITS);
  FBGEN_ASSERT(options != nullptr, "ob_block != NULL");
  const std::int64_t pad =
      std::int64_t{fbgen_cram_frame_words(generator())} * word_bytes - word_bytes - options->get_block_size();
  FBGEN_ASSERT(pad >= 0, "pad_bytes >= 0");
  return static_cast<std::uint32_t>(pad);
}

// The CRAM and ERAM blocks that the size instructions name, with a word of 0, rounded up past a multiple of the header
// length: a sum that is already one gets a whole header length more.
std::uint32_t FBGEN_DYN_OB_PAD_FRAME_MGR::size_padding(const FBGEN_DBLOCK& block) const {
  std::uint64_t sum = 0;
  const auto add_size = [&](NPCF_INSTRUCTION_TYPE type, NPCF_BLOCK_TYPE counted) {
    const NPCF_INSTRUCTION* instruction = block.get_instruction(type);
    const FBGEN_BLOCK* measured = generator().find_block(counted);
    if (instruction != nullptr && measured != nullptr && instruction->word == 0) {
      sum += measured->get_block_size();
    }
  };
  add_size(NPCF_INSTRUCTION_CRAM_SIZE, NPCF_BLOCK_CRAM);
  add_size(NPCF_INSTRUCTION_ERAM_SIZE, NPCF_BLOCK_ERAM);
  const std::uint32_t alignment = block.frame_info().header_words;
  const std::uint32_t pad = alignment == 0 ? 0 : alignment - static_cast<std::uint32_t>(sum % alignment);
  return pad + block.frame_info().variant;
}
