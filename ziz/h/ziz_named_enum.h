#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Declares an enumeration together with its name table TYPE_NAMES, so that the two cannot disagree.
//
// The first enumerator is <prefix>NONE, whose name is empty. The last one is the end marker, which has no name. The
// tables are cut out of TYPE_ENUMERATORS when the parameter library is compiled, so they need no initialisation.
#define ZIZ_NAMED_ENUM(TYPE, ...)                                      \
  enum TYPE : std::uint32_t { __VA_ARGS__ };                           \
  inline constexpr std::string_view TYPE##_ENUMERATORS = #__VA_ARGS__; \
  extern const std::span<const std::string_view> TYPE##_NAMES

CORVANE_PLATFORM_END
