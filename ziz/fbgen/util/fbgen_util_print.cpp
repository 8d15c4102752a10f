/*
 * Turns binary data into text for output streams, and prints messages to standard error under a
 * debug level. dump_piece passes data to dump_to_file, which picks the hexadecimal or the bit
 * writer by format. The variadic message functions all go through print_at_level, which compares
 * the message's level with the shared debug level before print_msg formats and writes it. Calling
 * print_msg directly skips that comparison.
 */
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "gen_string.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_util");

namespace {

constexpr std::uint32_t MAX_DEBUG_LEVEL = 5;
constexpr std::size_t DAT_BYTES_PER_LINE = 2;
constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";
// Text is handed to the stream in pieces of about this size.
constexpr std::size_t TEXT_BUFFER_SIZE = 64 * 1024;

std::string format_text(const char* format, va_list args) {
  va_list measured;
  // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
  // leaves `args` for the second.
  va_copy(measured, args);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  // A formatting error gives a negative length, which becomes an empty text.
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

// With its colour.
std::string_view heading_of(FBGEN_MSG_TYPE type) {
  switch (type) {
    case FBGEN_MSG_ERROR:
      return "\033[0;31mError";
    case FBGEN_MSG_WARNING:
      return "\033[0;36mWarning";
    default:
      return "\033[0;34mDebug";
  }
}

[[gnu::format(printf, 3, 0)]] void print_at_level(FBGEN_MSG_TYPE type, FBGEN_MSG_LEVEL level, const char* format,
                                                  va_list args) {
  // Pending standard output goes out first, so that it comes before the message where both streams
  // share a terminal. This happens even if the message is then held back.
  std::fflush(stdout);
  // Levels below 1 count as 1, so at debug level 0 nothing passes, not even errors and warnings.
  if (FBGEN_UTIL::get_debug_level() >= std::max(level, 1)) {
    FBGEN_UTIL::print_msg(type, format, args);
  }
}

}  // namespace

bool FBGEN_UTIL::open_ostream_by_type(std::ofstream& out, const std::string& path, FBGEN_OUTPUT_FORMAT format) {
  if (format != FBGEN_OUTPUT_DAT) {
    return false;
  }
  // The result tells that the format is one that gets a file, not that opening succeeded; the
  // state of `out` shows that.
  out.open(path);
  return true;
}

void FBGEN_UTIL::dump_to_file(std::ostream& out, FBGEN_OUTPUT_FORMAT format, const std::uint8_t* data, std::size_t size,
                              std::string_view label) {
  if (format == FBGEN_OUTPUT_DAT) {
    print_to_dat(out, data, size, DAT_BYTES_PER_LINE, label);
  } else if (format == FBGEN_OUTPUT_BITS) {
    print_bin_to_file(out, data, size);
  }
}

void FBGEN_UTIL::dump_piece(std::ostream& out, FBGEN_OUTPUT_FORMAT format, std::span<const std::uint8_t> bytes,
                            std::string_view label) {
  // print_to_dat asserts that there is data, so an empty piece is dropped for that format. In the
  // bits format an empty piece still writes its newline.
  if (!bytes.empty() || format != FBGEN_OUTPUT_DAT) {
    dump_to_file(out, format, bytes.data(), bytes.size(), label);
  }
}

void FBGEN_UTIL::print_to_dat(std::ostream& out, const std::uint8_t* data, std::size_t size, std::size_t bytes_per_line,
                              std::string_view label) {
  FBGEN_ASSERT(data != nullptr && size > 0 && bytes_per_line > 0,
               "data != NULL && data_size > 0 && bytes_per_line > 0");
  std::string text;
  for (std::size_t line = 0; line < size; line += bytes_per_line) {
    for (std::size_t i = line + std::min(bytes_per_line, size - line); i-- > line;) {
      text += HEX_DIGITS[data[i] >> 4];
      text += HEX_DIGITS[data[i] & 0xF];
    }
    if (line == 0 && !label.empty()) {
      text.append("\t// ").append(label);
    }
    text += '\n';
    if (text.size() >= TEXT_BUFFER_SIZE) {
      out << text;
      text.clear();
    }
  }
  out << text;
}

void FBGEN_UTIL::print_bin_to_file(std::ostream& out, const std::uint8_t* data, std::size_t size) {
  // Filled with newlines, of which the loop overwrites all but the last.
  std::string line(8 * size + 1, '\n');
  for (std::size_t bit = 0; bit < 8 * size; ++bit) {
    line[bit] = cvtl_get_bit(data, bit) ? '1' : '0';
  }
  out << line;
}

void FBGEN_UTIL::print_to_rbf(std::ostream& out, const std::uint8_t* data, std::size_t size) {
  out << gen_as_text({data, size});
}

std::string FBGEN_UTIL::convert_dword_to_hex_string(std::uint32_t value) { return MORVIK::fmt_sprintf("%08X", value); }

void FBGEN_UTIL::set_debug_level(std::uint32_t level) {
  // Clamped before the cast, so 9 is stored as 5.
  m_debug_level = static_cast<FBGEN_MSG_LEVEL>(std::min(level, MAX_DEBUG_LEVEL));
}

void FBGEN_UTIL::print_debug_msg(FBGEN_MSG_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_at_level(FBGEN_MSG_DEBUG, level, format, args);
  va_end(args);
}

void FBGEN_UTIL::print_error_msg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_at_level(FBGEN_MSG_ERROR, 1, format, args);
  va_end(args);
}

void FBGEN_UTIL::print_warning_msg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_at_level(FBGEN_MSG_WARNING, 1, format, args);
  va_end(args);
}

void FBGEN_UTIL::print_msg(FBGEN_MSG_TYPE type, const char* format, va_list args) {
  // The closing escape sequence ends the colour that heading_of began.
  std::cerr << heading_of(type) << ": " << format_text(format, args) << "\033[0m" << std::endl;
}
