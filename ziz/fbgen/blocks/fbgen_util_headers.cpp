// The operations of FBGEN_UTIL that need frames or static blocks.
#include <array>
#include <initializer_list>

#include "blocks/fbgen_frame.h"
#include "blocks/fbgen_sblock.h"
#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_util");

namespace {

// A zero under UNLESS_ZERO never reaches write_field, so it cannot fail there, and the header bits
// keep what they held.
enum class WRITE { ALWAYS, UNLESS_ZERO };

// The two names serve only the text of the assertion in write_header and have no effect on what is
// written.
struct HEADER_FIELD {
  NPCF_OB_DATA_TYPE type;
  std::uint32_t value;
  // What the report of a failed write calls the value and its width.
  const char* value_name;
  const char* width_name;
  WRITE write = WRITE::ALWAYS;
};

// Each Write function below passes its options through here. They are written one by one in list
// order, all into the dynamic data `header`.
void write_header(FBGEN_IBLOCK* block, NPCF_DYN_DATA_TYPE header, std::uint8_t* dest,
                  std::initializer_list<HEADER_FIELD> fields) {
  // Only static blocks have fields.
  auto* layout = dynamic_cast<FBGEN_SBLOCK*>(block);
  // A null block ends here too, since the cast of null gives null. The caller gets no sign of it
  // and `dest` stays untouched.
  if (layout == nullptr) {
    return;
  }
  for (const HEADER_FIELD& field : fields) {
    if (field.write == WRITE::UNLESS_ZERO && field.value == 0) {
      continue;
    }
    // A null `dest` sends the value into the block's own image. Only the low bits that fit the
    // option are kept, so the caller must see to the range: 1025 in an option of 10 bits would be
    // stored as 1.
    const FBGEN_OPTION_STATUS status = layout->write_field(field.type, header, field.value, dest);
    FBGEN_ASSERT(
        status == FBGEN_NO_ERROR, R"(block->write_option_bits("%s", "%s", (BYTE*)&%s, %s, dest) == FBGEN_NO_ERROR)",
        NPCF_OB_DATA_TYPE_NAMES[field.type], NPCF_DYN_DATA_TYPE_NAMES[header], field.value_name, field.width_name);
  }
}

}  // namespace

// Only `rsvd` may be missing from the layout, and only while it is 0. The other four are written
// even when they are 0.
void FBGEN_UTIL::WriteCntBlock(FBGEN_IBLOCK* block, std::uint32_t op, std::uint32_t len, std::uint32_t areg,
                               std::uint32_t offset, std::uint32_t rsvd, std::uint8_t* dest) {
  write_header(block, NPCF_DYN_DATA_CNT_HEADER, dest,
               {{NPCF_OB_DATA_CNT_HDR_WRITE_OP, op, "op", "op_size"},
                {NPCF_OB_DATA_CNT_HDR_LEN, len, "len", "len_size"},
                {NPCF_OB_DATA_CNT_HDR_AREG, areg, "areg", "areg_size"},
                {NPCF_OB_DATA_CNT_HDR_OFFSET, offset, "offset", "offset_size"},
                {NPCF_OB_DATA_CNT_HDR_RSVD, rsvd, "rsvd", "rsvd_size", WRITE::UNLESS_ZERO}});
}

void FBGEN_UTIL::WriteCnocBlock(FBGEN_IBLOCK* block, std::uint32_t src, std::uint32_t len, std::uint32_t type,
                                std::uint32_t x, std::uint32_t y, std::uint8_t* dest) {
  write_header(block, NPCF_DYN_DATA_CNOC_HEADER, dest,
               {{NPCF_OB_DATA_CNOC_HDR_SRC, src, "src", "src_size"},
                {NPCF_OB_DATA_CNOC_HDR_LEN, len, "len", "len_size"},
                {NPCF_OB_DATA_CNOC_HDR_MSG_TYPE, type, "type", "type_size"},
                {NPCF_OB_DATA_CNOC_HDR_X, x, "x", "x_size"},
                {NPCF_OB_DATA_CNOC_HDR_Y, y, "y", "y_size"}});
}

// The parameters are not in the order of the list: `len` comes after `s4` and `thr` but is written
// before them. As all are plain 32-bit numbers, the compiler does not notice swapped arguments.
void FBGEN_UTIL::WriteCompHdrBlock(FBGEN_IBLOCK* block, std::uint32_t ch, std::uint32_t f_type, std::uint32_t s4,
                                   std::uint32_t thr, std::uint32_t len, std::uint32_t ch_ext, std::uint32_t bank,
                                   std::uint8_t* dest) {
  write_header(block, NPCF_DYN_DATA_COMP_FRAME_HDR, dest,
               {{NPCF_OB_DATA_COMP_HDR_CH, ch, "ch", "ch_size"},
                {NPCF_OB_DATA_COMP_HDR_FRTYPE, f_type, "f_type", "fr_type_size"},
                {NPCF_OB_DATA_COMP_HDR_ULEN, len, "len", "fr_len_size"},
                {NPCF_OB_DATA_COMP_HDR_S4, s4, "s4", "s4_size"},
                {NPCF_OB_DATA_COMP_HDR_THR, thr, "thr", "thr_size"},
                {NPCF_OB_DATA_COMP_HDR_CHEXT, ch_ext, "ch_ext", "ch_ext_size", WRITE::UNLESS_ZERO},
                {NPCF_OB_DATA_COMP_HDR_BANK, bank, "bank", "bank_size", WRITE::UNLESS_ZERO}});
}

// Fills two further options of the same header as WriteCompHdrBlock. Neither function writes the
// other's options, so a header with all of them takes both calls with the same `dest`.
void FBGEN_UTIL::WriteCompHdrDbgBlock(FBGEN_IBLOCK* block, std::uint32_t g_len, std::uint32_t f_num,
                                      std::uint8_t* dest) {
  write_header(block, NPCF_DYN_DATA_COMP_FRAME_HDR, dest,
               {{NPCF_OB_DATA_COMP_HDR_OLEN, g_len, "g_len", "fr_glen_size"},
                {NPCF_OB_DATA_COMP_HDR_FRNUM, f_num, "f_num", "fr_num_size"}});
}

// Unlike in WriteCntBlock, the reserved option is written even when it is 0, which clears its
// bits.
void FBGEN_UTIL::WriteEramHdrBlock(FBGEN_IBLOCK* block, std::uint32_t addr, std::uint32_t cmd, std::uint32_t size,
                                   std::uint32_t rsrvd, std::uint8_t* dest) {
  write_header(block, NPCF_DYN_DATA_ERAM_HEADER, dest,
               {{NPCF_OB_DATA_ERAM_HDR_ADDR, addr, "addr", "addr_size"},
                {NPCF_OB_DATA_ERAM_HDR_CMD, cmd, "cmd", "cmd_size"},
                {NPCF_OB_DATA_ERAM_HDR_SIZE, size, "size", "sz_size"},
                {NPCF_OB_DATA_ERAM_HDR_RESERVED, rsrvd, "rsrvd", "rsrvd_size"}});
}

// Builds header, core, trailer and pad in that order. With words of 4 bytes, a length, 3 core
// words and 2 pad words, the header has 8 bytes, its length word says 5, and the CRC runs over the
// 64 bits of the header and the 96 of the core. The length leaves out the trailer.
FBGEN_FRAME FBGEN_UTIL::create_custom_instruction(std::uint32_t instruction, std::uint32_t word_bytes, bool with_length,
                                                  std::uint32_t core_words, bool core_zero, std::uint32_t pad_words,
                                                  bool pad_zero, std::uint16_t filler) {
  const std::size_t word = word_bytes;
  FBGEN_FRAME frame;
  const auto header = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, with_length ? 2 * word : word});
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, instruction, 0);
  if (with_length) {
    frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, core_words + pad_words, word_bytes);
  }
  // The CRC reads the header's bytes, so it has to come after both words are written.
  std::uint16_t crc = calculate_crc16(header.data(), 0, 8 * header.size(), FBGEN_CRC16_START);
  if (core_words > 0) {
    const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, core_words * word, core_zero});
    FBGEN_ASSERT(!core.empty(), "core_address != NULL");
    // Starting from the header's CRC makes this one CRC over both segments, as if they were
    // contiguous.
    crc = calculate_crc16(core.data(), 0, 8 * core.size(), crc);
  }
  // The trailer takes the finished CRC, and goes in before the pad, which the CRC does not cover.
  frame.add_trailer(word_bytes, filler, crc);
  if (pad_words > 0) {
    const auto pad = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_PAD, pad_words * word, pad_zero});
    FBGEN_ASSERT(!pad.empty(), "padd_address != NULL");
  }
  return frame;
}

// An option may be split over several entries, the lowest bits first. Two entries of 4 bits
// holding 0x5 and then 0x3 give 0x35.
std::uint32_t FBGEN_UTIL::get_ob_value_from_ob_list(std::span<const NPCF_OB_DATA> list, NPCF_OB_DATA_TYPE type,
                                                    bool* found) {
  std::uint32_t value = 0;
  std::uint32_t filled = 0;
  for (const NPCF_OB_DATA& option : list) {
    if (option.type != type) {
      continue;
    }
    std::uint32_t length = 0;
    const std::uint8_t* data = option.get_data(length);
    // `filled` never exceeds 32, so the subtraction cannot wrap. As a length is at least 1, the
    // shift below is at most 31.
    FBGEN_ASSERT(data != nullptr && length > 0 && length <= 32 - filled,
                 "ob_data != NULL && length > 0 && length <= 32 && dest_index <= 32 && (dest_index + length) <= 32");
    value |= static_cast<std::uint32_t>(fbgen_read_bits(data, 0, length) << filled);
    filled += length;
  }
  // With a null `found` the option must be in the list. Otherwise `found` is what tells a missing
  // option from one whose value is 0.
  FBGEN_ASSERT(filled > 0 || found != nullptr, "found_ob || found != NULL");
  if (found != nullptr) {
    *found = filled > 0;
  }
  return value;
}
