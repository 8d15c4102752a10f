// printf-style formatting into a string. Every library holds a hidden copy of its own.
#pragma once

#include <string>
#include <type_traits>

#include <fmt/core.h>

namespace MORVIK {

// Formats `args` into `out`. When they do not fit the format, `out` is "(unprintable)" and the result is false.
bool fmt_sprintf_helper(std::string& out, fmt::string_view format, fmt::format_args args);

// Replaces `out` with a report that shows the format and each of its `nargs` arguments.
void fmt_args_error(std::string& out, fmt::string_view format, unsigned long nargs, fmt::format_args args);

// An argument as the formatter takes it: an enumeration becomes its integer.
template <class T>
constexpr decltype(auto) fmt_argument(const T& value) {
  if constexpr (std::is_enum_v<T>) {
    return +static_cast<std::underlying_type_t<T>>(value);
  } else {
    return (value);
  }
}

// Never throws on a bad format: a missing or unfitting argument gives the report of `fmt_args_error`, so that the
// error which usually follows still shows everything. Surplus arguments are ignored.
template <class... ARGS>
std::string fmt_sprintf(const char* format, const ARGS&... args) {
  std::string result;
  if (!fmt_sprintf_helper(result, format, fmt::make_format_args(fmt_argument(args)...))) {
    fmt_args_error(result, format, sizeof...(args), fmt::make_format_args(fmt_argument(args)...));
  }
  return result;
}

}  // namespace MORVIK
