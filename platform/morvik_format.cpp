/*
 * Formats printf-style text with fmt, from arguments that were packed for its brace syntax. The
 * arguments are repacked one by one into a printf store, and formatting errors become placeholder
 * text instead of exceptions. fmt_args_error() builds a diagnosis that shows the format and each
 * argument by itself.
 */
#include "morvik_format.h"

#include <exception>

#include <fmt/args.h>
#include <fmt/printf.h>

namespace MORVIK {
namespace {

using PRINTF_STORE = fmt::dynamic_format_arg_store<fmt::printf_context>;

// The header packs arguments for fmt's brace syntax, which keeps the heavy printf header out of every source file.
PRINTF_STORE to_printf_args(fmt::format_args args) {
  PRINTF_STORE store;
  const auto add = [&]<class T>(T value) {
    if constexpr (std::is_same_v<T, const char*>) {
      store.push_back(value != nullptr ? value : "(null)");
    } else if constexpr (std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_same_v<T, fmt::string_view>) {
      store.push_back(value);
    } else {
      // Ends up in the catch of fmt_sprintf_helper(), which reports it as false.
      throw fmt::format_error("no printf conversion for this argument");
    }
  };
  // get() past the last argument gives an empty one, which tests false and ends the loop.
  for (int i = 0; const auto arg = args.get(i); ++i) {
    fmt::visit_format_arg(add, arg);
  }
  return store;
}

}  // namespace

bool fmt_sprintf_helper(std::string& out, fmt::string_view format, fmt::format_args args) {
  try {
    out = fmt::vsprintf(format, fmt::printf_args(to_printf_args(args)));
    return true;
  } catch (const std::exception&) {
    out = "(unprintable)";
    return false;
  }
}

void fmt_args_error(std::string& out, fmt::string_view format, unsigned long nargs, fmt::format_args args) {
  out = fmt::format("ERROR: args not compatible with format string\nformat: {}\n", format);
  for (unsigned long i = 0; i < nargs; ++i) {
    out += fmt::format("arg[{}]: ", i);
    try {
      // The inner call makes a brace format for one argument, "{2}" for i = 2. The try sits inside
      // the loop so that one bad argument does not hide the rest.
      out += fmt::vformat(fmt::sprintf("{%d}\n", i), args);
    } catch (const std::exception&) {
      out += "(unprintable)\n";
    }
  }
}

}  // namespace MORVIK
