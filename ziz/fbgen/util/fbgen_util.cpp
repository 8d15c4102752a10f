/*
 * Copies, reverses, inverts and ORs ranges of bits that may start and end anywhere in a byte, and
 * answers small questions about masks and bit positions. The copying operations hand fill_bits a
 * function that supplies the next bits of the result, and fill_bits stores them mostly as whole
 * 64-bit words. Only bit_copy, and byte_copy through it, deals with a destination that starts
 * inside its source, by cutting the work into pieces. Nothing here keeps state between calls.
 */
#include "util/fbgen_util.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_util");

namespace {

// Fills a range from its start. `source(done, count)` gives the `count` bits that follow the first `done`. After a
// ragged head, the stores are whole words on byte boundaries.
template <typename SOURCE>
void fill_bits(std::uint8_t* dst, std::size_t dst_bit, std::size_t nbits, SOURCE source) {
  // The head reaches to the next byte boundary, or to the end of a shorter range. For 140 bits
  // from bit 5 it has 3 bits; two words then go to bytes 1 and 9, and the last 9 bits start at
  // byte 17.
  std::size_t done = std::min(nbits, (8 - dst_bit % 8) % 8);
  if (done > 0) {
    fbgen_write_bits(dst, dst_bit, done, source(0, done));
  }
  std::uint8_t* at = dst + (dst_bit + done) / 8;
  for (; nbits - done >= FBGEN_WORD_BITS; done += FBGEN_WORD_BITS, at += sizeof(std::uint64_t)) {
    cvtl_store<std::uint64_t>(at, source(done, FBGEN_WORD_BITS));
  }
  if (done < nbits) {
    fbgen_write_bits(at, 0, nbits - done, source(done, nbits - done));
  }
}

// What to XOR the bits with.
std::uint64_t inversion(bool copy) { return copy ? 0 : ~std::uint64_t{0}; }

// The destination must not start inside the source.
void copy_forward(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                  std::size_t nbits, bool copy) {
  // All three are multiples of 8 only if their OR is. memmove is needed since the destination may
  // start before the source and still overlap it.
  if (copy && (src_bit | dst_bit | nbits) % 8 == 0) {
    std::memmove(dst + dst_bit / 8, src + src_bit / 8, nbits / 8);
    return;
  }
  // Inverting also sets the bits above `count`, which fbgen_write_bits masks off.
  fill_bits(dst, dst_bit, nbits, [=, invert = inversion(copy)](std::size_t done, std::size_t count) {
    return fbgen_read_bits(src, src_bit + done, count) ^ invert;
  });
}

// Makes bit positions in different buffers comparable as plain numbers.
std::uint64_t bit_address(const std::uint8_t* data, std::size_t bit) {
  return reinterpret_cast<std::uintptr_t>(data) * 8 + bit;
}

}  // namespace

void FBGEN_UTIL::bit_copy(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                          std::size_t nbits, bool copy) {
  FBGEN_ASSERT(src != nullptr, "source_base_address != nullptr");
  // A destination that starts inside the source is read back as it is written, so no piece may be longer than its lead.
  const std::uint64_t lead = bit_address(dst, dst_bit) - bit_address(src, src_bit);
  // If the destination starts 8 bits into a source of 20, the pieces have 8, 8 and 4 bits, and the
  // first 8 bits repeat; with `copy` false each piece inverts the one before. A destination in
  // front of the source wraps to a huge lead and is copied in one piece, as is one at the same
  // place.
  const std::size_t piece = lead > 0 && lead < nbits ? lead : nbits;
  for (std::size_t done = 0; done < nbits; done += piece) {
    copy_forward(src, src_bit + done, dst, dst_bit + done, std::min(piece, nbits - done), copy);
  }
}

void FBGEN_UTIL::byte_copy(const std::uint8_t* src, std::size_t src_byte, std::uint8_t* dst, std::size_t dst_byte,
                           std::size_t nbytes, bool copy) {
  // An empty copy returns before the check in bit_copy, so its source may be null.
  if (nbytes > 0) {
    bit_copy(src, 8 * src_byte, dst, 8 * dst_byte, 8 * nbytes, copy);
  }
}

void FBGEN_UTIL::reverse_bit_copy(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                                  std::size_t nbits, bool copy) {
  // The window moves back from the source's end, and its bits are turned round within it. For 100
  // bits to an aligned destination, bits 36 to 99 are read first and then 0 to 35.
  const std::size_t src_end = src_bit + nbits;
  fill_bits(dst, dst_bit, nbits, [=, invert = inversion(copy)](std::size_t done, std::size_t count) {
    return fbgen_reverse_bits(fbgen_read_bits(src, src_end - done - count, count), count) ^ invert;
  });
}

void FBGEN_UTIL::reverse_byte_copy(const std::uint8_t* src, std::size_t src_byte, std::uint8_t* dst,
                                   std::size_t dst_byte, std::size_t nbytes, bool copy) {
  const std::size_t src_end = 8 * (src_byte + nbytes);
  fill_bits(dst, 8 * dst_byte, 8 * nbytes, [=, invert = inversion(copy)](std::size_t done, std::size_t count) {
    const std::uint64_t bytes = fbgen_read_bits(src, src_end - done - count, count);
    // The swap leaves a short piece at the top of the word, so it is shifted down: 3 bytes by 40
    // bits. Counts here are whole bytes, because the destination starts on a byte.
    return (__builtin_bswap64(bytes) >> (FBGEN_WORD_BITS - count)) ^ invert;
  });
}

void FBGEN_UTIL::bit_set(const std::uint8_t* src, std::size_t src_bit, std::uint8_t* dst, std::size_t dst_bit,
                         std::size_t nbits) {
  fill_bits(dst, dst_bit, nbits, [=](std::size_t done, std::size_t count) {
    // The destination is read before fill_bits stores to the same bits.
    return fbgen_read_bits(src, src_bit + done, count) | fbgen_read_bits(dst, dst_bit + done, count);
  });
}

bool FBGEN_UTIL::all_bits_set(const std::uint8_t* data, std::size_t bit, std::size_t nbits) {
  for (std::size_t done = 0; done < nbits; done += FBGEN_WORD_BITS) {
    const std::size_t count = std::min(FBGEN_WORD_BITS, nbits - done);
    if (fbgen_read_bits(data, bit + done, count) != cvtl_low_mask(count)) {
      return false;
    }
  }
  // An empty range counts as all set.
  return true;
}

std::uint32_t FBGEN_UTIL::get_mask_idx(std::uint16_t* out, std::uint32_t mask) {
  std::uint32_t count = 0;
  // Each step clears the lowest set bit: 20 gives 2, then 4. `out` needs room for as many entries
  // as the mask has set bits.
  for (; mask != 0; mask &= mask - 1) {
    out[count++] = static_cast<std::uint16_t>(std::countr_zero(mask));
  }
  return count;
}

void FBGEN_UTIL::swap_bits(std::uint8_t* a, std::uint16_t bit_a, std::uint8_t* b, std::uint16_t bit_b) {
  // The first bit is saved before it is overwritten, so both may also lie in the same byte.
  const bool was_a = cvtl_get_bit(a, bit_a);
  cvtl_set_bit(a, bit_a, cvtl_get_bit(b, bit_b));
  cvtl_set_bit(b, bit_b, was_a);
}

std::uint64_t FBGEN_UTIL::get_bit_location_in_region(std::uint32_t row_bytes, std::uint64_t total_bytes,
                                                     std::uint32_t first_row, std::uint32_t bit_offset,
                                                     std::uint32_t region_bits, std::uint16_t mask_bits,
                                                     const std::uint16_t* mask_idx, bool column_major,
                                                     std::uint32_t bit_no) {
  FBGEN_ASSERT(bit_no < region_bits, "bit_no < reg_bit_cnt");
  // Widened first, so that the sum cannot overflow 32 bits.
  const std::uint64_t position = std::uint64_t{bit_offset} + bit_no;
  const auto locate = [&](std::uint64_t row, std::uint64_t column) {
    return (first_row + row) * row_bytes * 8 + mask_idx[column];
  };
  if (!column_major) {
    FBGEN_ASSERT(mask_bits > 0, "Region mask bits must be larger than 0");
    // With rows of 4 bytes, `first_row` 2 and listed bits 0, 1, 8 and 9, position 6 is row 1,
    // column 2: 3 * 32 + 8 = 104.
    return locate(position / mask_bits, position % mask_bits);
  }
  // Guards both divisions below: by the row size, and by the number of rows left, which is then at
  // least 1.
  FBGEN_ASSERT(row_bytes > 0 && first_row < total_bytes / row_bytes,
               "row_bytes > 0 && first_row < total_bytes / row_bytes");
  const std::uint64_t rows = total_bytes / row_bytes - first_row;
  FBGEN_ASSERT(position / rows < mask_bits, "position / rows < mask_bits");
  // With 40 bytes in the same example, 8 rows are left, and position 10 is row 2, column 1: 4 * 32
  // + 1 = 129.
  return locate(position % rows, position / rows);
}

std::uint32_t FBGEN_UTIL::hexvalue(char digit) {
  // isdigit and toupper are undefined for negative values, which a plain char can have.
  const auto code = static_cast<unsigned char>(digit);
  return static_cast<std::uint32_t>(std::isdigit(code) != 0 ? code - '0' : std::toupper(code) - 'A' + 10);
}
