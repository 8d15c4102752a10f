// The host's data, as the managers read it and as they expect to read it back.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>

#include "blocks/fbgen_dblock.h"

// The block's data of one kind, which is then known to have `expected_bits`; or no buffers, when it has none or was
// given a size of 0. Any other size is an input error: `mismatch_text`, formatted with that size and the expected one.
//
// The host may replace its data at any time, so a manager asks before every use.
FBGEN_USER_DATA fbgen_checked_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                        std::uint64_t expected_bits, const char* mismatch_text);

// The block's data of one kind as whole 32-bit words, or none when it has none. A size that is not whole words is an
// input error with that text.
std::span<const std::uint8_t> fbgen_word_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                                   const char* misaligned_text);

// Has `write` fill a file of expected data. Throws MSG_USER_ERROR when it cannot be written, and leaves the old one.
void fbgen_write_expected_data(const std::string& path, const std::function<void(std::ostream&)>& write);

// Writes chains that lie one after another in the data, chain i from byte offsets[i] to offsets[i + 1], a line of bit
// text each, as the host gave them. A chain that ends beyond the data's `bytes` is written as zeros. Throws
// MSG_USER_ERROR when the file cannot be written.
void fbgen_dump_chains(const std::string& path, const std::uint8_t* data, std::uint64_t bytes,
                       std::span<const std::uint64_t> offsets);

// Writes an image as a device reads it back: a line of bit text for each row, padded with zeros to whole bytes and last
// bit first. `rearrange`, if given, changes each row before it is turned round.
void fbgen_dump_image_rows(std::ostream& out, const std::uint8_t* image, std::uint32_t rows, std::uint32_t cols,
                           const std::function<void(std::span<std::uint8_t>)>& rearrange = {});
