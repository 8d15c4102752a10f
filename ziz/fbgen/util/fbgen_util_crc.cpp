// Every CRC here is computed in the reflected form, eight bytes a step. The MSB form is its mirror image.
#include <algorithm>
#include <array>

#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_util");

namespace {

constexpr std::uint32_t CRC16_POLY = 0xA001;
constexpr std::uint32_t IMAGE_CRC_POLY = 0xEDB88320;
constexpr std::uint32_t LEGACY_EDCRC_POLY_MSB = 0xF4ACFB13;

constexpr std::uint32_t mirror(std::uint32_t value) {
  return static_cast<std::uint32_t>(fbgen_reverse_bits(value, 32));
}

// The register shifts right, so its lowest bit is the next to leave. The polynomial is added when
// that bit and the data bit differ, which is why a zero data bit can still change the register.
constexpr std::uint32_t feed_bit(std::uint32_t crc, bool bit, std::uint32_t poly) {
  return (crc >> 1) ^ ((crc & 1) != bit ? poly : 0);
}

class CRC_TABLE {
 public:
  constexpr explicit CRC_TABLE(std::uint32_t poly) : m_poly(poly) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte;
      // The register is not reset between slices: each slice takes eight more zero bits from where
      // the one before it stopped. With CRC16_POLY, byte 1 gives 0xC0C1 in slice 0, and slice 1
      // goes on from that value.
      for (auto& slice : m_slices) {
        for (int bit = 0; bit < 8; ++bit) {
          crc = feed_bit(crc, false, poly);
        }
        slice[byte] = crc;
      }
    }
  }

  std::uint32_t poly() const { return m_poly; }

  // Gives the same result as feeding the bytes singly. The word loop takes eight bytes at a time,
  // and the last loop takes the zero to seven bytes left over.
  std::uint32_t feed_bytes(std::uint32_t crc, const std::uint8_t* data, std::size_t size) const {
    for (; size >= 8; size -= 8, data += 8) {
      crc = feed_word(crc, cvtl_load<std::uint64_t>(data));
    }
    for (; size > 0; --size, ++data) {
      crc = (crc >> 8) ^ m_slices[0][(crc ^ *data) & 0xFF];
    }
    return crc;
  }

  // The register overlaps the first four bytes of the word, so it is added to the low half alone.
  // Four more bytes follow that half, hence slices 4 to 7. The high half ends the word and uses
  // slices 0 to 3.
  std::uint32_t feed_word(std::uint32_t crc, std::uint64_t word) const {
    // The high half does not wait for the step before.
    return feed_half(static_cast<std::uint32_t>(word >> 32), 0) ^ feed_half(static_cast<std::uint32_t>(word) ^ crc, 4);
  }

 private:
  std::uint32_t feed_half(std::uint32_t half, std::size_t bytes_after) const {
    // The lowest byte of a half is fed first and has three bytes of the half after it, so it takes
    // the highest of the four slices. For the low half that is slice 7, and for the high half
    // slice 3.
    const auto* slices = &m_slices[bytes_after];
    return (slices[3][half & 0xFF] ^ slices[2][half >> 8 & 0xFF]) ^
           (slices[1][half >> 16 & 0xFF] ^ slices[0][half >> 24]);
  }

  std::uint32_t m_poly;
  // Slice n holds the CRC of a byte that n zero bytes follow.
  std::uint32_t m_slices[8][256] = {};
};

constexpr CRC_TABLE CRC16_TABLE(CRC16_POLY);
constexpr CRC_TABLE FBGEN_CRC32_8801000_LOOKUP_TABLE(FBGEN_EDCRC_POLY_LSB);
constexpr CRC_TABLE IMAGE_CRC_TABLE(IMAGE_CRC_POLY);
constexpr CRC_TABLE LEGACY_EDCRC_TABLE(mirror(LEGACY_EDCRC_POLY_MSB));
// msb_calculate_crc32 looks its table up by the mirrored polynomial, so FBGEN_EDCRC_POLY_MSB finds
// the table built from the LSB constant.
static_assert(mirror(FBGEN_EDCRC_POLY_MSB) == FBGEN_EDCRC_POLY_LSB, "One table serves both forms");

// The polynomial is in reflected form. Null is not an error: reflected_crc then works bit by bit,
// with the same result but more slowly.
const CRC_TABLE* find_table(std::uint32_t poly) {
  for (const CRC_TABLE* table :
       {&FBGEN_CRC32_8801000_LOOKUP_TABLE, &CRC16_TABLE, &IMAGE_CRC_TABLE, &LEGACY_EDCRC_TABLE}) {
    if (table->poly() == poly) {
      return table;
    }
  }
  return nullptr;
}

// Null data stands for zeros.
std::uint32_t reflected_crc(const std::uint8_t* data, std::size_t bit, std::size_t nbits, std::uint32_t crc,
                            std::uint32_t poly) {
  const std::size_t end = bit + nbits;
  const auto feed_bits_up_to = [&](std::size_t stop) {
    for (; bit < stop; ++bit) {
      crc = feed_bit(crc, data != nullptr && cvtl_get_bit(data, bit), poly);
    }
  };
  if (const CRC_TABLE* table = find_table(poly)) {
    if (data == nullptr) {
      for (; end - bit >= FBGEN_WORD_BITS; bit += FBGEN_WORD_BITS) {
        crc = table->feed_word(crc, 0);
      }
    } else {
      // The table needs whole bytes, so single bits are fed up to a byte boundary. The minimum
      // matters for a range that ends inside its first byte. For bit 3 and 20 bits, this feeds
      // bits 3 to 7, the table takes bits 8 to 15, and the last call feeds bits 16 to 22.
      feed_bits_up_to(std::min(end, cvtl_round_up(bit, 8)));
      const std::size_t bytes = (end - bit) / 8;
      crc = table->feed_bytes(crc, data + bit / 8, bytes);
      bit += 8 * bytes;
    }
  }
  // Feeds what the table left over, or the whole range if the polynomial has no table. An empty
  // range returns the initial value unchanged.
  feed_bits_up_to(end);
  return crc;
}

// Polynomials over GF(2), with the coefficient of x^j in bit j, modulo x^32 + `modulus`.
std::uint32_t multiply(std::uint32_t a, std::uint32_t b, std::uint32_t modulus) {
  std::uint32_t product = 0;
  // Horner's scheme, from the highest coefficient of `b` down. Each step multiplies the product by
  // x, replaces an x^32 that falls out with `modulus`, and adds `a` where `b` has a coefficient.
  for (int j = 31; j >= 0; --j) {
    product = (product << 1) ^ (product >> 31 != 0 ? modulus : 0) ^ ((b >> j & 1) != 0 ? a : 0);
  }
  return product;
}

std::uint32_t power_of_x(std::uint64_t exponent, std::uint32_t modulus) {
  std::uint32_t power = 1;
  // Square and multiply: `square` runs through x, x^2, x^4, x^8, and those whose bit is set in the
  // exponent are multiplied together. Exponent 5 gives x times x^4.
  for (std::uint32_t square = 0b10; exponent != 0; exponent >>= 1, square = multiply(square, square, modulus)) {
    if ((exponent & 1) != 0) {
      power = multiply(power, square, modulus);
    }
  }
  return power;
}

}  // namespace

std::uint16_t FBGEN_UTIL::calculate_crc16(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                          std::uint16_t init) {
  // The cast loses nothing: the initial value and the polynomial both fit in 16 bits, and the
  // register only shifts right.
  return static_cast<std::uint16_t>(reflected_crc(data, bit, nbits, init, CRC16_POLY));
}

std::uint32_t FBGEN_UTIL::trailer_word(std::uint16_t filler, std::uint16_t crc) {
  std::array<std::uint8_t, sizeof filler> bytes;
  write_word_safely(filler, bytes.data());
  // The low half is the filler, and the high half is `crc` carried on over the filler's bytes. The
  // CRC is widened before the shift, since a 16-bit value would be promoted to a signed int and
  // could reach its sign bit.
  return filler | std::uint32_t{calculate_crc16(bytes.data(), 0, 8 * bytes.size(), crc)} << 16;
}

std::uint32_t FBGEN_UTIL::lsb_calculate_crc32(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                              std::uint32_t init, std::uint32_t poly) {
  // The OR is a multiple of 8 only if both numbers are. Empty ranges stay off this path because
  // the function it calls asserts at least one byte.
  if (poly == FBGEN_EDCRC_POLY_LSB && nbits > 0 && (bit | nbits) % 8 == 0) {
    return lsb_calculate_crc32_using_88010000_lookup_table(data, bit / 8, nbits / 8, init);
  }
  return reflected_crc(data, bit, nbits, init, poly);
}

std::uint32_t FBGEN_UTIL::lsb_calculate_crc32_using_88010000_lookup_table(const std::uint8_t* data, std::size_t byte,
                                                                          std::size_t nbytes, std::uint32_t init) {
  FBGEN_ASSERT(data != nullptr && nbytes > 0, "base_address != NULL && num_bytes > 0");
  return FBGEN_CRC32_8801000_LOOKUP_TABLE.feed_bytes(init, data + byte, nbytes);
}

std::uint32_t FBGEN_UTIL::msb_calculate_crc32(const std::uint8_t* data, std::size_t bit, std::size_t nbits,
                                              std::uint32_t init, std::uint32_t poly) {
  // Only the register and the polynomial are mirrored. The data bits are fed in the same order as
  // for the LSB form.
  return mirror(reflected_crc(data, bit, nbits, mirror(init), mirror(poly)));
}

std::uint32_t FBGEN_UTIL::calculate_error_correction_pattern(std::uint32_t total_bits, std::uint32_t bit0,
                                                             std::uint32_t bit1, const bool* poly) {
  FBGEN_ASSERT(bit0 < total_bits && bit1 < total_bits, "bit0 < total_bit && bit1 < total_bit");
  // The constant term is taken as 1, so `poly[0]` is not read; x^32 is implied.
  std::uint32_t modulus = 1;
  for (int j = 1; j < 32; ++j) {
    modulus |= std::uint32_t{poly[j]} << j;
  }
  // A set bit enters the register as x^32, and is multiplied by x for each bit that follows it.
  const auto syndrome = [&](std::uint32_t bit) { return power_of_x(std::uint64_t{total_bits} + 31 - bit, modulus); };
  // The CRC is linear, so the pattern of two wrong bits is the XOR of their single patterns. Equal
  // positions mean one wrong bit, which the XOR would cancel to zero.
  return bit0 == bit1 ? syndrome(bit0) : syndrome(bit0) ^ syndrome(bit1);
}
