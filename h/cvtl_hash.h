#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Hashes a text by its content, whatever holds it.
struct CVTL_TEXT_HASH {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct CVTL_TEXT_EQUAL {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// A hash map. A text key is compared by content, and `find` and `contains` take a string_view for it without a copy.
template <class KEY, class VALUE>
using CVTL_HASH =
    std::conditional_t<std::is_convertible_v<const KEY&, std::string_view>,
                       std::unordered_map<KEY, VALUE, CVTL_TEXT_HASH, CVTL_TEXT_EQUAL>, std::unordered_map<KEY, VALUE>>;

CORVANE_PLATFORM_END
