// Names of enumerations that are described with Boost.Describe. For source files only: it is heavy.
#pragma once

#include <optional>
#include <string_view>

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_from_string.hpp>
#include <boost/describe/enum_to_string.hpp>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The empty text for a value that has no name.
template <class ENUM>
const char* gen_enum_name(ENUM value) {
  return boost::describe::enum_to_string(value, "");
}

template <class ENUM>
std::optional<ENUM> gen_enum_from_name(std::string_view name) {
  std::optional<ENUM> found;
  boost::mp11::mp_for_each<boost::describe::describe_enumerators<ENUM>>([&](auto enumerator) {
    if (!found && name == enumerator.name) {
      found = enumerator.value;
    }
  });
  return found;
}

CORVANE_PLATFORM_END
