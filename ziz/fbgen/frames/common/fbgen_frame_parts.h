// The parts of the frames of the flat families: a header of configuration words, a core, and a trailer whose CRC-16
// covers what comes before it; and the instruction frames that the family file describes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_frame.h"
#include "blocks/fbgen_gen.h"

// Appends a header of `words` configuration words with `values` in words 0, 1, 2 and so on. At a width of 8 a value
// spills into the next words, and is cut at the segment's end; the later store wins.
void fbgen_add_word_header(FBGEN_FRAME& frame, std::uint32_t words, std::uint32_t word_bytes,
                           std::initializer_list<std::uint32_t> values);

// The CRC-16 from its start value over the first `header_bytes` of the header, then over the whole core.
std::uint16_t fbgen_header_core_crc(const FBGEN_FRAME& frame, std::size_t header_bytes);

// Appends the trailer of one configuration word: the filler, then the CRC-16 over `header_bytes` of the header, the
// core and the filler. A one-byte trailer holds the low byte of the filler alone.
void fbgen_close_frame(FBGEN_FRAME& frame, std::uint32_t word_bytes, std::uint16_t filler, std::size_t header_bytes);

// The instruction frame of the block's record of that type. A record that asks for a core of a negative size gets one
// of `core_words`, which must then be given. A missing record, and one of another type, are internal errors.
FBGEN_FRAME fbgen_instruction_frame(const FBGEN_DBLOCK& block, NPCF_INSTRUCTION_TYPE type, std::uint32_t word_bytes,
                                    std::uint16_t filler, std::optional<std::uint32_t> core_words = std::nullopt);

// The configuration words of a frame of the generator's CRAM block, all parts counted; the IOCSR and padding frames
// take their size from it. The block must exist.
std::uint32_t fbgen_cram_frame_words(const FBGEN_GEN& gen);

// The user data of one kind for a run that needs `expected_bits`: none when the host gave none (no buffer), else the
// data, whose size must match. A buffer of another size, even of 0, is an input error: `mismatch_text` formatted with
// the two sizes.
const std::uint8_t* fbgen_sized_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                          std::uint64_t expected_bits, const char* mismatch_text);

// The reflected CRC-32 of polynomial 0xEDB88320, continued from `crc` over `bits` bits from the start of `data`, or
// over zeros when `data` is null, and not inverted at the end. The CRAM image CRCs are taken this way.
std::uint32_t fbgen_image_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t bits);
