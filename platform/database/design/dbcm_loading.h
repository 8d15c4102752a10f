// What the loaders of the design model share.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbcm_intent.h"
#include "gen_names.h"
#include "msg_check.h"

// Runs `body`. An input error that it throws gets `place` (a file, an instance) in front of its text.
template <typename BODY>
auto dbcm_within(const std::string& place, BODY&& body) {
  return msg_with_context(body, "%s: ", place);
}

// Stands among the arguments of dbcm_fail_unknown's text for the name that is refused, which it shows.
inline constexpr struct DBCM_UNKNOWN_NAME {
} DBCM_NAME;

template <class ARG>
const ARG& dbcm_argument(const ARG& argument, std::string_view /*name*/) {
  return argument;
}
inline std::string dbcm_argument(DBCM_UNKNOWN_NAME /*name*/, std::string_view name) { return gen_shown_name(name); }

// Refuses a name that is none of `names`: the text, formatted as by `msg_text` with DBCM_NAME standing for the name as
// gen_shown_name shows it, and then the nearest of the names. Every "no such name" of a design is refused so.
template <class... ARGS>
[[noreturn]] void dbcm_fail_unknown(std::string_view name, std::vector<std::string_view> names, const char* text,
                                    const ARGS&... args) {
  msg_fail("%s%s", msg_text(text, dbcm_argument(args, name)...), gen_nearest_names(name, std::move(names)));
}

// The names of an attribute's values, and those of a block type's attributes as a design writes them, for the nearest
// names of a refusal.
std::vector<std::string_view> dbcm_value_names(const DBCM_ATTRIBUTE& attribute);
std::vector<std::string> dbcm_attribute_names(const DBCM_FLAT_INTENT& intent, std::string_view block_type);
