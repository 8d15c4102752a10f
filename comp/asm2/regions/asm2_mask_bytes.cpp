/*
 * Combines, copies, counts, searches and fills masks as plain runs of bytes. The operations that
 * write whole masks differ only in the small function they hand to combine_words, which walks the
 * operands in 8-byte words, finishes the tail by bytes and stores only what changes. Counting and
 * searching walk the same way but write nothing.
 */
#include "regions/asm2_mask_bytes.h"

#include <bit>

#include "support/asm2_module.h"

ASM2_MODULE("asm2_mask_bytes");

namespace {

using WORD = std::uint64_t;
constexpr std::size_t WORD_BYTES = sizeof(WORD);

// Applies `combine` to each word of `a` and of `b`, and stores the result where it differs from what `out` holds. The
// tail is handled a byte at a time as a short word.
template <class COMBINE>
void combine_words(ASM2_BYTES a, ASM2_BYTES b, ASM2_WRITABLE_BYTES out, COMBINE combine) {
  ASM2_ASSERT(a.size() == out.size() && b.size() == out.size(), "a.size() == b.size() && b.size() == out.size()");
  std::size_t offset = 0;
  for (; offset + WORD_BYTES <= out.size(); offset += WORD_BYTES) {
    const WORD result = combine(cvtl_load<WORD>(&a[offset]), cvtl_load<WORD>(&b[offset]));
    if (result != cvtl_load<WORD>(&out[offset])) {
      cvtl_store<WORD>(&out[offset], result);
    }
  }
  // For 19 bytes, the loop above takes offsets 0 and 8, and this one bytes 16 to 18.
  for (; offset < out.size(); ++offset) {
    const auto result = static_cast<std::uint8_t>(combine(WORD{a[offset]}, WORD{b[offset]}));
    if (result != out[offset]) {
      out[offset] = result;
    }
  }
}

}  // namespace

void bitwise_and(ASM2_BYTES a, ASM2_BYTES b, ASM2_WRITABLE_BYTES out) {
  combine_words(a, b, out, [](WORD x, WORD y) { return x & y; });
}

void bitwise_or(ASM2_BYTES a, ASM2_BYTES b, ASM2_WRITABLE_BYTES out) {
  combine_words(a, b, out, [](WORD x, WORD y) { return x | y; });
}

void bitwise_set_only_if_unset(ASM2_BYTES a, ASM2_WRITABLE_BYTES out) {
  // `out` is both operand and target, which works because each word is read before it is stored.
  // From a = 0b0110 and out = 0b0011, 0b0001 remains.
  combine_words(a, out, out, [](WORD x, WORD y) { return y & ~x; });
}

void bitwise_copy(ASM2_BYTES from, ASM2_WRITABLE_BYTES to) {
  combine_words(from, from, to, [](WORD x, WORD /*y*/) { return x; });
}

std::size_t bitwise_count(ASM2_BYTES bytes) {
  std::size_t count = 0;
  std::size_t offset = 0;
  for (; offset + WORD_BYTES <= bytes.size(); offset += WORD_BYTES) {
    count += static_cast<std::size_t>(std::popcount(cvtl_load<WORD>(&bytes[offset])));
  }
  for (; offset < bytes.size(); ++offset) {
    count += static_cast<std::size_t>(std::popcount(bytes[offset]));
  }
  return count;
}

std::optional<std::size_t> bitwise_find_common(ASM2_BYTES a, ASM2_BYTES b) {
  ASM2_ASSERT(a.size() == b.size(), "a.size() == b.size()");
  std::size_t offset = 0;
  for (; offset + WORD_BYTES <= a.size(); offset += WORD_BYTES) {
    if (const WORD common = cvtl_load<WORD>(&a[offset]) & cvtl_load<WORD>(&b[offset]); common != 0) {
      // Words are visited in ascending order, so the first hit is the lowest. A common word of
      // 0b100 at byte 8 gives bit 66.
      return offset * 8 + static_cast<std::size_t>(std::countr_zero(common));
    }
  }
  for (; offset < a.size(); ++offset) {
    if (const unsigned common = a[offset] & b[offset]; common != 0) {
      return offset * 8 + static_cast<std::size_t>(std::countr_zero(common));
    }
  }
  return std::nullopt;
}

void bitwise_fill(ASM2_WRITABLE_BYTES bytes, std::size_t first, std::size_t count, bool value) {
  ASM2_ASSERT(first + count <= bytes.size() * 8, "first + count <= bytes.size() * 8");
  // Single bits lead up to a byte boundary, whole bytes follow, and single bits end the run. With
  // first = 5 and count = 20, that is bits 5 to 7, bytes 1 and 2, then bit 24.
  const std::size_t last = first + count;
  std::size_t bit = first;
  for (; bit < last && bit % 8 != 0; ++bit) {
    cvtl_set_bit(bytes.data(), bit, value);
  }
  const std::uint8_t filled = value ? 0xFF : 0x00;
  for (; bit + 8 <= last; bit += 8) {
    if (bytes[bit / 8] != filled) {
      bytes[bit / 8] = filled;
    }
  }
  for (; bit < last; ++bit) {
    cvtl_set_bit(bytes.data(), bit, value);
  }
}
