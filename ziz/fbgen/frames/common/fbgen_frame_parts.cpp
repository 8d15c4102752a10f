#include "frames/common/fbgen_frame_parts.h"

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_frame_mgr");

void fbgen_add_word_header(FBGEN_FRAME& frame, std::uint32_t words, std::uint32_t word_bytes,
                           std::initializer_list<std::uint32_t> values) {
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, std::size_t{words} * word_bytes});
  std::uint32_t offset = 0;
  for (const std::uint32_t value : values) {
    frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, value, offset);
    offset += word_bytes;
  }
}

std::uint16_t fbgen_header_core_crc(const FBGEN_FRAME& frame, std::size_t header_bytes) {
  const auto header = frame.segment_bytes(FBGEN_FRAME_SEGMENT_HEADER);
  const auto core = frame.segment_bytes(FBGEN_FRAME_SEGMENT_CORE);
  FBGEN_ASSERT(header_bytes <= header.size(), "header_bytes <= header_size");
  const std::uint16_t crc = FBGEN_UTIL::calculate_crc16(header.data(), 0, 8 * header_bytes, FBGEN_CRC16_START);
  return FBGEN_UTIL::calculate_crc16(core.data(), 0, 8 * core.size(), crc);
}

void fbgen_close_frame(FBGEN_FRAME& frame, std::uint32_t word_bytes, std::uint16_t filler, std::size_t header_bytes) {
  FBGEN_ASSERT(word_bytes > 0, "crc_segm_size > 0");
  frame.add_trailer(word_bytes, filler, fbgen_header_core_crc(frame, header_bytes));
}

FBGEN_FRAME fbgen_instruction_frame(const FBGEN_DBLOCK& block, NPCF_INSTRUCTION_TYPE type, std::uint32_t word_bytes,
                                    std::uint16_t filler, std::optional<std::uint32_t> core_words) {
  const NPCF_INSTRUCTION* instruction = block.get_instruction(type);
  FBGEN_ASSERT(instruction != nullptr, "instruction != NULL");
  FBGEN_ASSERT(instruction->type == type, "NPCF_INSTRUCTION_TYPE(type) == NPCF_INSTRUCTION_%s",
               NPCF_INSTRUCTION_TYPE_NAMES[type]);
  const bool replaced = instruction->core_words < 0;
  FBGEN_ASSERT(!replaced || core_words.has_value(), "instruction->core_words >= 0");
  const std::uint32_t core = replaced ? *core_words : static_cast<std::uint32_t>(instruction->core_words);
  return FBGEN_UTIL::create_custom_instruction(instruction->word, word_bytes, instruction->with_length, core,
                                               instruction->core_zero, instruction->pad_words, instruction->pad_zero,
                                               filler);
}

std::uint32_t fbgen_cram_frame_words(const FBGEN_GEN& gen) {
  const auto* cram = gen.find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  FBGEN_ASSERT(cram != nullptr, "cram_block != NULL");
  const FBGEN_BLOCK_FRAME_INFO& info = cram->frame_info();
  return cram->config().get_param_value(NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE) +
         cram->config().get_param_value(NPCF_PARAMETER_CRAM_RBF_PADDING) + info.header_words + info.edcrc_words +
         info.extra_words;
}

const std::uint8_t* fbgen_sized_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                          std::uint64_t expected_bits, const char* mismatch_text) {
  const FBGEN_USER_DATA& given = block.user_data(kind);
  if (given.data == nullptr && given.bits == 0) {
    return nullptr;
  }
  msg_require(given.data != nullptr && given.bits == expected_bits, mismatch_text, given.bits, expected_bits);
  return given.data;
}

std::uint32_t fbgen_image_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t bits) {
  constexpr std::uint32_t IMAGE_CRC_POLY = 0xEDB88320;
  return FBGEN_UTIL::lsb_calculate_crc32(data, 0, bits, crc, IMAGE_CRC_POLY);
}
