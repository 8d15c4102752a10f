// Small text helpers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Both change ASCII letters only.
std::string stl_tolower(std::string_view text);
std::string stl_toupper(std::string_view text);

// As strtoull, strtoul and strtol: they read as far as the digits go, accept "0x" in base 16 and wrap "-1". The last
// three cut the value to 32 bits.
std::uint64_t gen_local_strtoQWORD(const char* text, int base);
std::uint32_t gen_local_strtouint(const char* text, int base);
std::int32_t gen_local_strtoint(const char* text, int base);
std::int32_t gen_atoi(const char* text);

enum class GEN_LETTER_CASE { LOWER, UPPER };

// Two hexadecimal digits for each byte, in order.
std::string gen_to_hex(std::span<const std::uint8_t> bytes, GEN_LETTER_CASE letters = GEN_LETTER_CASE::LOWER);

// The same memory, seen as bytes or as text.
inline std::span<const std::uint8_t> gen_as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view gen_as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

CORVANE_PLATFORM_END
