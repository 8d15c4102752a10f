// The bit copies, bit queries and CRCs, each against the plain bit-by-bit form of its rule.

#include <array>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "cvtl_bits.h"
#include "test_support.h"
#include "util/fbgen_util.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

// Bits are counted from the lowest bit of byte 0 upwards, so bit 13 is bit 5 of data[1]. The other
// helpers and the expected values below count the same way.
bool bit_of(const std::uint8_t* data, std::size_t bit) { return (data[bit / 8] >> (bit % 8) & 1) != 0; }

// Changes one bit and keeps the other seven of its byte. The shift binds tighter than | and &, and
// the cast brings the int result back to a byte.
void set_bit_of(std::uint8_t* data, std::size_t bit, bool value) {
  data[bit / 8] = static_cast<std::uint8_t>(value ? data[bit / 8] | 1 << bit % 8 : data[bit / 8] & ~(1 << bit % 8));
}

// The oracle of all copies: one bit at a time from the start, so that it also settles overlapping ranges.
template <typename SOURCE_BIT>
void slow_fill(std::uint8_t* dst, std::size_t dst_bit, std::size_t nbits, SOURCE_BIT source_bit) {
  // source_bit(k) is asked just before bit k is written. A callback that reads the buffer being
  // written therefore sees the bits already placed, which is what the overlap test relies on.
  for (std::size_t k = 0; k < nbits; ++k) {
    set_bit_of(dst, dst_bit + k, source_bit(k));
  }
}

// Positions and length are in bits. The CRC test uses only src_bit and nbits.
struct RANGE {
  std::size_t src_bit;
  std::size_t dst_bit;
  std::size_t nbits;
};

// Both ends at every kind of place: on a byte, inside one, on a word, and ranges shorter than a byte.
std::vector<RANGE> ranges() {
  // Crosses 6 sources, 4 destinations and 9 lengths into 216 ranges. Length 0 is among them, so
  // the functions must also leave the buffer alone when there is nothing to do.
  std::vector<RANGE> all;
  for (const std::size_t src : {0, 1, 7, 8, 13, 64}) {
    for (const std::size_t dst : {0, 3, 8, 61}) {
      for (const std::size_t bits : {0, 1, 5, 8, 63, 64, 65, 128, 300}) {
        all.push_back({src, dst, bits});
      }
    }
  }
  return all;
}

// 512 bits. The furthest range starts at bit 64 and takes 300 bits, so it ends before bit 364 and
// the last bytes stay outside all ranges. A longer range or a later start in ranges() must still
// fit here.
constexpr std::size_t BUFFER_BYTES = 64;

TEST(BitCopy, MatchesTheBitByBitFormsAtEveryAlignment) {
  const BYTES src = random_bytes(BUFFER_BYTES, 1);
  const BYTES before = random_bytes(BUFFER_BYTES, 2);
  for (const RANGE& range : ranges()) {
    // Plain variables, since clang 14 lets no lambda capture a structured binding.
    const std::size_t src_bit = range.src_bit;
    const std::size_t dst_bit = range.dst_bit;
    const std::size_t nbits = range.nbits;
    for (const bool copy : {true, false}) {
      // Both buffers start from the same bytes and are compared whole, so a bit changed outside
      // the range fails the test just as a wrong bit inside it does.
      BYTES fast = before;
      BYTES slow = before;
      FBGEN_UTIL::bit_copy(src.data(), src_bit, fast.data(), dst_bit, nbits, copy);
      // Comparing with copy covers both modes: with true the source bit is taken as it is, with
      // false its complement.
      slow_fill(slow.data(), dst_bit, nbits, [&](std::size_t k) { return bit_of(src.data(), src_bit + k) == copy; });
      EXPECT_EQ(fast, slow) << "copy " << src_bit << ' ' << dst_bit << ' ' << nbits << ' ' << copy;

      fast = before;
      slow = before;
      FBGEN_UTIL::reverse_bit_copy(src.data(), src_bit, fast.data(), dst_bit, nbits, copy);
      // Destination bit k takes the source bit counted back from the end of the range. With nbits
      // 0 the callback is not called, so the unsigned nbits - 1 - k cannot wrap.
      slow_fill(slow.data(), dst_bit, nbits,
                [&](std::size_t k) { return bit_of(src.data(), src_bit + nbits - 1 - k) == copy; });
      EXPECT_EQ(fast, slow) << "reverse " << src_bit << ' ' << dst_bit << ' ' << nbits << ' ' << copy;
    }
    BYTES fast = before;
    BYTES slow = before;
    FBGEN_UTIL::bit_set(src.data(), src_bit, fast.data(), dst_bit, nbits);
    // Setting is an OR: a destination bit that was one stays one even where the source bit is
    // zero.
    slow_fill(slow.data(), dst_bit, nbits,
              [&](std::size_t k) { return bit_of(src.data(), src_bit + k) || bit_of(before.data(), dst_bit + k); });
    EXPECT_EQ(fast, slow) << "set " << src_bit << ' ' << dst_bit << ' ' << nbits;
  }
}

TEST(BitCopy, WithinOneBufferIsThatOfCopyingFromTheStart) {
  const BYTES before = random_bytes(BUFFER_BYTES, 3);
  for (const RANGE& range : ranges()) {
    // Plain variables, since clang 14 lets no lambda capture a structured binding.
    const std::size_t src_bit = range.src_bit;
    const std::size_t dst_bit = range.dst_bit;
    const std::size_t nbits = range.nbits;
    BYTES fast = before;
    BYTES slow = before;
    FBGEN_UTIL::bit_copy(fast.data(), src_bit, fast.data(), dst_bit, nbits);
    // Reads from slow itself, not from before. With source 0 and destination 3, bit 6 takes bit 3,
    // which by then holds the old bit 0, so the first three bits repeat through the range. A copy
    // that kept the overlapped source intact, as memmove does, would fail here.
    slow_fill(slow.data(), dst_bit, nbits, [&](std::size_t k) { return bit_of(slow.data(), src_bit + k); });
    EXPECT_EQ(fast, slow) << src_bit << ' ' << dst_bit << ' ' << nbits;
  }
}

TEST(BitCopy, OfBytesMovesAndReversesWholeBytes) {
  const BYTES src{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  BYTES dst(12, 0xAA);
  // Offsets and length count bytes here. Source bytes 1 to 9 land complemented at 2 to 10, so 2
  // becomes 0xFD and 10 becomes 0xF5, while bytes 0, 1 and 11 keep 0xAA.
  FBGEN_UTIL::byte_copy(src.data(), 1, dst.data(), 2, 9, false);
  EXPECT_EQ(dst, (BYTES{0xAA, 0xAA, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xF6, 0xF5, 0xAA}));
  // Overwrites the ten bytes from 1 on with the source back to front; the 0xAA at either end shows
  // that neither neighbour is touched.
  FBGEN_UTIL::reverse_byte_copy(src.data(), 0, dst.data(), 1, 10, true);
  EXPECT_EQ(dst, (BYTES{0xAA, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA}));

  BYTES small{0x00};
  const BYTES three{0xC0, 0x01};
  // The three bits straddle a byte border: bits 6 and 7 of 0xC0 and bit 0 of 0x01, all ones, which
  // gives 0x07.
  FBGEN_UTIL::bit_copy(three.data(), 6, small.data(), 0, 3);
  EXPECT_EQ(small, BYTES{0x07});
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::bit_copy(nullptr, 0, small.data(), 0, 8), "source_base_address != nullptr");
}

TEST(BitQueries, FindSetBitsAndSwapThem) {
  // The ones run from bit 3 to bit 19, which is 17 bits. Starting one bit earlier or going one bit
  // further meets a zero, and an empty range counts as all set.
  const BYTES ones{0xF8, 0xFF, 0x0F};
  EXPECT_TRUE(FBGEN_UTIL::all_bits_set(ones.data(), 3, 17));
  EXPECT_FALSE(FBGEN_UTIL::all_bits_set(ones.data(), 2, 17));
  EXPECT_FALSE(FBGEN_UTIL::all_bits_set(ones.data(), 3, 18));
  EXPECT_TRUE(FBGEN_UTIL::all_bits_set(ones.data(), 0, 0));

  // One slot for each bit of a 32-bit mask, so that even a full mask fits.
  std::array<std::uint16_t, 32> positions{};
  // The result is the number of ones, and their positions are stored in rising order: 0x8000000A
  // has bits 1, 3 and 31.
  EXPECT_EQ(FBGEN_UTIL::get_mask_idx(positions.data(), 0x8000000A), 3);
  EXPECT_EQ((std::array{positions[0], positions[1], positions[2]}), (std::array<std::uint16_t, 3>{1, 3, 31}));
  EXPECT_EQ(FBGEN_UTIL::get_mask_idx(positions.data(), 0), 0);

  std::uint8_t a = 0b0001;
  std::uint8_t b = 0b0000;
  // The one in bit 0 of a moves to bit 7 of b, and the zero there comes back. The second swap
  // exchanges two zeros and must change nothing.
  FBGEN_UTIL::swap_bits(&a, 0, &b, 7);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0x80);
  FBGEN_UTIL::swap_bits(&a, 3, &b, 3);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0x80);

  EXPECT_EQ(FBGEN_UTIL::hexvalue('7'), 7);
  EXPECT_EQ(FBGEN_UTIL::hexvalue('b'), 11);
  EXPECT_EQ(FBGEN_UTIL::hexvalue('F'), 15);
}

TEST(RegionLocation, RunsAlongOrDownTheRowsThroughTheMaskedBits) {
  // Rows of 2 bytes; the region uses bits 1, 4 and 9 of each.
  const std::array<std::uint16_t, 3> mask{1, 4, 9};
  // Fixes the region to 12 bits with 3 mask bits in each row, so that the cases below vary only
  // the direction and the region bit.
  const auto locate = [&](bool column_major, std::uint32_t bit) {
    return FBGEN_UTIL::get_bit_location_in_region(2, 10, 1, 1, 12, 3, mask.data(), column_major, bit);
  };
  // Along the rows: region bit b is masked bit (b + 1) of the rows from row 1 on.
  EXPECT_EQ(locate(false, 0), 16 + 4);
  // Region bit 1 is masked bit 2 of row 1, which is bit 9 after the 16 bits of row 0. Region bit 2
  // passes the last masked bit and goes on with bit 1 of row 2.
  EXPECT_EQ(locate(false, 1), 16 + 9);
  EXPECT_EQ(locate(false, 2), 32 + 1);
  // Down the rows: rows 1 to 4 are the column's, so (b + 1) / 4 picks the masked bit and (b + 1) % 4 the row.
  EXPECT_EQ(locate(true, 0), 32 + 1);
  // Region bit 3 gives (3 + 1) / 4 = 1, the masked bit 4, and (3 + 1) % 4 = 0, the first of the
  // four rows, row 1. Region bit 10 gives 11 / 4 = 2 and 11 % 4 = 3, so bit 9 of row 4.
  EXPECT_EQ(locate(true, 3), 16 + 4);
  EXPECT_EQ(locate(true, 10), 64 + 9);

  EXPECT_INTERNAL_ERROR(locate(false, 12), "bit_no < reg_bit_cnt");
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::get_bit_location_in_region(2, 10, 0, 0, 4, 0, mask.data(), false, 0),
                        "Region mask bits must be larger than 0");
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::get_bit_location_in_region(2, 10, 5, 0, 4, 3, mask.data(), true, 0), "first_row");
  // Bit 11 is within the region's 12 bits, but down the rows (11 + 1) / 4 = 3 is past the last
  // masked bit, so it is refused by a second check.
  EXPECT_INTERNAL_ERROR(locate(true, 11), "position / rows < mask_bits");
}

TEST(Stores, AreLittleEndianAtAnyAddress) {
  // Nine bytes leave room for a quadword that starts at the odd index 1.
  std::array<std::uint8_t, 9> bytes{};
  // The dword store returns the address just past its four bytes, so stores can be chained.
  EXPECT_EQ(FBGEN_UTIL::write_dword_safely(0x11223344, &bytes[1]), &bytes[5]);
  EXPECT_EQ(FBGEN_UTIL::get_dword_from_address(&bytes[1]), 0x11223344);
  EXPECT_EQ((std::array{bytes[1], bytes[2], bytes[3], bytes[4]}),
            (std::array<std::uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
  FBGEN_UTIL::write_qword_safely(0x0102030405060708, &bytes[1]);
  EXPECT_EQ(bytes[1], 0x08);
  EXPECT_EQ(bytes[8], 0x01);
  // Bytes 0 and 1 are written, which replaces the 0x08 that the quadword left in byte 1.
  FBGEN_UTIL::write_word_safely(0xA1B2, &bytes[0]);
  EXPECT_EQ(bytes[0], 0xB2);
  EXPECT_EQ(bytes[1], 0xA1);
}

// The CRC rules, one bit at a time.
std::uint32_t slow_reflected(const std::uint8_t* data, std::size_t bit, std::size_t nbits, std::uint32_t crc,
                             std::uint32_t poly) {
  for (std::size_t k = 0; k < nbits; ++k) {
    const bool b = data != nullptr && bit_of(data, bit + k);
    // The message bit meets the lowest bit of the register. If they differ, the polynomial is
    // folded in after the shift: from register 0, a single one with 0xA001 gives 0xA001. Null data
    // feeds zeros.
    crc = ((crc ^ static_cast<std::uint32_t>(b)) & 1) != 0 ? crc >> 1 ^ poly : crc >> 1;
  }
  return crc;
}

std::uint32_t slow_msb(const std::uint8_t* data, std::size_t bit, std::size_t nbits, std::uint32_t crc,
                       std::uint32_t poly) {
  for (std::size_t k = 0; k < nbits; ++k) {
    // Inequality of two bools is their exclusive or, here of the register's top bit and the
    // message bit. The register shifts left, yet the message bits still come lowest first out of
    // each byte.
    const bool top = (crc >> 31 != 0) != (data != nullptr && bit_of(data, bit + k));
    crc = crc << 1 ^ (top ? poly : 0);
  }
  return crc;
}

TEST(Crc, MatchesTheBitByBitRuleAtEveryAlignment) {
  const BYTES data = random_bytes(BUFFER_BYTES, 4);
  for (const auto& [bit, unused, nbits] : ranges()) {
    // These start values and the polynomial 0xA001 fit in 16 bits and the register shifts right,
    // so the 32-bit oracle stays within 16 bits too.
    for (const std::uint32_t init : {0x0U, 0xFFFFU, 0x1234U}) {
      EXPECT_EQ(FBGEN_UTIL::calculate_crc16(data.data(), bit, nbits, init),
                slow_reflected(data.data(), bit, nbits, init, 0xA001))
          << bit << ' ' << nbits;
    }
    for (const std::uint32_t poly : {0x88010000U, 0xEDB88320U, 0x12345679U}) {
      EXPECT_EQ(FBGEN_UTIL::lsb_calculate_crc32(data.data(), bit, nbits, 0xFFFFFFFF, poly),
                slow_reflected(data.data(), bit, nbits, 0xFFFFFFFF, poly))
          << bit << ' ' << nbits << ' ' << poly;
    }
    for (const std::uint32_t poly : {0x8011U, 0xF4ACFB13U, 0x04C11DB7U}) {
      EXPECT_EQ(FBGEN_UTIL::msb_calculate_crc32(data.data(), bit, nbits, 0x89ABCDEF, poly),
                slow_msb(data.data(), bit, nbits, 0x89ABCDEF, poly))
          << bit << ' ' << nbits << ' ' << poly;
    }
  }
}

TEST(Crc, AgreesWithTheKnownCheckValuesAndWithZlib) {
  const BYTES check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // CRC-16/MODBUS.
  EXPECT_EQ(FBGEN_UTIL::calculate_crc16(check.data(), 0, 72, FBGEN_CRC16_START), 0x4B37);
  // An empty range gives back the start value unchanged.
  EXPECT_EQ(FBGEN_UTIL::calculate_crc16(check.data(), 3, 0, 0x1234), 0x1234);
  // The usual CRC-32 is this one, complemented at the end.
  const BYTES data = random_bytes(1000, 5);
  EXPECT_EQ(~FBGEN_UTIL::lsb_calculate_crc32(data.data(), 0, 8 * data.size(), 0xFFFFFFFF, 0xEDB88320),
            crc32(0, data.data(), static_cast<uInt>(data.size())));
  // This function takes its offset and length in bytes: 3 and 500 are bits 24 and 4000 for the
  // oracle.
  EXPECT_EQ(FBGEN_UTIL::lsb_calculate_crc32_using_88010000_lookup_table(data.data(), 3, 500, 7),
            slow_reflected(data.data(), 24, 4000, 7, 0x88010000));

  const BYTES one{0x01};
  // From register 0, a one bit leaves just the polynomial, and a zero bit leaves 0.
  EXPECT_EQ(FBGEN_UTIL::msb_calculate_crc32(one.data(), 0, 1, 0, 0x8011), 0x8011);
  EXPECT_EQ(FBGEN_UTIL::msb_calculate_crc32(one.data(), 1, 1, 0, 0x8011), 0);
}

TEST(Crc, FeedsZerosForNullDataExceptOnTheTablePath) {
  const BYTES zeros(40);
  EXPECT_EQ(FBGEN_UTIL::lsb_calculate_crc32(nullptr, 0, 320, 0x5A5A5A5A, 0xEDB88320),
            FBGEN_UTIL::lsb_calculate_crc32(zeros.data(), 0, 320, 0x5A5A5A5A, 0xEDB88320));
  // Start 3 and length 77 are not whole bytes, so null is accepted even with 0x88010000. The same
  // polynomial with 64 bits from bit 0 refuses null below.
  EXPECT_EQ(FBGEN_UTIL::lsb_calculate_crc32(nullptr, 3, 77, 0x5A5A5A5A, 0x88010000),
            slow_reflected(zeros.data(), 3, 77, 0x5A5A5A5A, 0x88010000));
  EXPECT_EQ(FBGEN_UTIL::msb_calculate_crc32(nullptr, 0, 320, 0x5A5A5A5A, 0x8011),
            slow_msb(zeros.data(), 0, 320, 0x5A5A5A5A, 0x8011));
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::lsb_calculate_crc32(nullptr, 0, 64, 0, 0x88010000),
                        "base_address != NULL && num_bytes > 0");
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::lsb_calculate_crc32_using_88010000_lookup_table(zeros.data(), 0, 0, 0),
                        "base_address != NULL && num_bytes > 0");
}

// The register of the rule, fed with a message that has ones at the two bits.
std::uint32_t slow_pattern(std::uint32_t total_bits, std::uint32_t bit0, std::uint32_t bit1, const bool* poly) {
  std::vector<bool> message(total_bits);
  message[bit0] = true;
  // Equal positions mark one bit, not two that cancel out.
  message[bit1] = true;
  std::array<bool, 32> s{};
  for (const bool m : message) {
    const bool fb = m != s[31];
    // Runs downwards because s[j] needs the old s[j - 1]; upwards, one value would ripple through
    // the whole register.
    for (int j = 31; j >= 1; --j) {
      s[j] = (fb && poly[j]) != s[j - 1];
    }
    // The constant term counts as present whatever poly[0] says.
    s[0] = fb;
  }
  std::uint32_t result = 0;
  for (int j = 0; j < 32; ++j) {
    result |= std::uint32_t{s[j]} << j;
  }
  return result;
}

TEST(ErrorCorrection, IsTheRegisterOfAMessageWithOnesAtTheTwoBits) {
  std::array<bool, 32> poly{};
  // poly[j] is the coefficient of x^j, and x^32 is implied. For a message of a single one, as in
  // the first case, the register ends as 0x8011, the polynomial itself.
  for (const int j : {0, 4, 15}) {  // x^32 + x^15 + x^4 + 1
    poly[j] = true;
  }
  std::array<bool, 32> other{};
  for (int j = 0; j < 32; j += 3) {
    other[j] = true;
  }
  struct CASE {
    std::uint32_t total_bits, bit0, bit1;
  };
  // The cases include equal positions, positions in falling order and the last bit of a message.
  for (const auto& [total, bit0, bit1] :
       {CASE{1, 0, 0}, CASE{40, 3, 3}, CASE{40, 0, 39}, CASE{1000, 17, 512}, CASE{4096, 4095, 1}, CASE{33, 32, 0}}) {
    for (const auto* p : {poly.data(), other.data()}) {
      EXPECT_EQ(FBGEN_UTIL::calculate_error_correction_pattern(total, bit0, bit1, p),
                slow_pattern(total, bit0, bit1, p))
          << total << ' ' << bit0 << ' ' << bit1;
    }
  }
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::calculate_error_correction_pattern(8, 8, 0, poly.data()),
                        "bit0 < total_bit && bit1 < total_bit");
}

}  // namespace
