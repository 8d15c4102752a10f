#include "gen_string.h"

#include <cstdlib>

namespace {

// Moves the 26 letters that begin at `from` to those that begin at `to`.
std::string shift_letters(std::string_view text, char from, char to) {
  std::string result(text);
  for (char& character : result) {
    if (character >= from && character <= from + ('z' - 'a')) {
      character = static_cast<char>(character - from + to);
    }
  }
  return result;
}

}  // namespace

std::string stl_tolower(std::string_view text) { return shift_letters(text, 'A', 'a'); }

std::string stl_toupper(std::string_view text) { return shift_letters(text, 'a', 'A'); }

std::uint64_t gen_local_strtoQWORD(const char* text, int base) { return std::strtoull(text, nullptr, base); }

std::uint32_t gen_local_strtouint(const char* text, int base) {
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, base));
}

std::int32_t gen_local_strtoint(const char* text, int base) {
  return static_cast<std::int32_t>(std::strtol(text, nullptr, base));
}

std::int32_t gen_atoi(const char* text) {
  // Nearly every word is a few plain digits, such as a handle: those need no pass through the C library. Nine digits
  // cannot overflow.
  constexpr int MOST_DIGITS = 9;
  constexpr int BASE = 10;
  std::int32_t value = 0;
  for (int length = 0; length < MOST_DIGITS; ++length) {
    const char digit = text[length];
    if (digit < '0' || digit > '9') {
      return length > 0 ? value : gen_local_strtoint(text, BASE);
    }
    value = BASE * value + (digit - '0');
  }
  return gen_local_strtoint(text, BASE);
}

std::string gen_to_hex(std::span<const std::uint8_t> bytes, GEN_LETTER_CASE letters) {
  const char* const digits = letters == GEN_LETTER_CASE::UPPER ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    text += digits[byte / 16];
    text += digits[byte % 16];
  }
  return text;
}
