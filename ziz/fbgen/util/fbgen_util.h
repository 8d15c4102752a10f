#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cvtl_bits.h"
#include "fbgen_iblock.h"

class FBGEN_FRAME;
class FBGEN_ITOP_BITSTREAM;
struct NPCF_OB_DATA;

enum FBGEN_MSG_TYPE : std::uint32_t { FBGEN_MSG_ERROR, FBGEN_MSG_WARNING, FBGEN_MSG_DEBUG };

// 1 (least talkative) to 5.
using FBGEN_MSG_LEVEL = int;

// The 32-bit word that write_dword_safely writes, and in which the packet headers and most frames count.
inline constexpr std::uint32_t FBGEN_DWORD_BYTES = 4;
inline constexpr std::uint32_t FBGEN_DWORD_BITS = 32;

inline constexpr std::uint16_t FBGEN_CRC16_START = 0xFFFF;
// The error-detection polynomial x^32 + x^15 + x^4 + 1, as the MSB and the LSB form of the CRC take it.
inline constexpr std::uint32_t FBGEN_EDCRC_POLY_MSB = 0x00008011;
inline constexpr std::uint32_t FBGEN_EDCRC_POLY_LSB = 0x88010000;

// What all of the library shares: bit copies, CRCs, packet headers and printers.
//
// Bit n of a buffer is bit n mod 8 of byte n / 8. The caller answers for every range; no byte outside it is touched.
class FBGEN_UTIL {
 public:
  FBGEN_UTIL() = delete;

  // Copies. With `copy` false they write the complement. Both ranges may lie in one buffer. For the first two they
  // may even overlap: the result is then that of copying bit by bit from the start.
  static void bit_copy(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                       std::size_t nbits, bool copy = true);
  static void byte_copy(const std::uint8_t* src, std::size_t src_byte, std::uint8_t* dst, std::size_t dst_byte,
                        std::size_t nbytes, bool copy = true);
  // The last bit, or byte, of the source comes first.
  static void reverse_bit_copy(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                               std::size_t nbits, bool copy = true);
  static void reverse_byte_copy(const std::uint8_t* src, std::size_t src_byte, std::uint8_t* dst, std::size_t dst_byte,
                                std::size_t nbytes, bool copy = true);
  // ORs the source into the destination.
  static void bit_set(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                      std::size_t nbits);

  static bool all_bits_set(const std::uint8_t* data, std::size_t bit, std::size_t nbits);
  static std::uint32_t count_ones(std::uint8_t value) { return static_cast<std::uint32_t>(std::popcount(value)); }
  // Lists the set bits of `mask`, lowest first, and answers how many they are: at most 32.
  static std::uint32_t get_mask_idx(std::uint16_t* out, std::uint32_t mask);
  // Exchanges a bit of the byte at `a` with one of the byte at `b`.
  static void swap_bits(std::uint8_t* a, std::uint16_t bit_a, std::uint8_t* b, std::uint16_t bit_b);
  // Where bit `bit_no` of a region lies in a buffer of rows. The region uses the listed bits of each row from
  // `first_row` on, skips `bit_offset` of them, and runs along the rows or, if `column_major`, down them.
  static std::uint64_t get_bit_location_in_region(std::uint32_t row_bytes, std::uint64_t total_bytes,
                                                  std::uint32_t first_row, std::uint32_t bit_offset,
                                                  std::uint32_t region_bits, std::uint16_t mask_bits,
                                                  const std::uint16_t* mask_idx, bool column_major,
                                                  std::uint32_t bit_no);
  // `digit` must be a hexadecimal one.
  static std::uint32_t hexvalue(char digit);

  // Little-endian, at any address.
  static void write_qword_safely(std::uint64_t value, std::uint8_t* at) { cvtl_store<std::uint64_t>(at, value); }
  // Answers the address behind the value.
  static std::uint8_t* write_dword_safely(std::uint32_t value, std::uint8_t* at) {
    cvtl_store<std::uint32_t>(at, value);
    return at + sizeof value;
  }
  static void write_word_safely(std::uint16_t value, std::uint8_t* at) { cvtl_store<std::uint16_t>(at, value); }
  static std::uint32_t get_dword_from_address(const std::uint8_t* at) { return cvtl_load<std::uint32_t>(at); }

  // CRCs of a range of bits. `init` is the start value, or the result so far; nothing is inverted at the end.
  //
  // Reflected, with the polynomial 0xA001.
  static std::uint16_t calculate_crc16(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                       std::uint16_t init);
  // What closes a frame or a static block: the filler, and above it the CRC-16 that goes on from `crc` over the filler.
  static std::uint32_t trailer_word(std::uint16_t filler, std::uint16_t crc);
  // Reflected. Null data stands for zeros, except that whole bytes with FBGEN_EDCRC_POLY_LSB must exist.
  static std::uint32_t lsb_calculate_crc32(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                           std::uint32_t init, std::uint32_t poly);
  static std::uint32_t lsb_calculate_crc32_using_88010000_lookup_table(const std::uint8_t* data, std::size_t byte,
                                                                       std::size_t nbytes, std::uint32_t init);
  // The register shifts left, but each byte is still fed from its least significant bit. Null data stands for zeros.
  static std::uint32_t msb_calculate_crc32(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                           std::uint32_t init, std::uint32_t poly);
  // The syndrome of an error in the bits `bit0` and `bit1`, which may be one bit, of a message of `total_bits`. `poly`
  // has the coefficients of x^0 to x^31; the first always counts as set.
  static std::uint32_t calculate_error_correction_pattern(std::uint32_t total_bits, std::uint32_t bit0,
                                                          std::uint32_t bit1, const bool* poly);

  // Packet headers, laid out by the family's static block of that name. They write their fields, each cut to its width,
  // into `dest`, a buffer of that block's size, and leave its other bits alone. Without a block they write nothing. A
  // field that the block lacks is an internal error. (These and the next two are implemented in blocks/.)
  //
  // CNT_HEADER. `rsvd` is written only when it is not 0.
  static void WriteCntBlock(FBGEN_IBLOCK* block, std::uint32_t op, std::uint32_t len, std::uint32_t areg,
                            std::uint32_t offset, std::uint32_t rsvd, std::uint8_t* dest);
  // CNOC_HEADER.
  static void WriteCnocBlock(FBGEN_IBLOCK* block, std::uint32_t src, std::uint32_t len, std::uint32_t type,
                             std::uint32_t x, std::uint32_t y, std::uint8_t* dest);
  // COMP_FRAME_HDR. `ch_ext` and `bank` are written only when they are not 0.
  static void WriteCompHdrBlock(FBGEN_IBLOCK* block, std::uint32_t ch, std::uint32_t f_type, std::uint32_t s4,
                                std::uint32_t thr, std::uint32_t len, std::uint32_t ch_ext, std::uint32_t bank,
                                std::uint8_t* dest);
  // The debug fields of COMP_FRAME_HDR.
  static void WriteCompHdrDbgBlock(FBGEN_IBLOCK* block, std::uint32_t g_len, std::uint32_t f_num, std::uint8_t* dest);
  // ERAM_HEADER.
  static void WriteEramHdrBlock(FBGEN_IBLOCK* block, std::uint32_t addr, std::uint32_t cmd, std::uint32_t size,
                                std::uint32_t rsrvd, std::uint8_t* dest);

  // An instruction to the configuration engine: its word and perhaps a length word, a core of zeros or ones, a trailer
  // with the filler and the CRC-16 of all before it, and padding. Every store is cut at its segment's end.
  static FBGEN_FRAME create_custom_instruction(std::uint32_t instruction, std::uint32_t word_bytes, bool with_length,
                                               std::uint32_t core_words, bool core_zero, std::uint32_t pad_words,
                                               bool pad_zero, std::uint16_t filler);
  // The defaults of all options of that type, joined from bit 0 up. A caller that passes no `found` demands one.
  static std::uint32_t get_ob_value_from_ob_list(std::span<const NPCF_OB_DATA> list, NPCF_OB_DATA_TYPE type,
                                                 bool* found);

  // Opens `out` for DAT text and answers true, even if the open failed. It opens nothing for another format.
  static bool open_ostream_by_type(std::ofstream& out, const std::string& path, FBGEN_OUTPUT_FORMAT format);
  // DAT text, which must not be empty, or one line of bit text. Only the former shows the label.
  static void dump_to_file(std::ostream& out, FBGEN_OUTPUT_FORMAT format, const std::uint8_t* data, std::size_t size,
                           std::string_view label);
  // The same for a piece of a block, which may be empty: DAT text then has no line for it.
  static void dump_piece(std::ostream& out, FBGEN_OUTPUT_FORMAT format, std::span<const std::uint8_t> bytes,
                         std::string_view label);
  // Each line is one little-endian number. A label becomes a comment on the first.
  static void print_to_dat(std::ostream& out, const std::uint8_t* data, std::size_t size, std::size_t bytes_per_line,
                           std::string_view label);
  static void print_bin_to_file(std::ostream& out, const std::uint8_t* data, std::size_t size);
  static void print_to_rbf(std::ostream& out, const std::uint8_t* data, std::size_t size);
  // The bitfields `first` to `last` as one run of DAT text. Answers 1, or 0 for a range that is not in the list or a
  // failed write, which leaves the file as it was.
  static std::uint32_t write_dat_top_bitstream(const FBGEN_ITOP_BITSTREAM* top, std::uint32_t first, std::uint32_t last,
                                               const std::string& path, bool append = false);
  // The same as raw bytes.
  static std::uint32_t write_rbf_top_bitstream(const FBGEN_ITOP_BITSTREAM* top, std::uint32_t first, std::uint32_t last,
                                               const std::string& path, bool append = false);
  // Eight upper-case digits.
  static std::string convert_dword_to_hex_string(std::uint32_t value);

  // Notes on standard error. They are diagnostics only: none is printed at debug level 0, and the work goes on.
  static void set_debug_level(std::uint32_t level);  // at most 5
  static FBGEN_MSG_LEVEL get_debug_level() { return m_debug_level; }
  [[gnu::format(printf, 2, 3)]] static void print_debug_msg(FBGEN_MSG_LEVEL level, const char* format, ...);
  [[gnu::format(printf, 1, 2)]] static void print_error_msg(const char* format, ...);
  [[gnu::format(printf, 1, 2)]] static void print_warning_msg(const char* format, ...);
  // Prints whatever the level.
  [[gnu::format(printf, 2, 0)]] static void print_msg(FBGEN_MSG_TYPE type, const char* format, va_list args);

 private:
  static inline FBGEN_MSG_LEVEL m_debug_level = 0;
};
