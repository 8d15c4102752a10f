// Component registration, and formatting with the C library's printf.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Records a component's tag. Every source file makes one, so repeats are harmless. No allocation is counted.
class MEM_INITIALIZER {
 public:
  explicit MEM_INITIALIZER(const char* component);

  static bool is_registered(std::string_view component);
};

namespace MEM_DETAIL {
[[gnu::format(printf, 1, 2)]] std::string stl_raw_sprintf(const char* format, ...);
}

[[gnu::format(printf, 1, 0)]] std::string stl_vsprintf(const char* format, va_list args);

CORVANE_PLATFORM_END
