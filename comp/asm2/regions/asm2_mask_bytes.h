// Operations on whole masks and sections, a word at a time. Operands of unequal size are an internal error. The
// padding bits of a last byte take part like any other.
//
// Masks are large and nearly all zero, and memory that was never written costs nothing. So whatever writes here leaves
// alone the words that would not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "asmm_idevice.h"
#include "cvtl_bits.h"

using ASM2_BYTES = std::span<const std::uint8_t>;
using ASM2_WRITABLE_BYTES = std::span<std::uint8_t>;

inline ASM2_WRITABLE_BYTES asm2_bytes_of(const ASMM_IMASK& mask) {
  return {mask.get_data(), cvtl_bytes_for_bits(mask.get_width())};
}

// `out` may be one of the operands.
void bitwise_and(ASM2_BYTES a, ASM2_BYTES b, ASM2_WRITABLE_BYTES out);
void bitwise_or(ASM2_BYTES a, ASM2_BYTES b, ASM2_WRITABLE_BYTES out);

// Keeps in `out` only the bits that are clear in `a`.
void bitwise_set_only_if_unset(ASM2_BYTES a, ASM2_WRITABLE_BYTES out);

void bitwise_copy(ASM2_BYTES from, ASM2_WRITABLE_BYTES to);

std::size_t bitwise_count(ASM2_BYTES bytes);

// The offset of the lowest bit that is set in both.
std::optional<std::size_t> bitwise_find_common(ASM2_BYTES a, ASM2_BYTES b);

// Writes `count` bits from the offset `first` on.
void bitwise_fill(ASM2_WRITABLE_BYTES bytes, std::size_t first, std::size_t count, bool value);
