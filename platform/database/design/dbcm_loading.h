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

// Refuses a name that is none of `names`: the text, formatted as by `msg_text`, which shows the name with
// gen_shown_name, and then the nearest of the names. Every "no such name" of a design is refused so.
template <class... ARGS>
[[noreturn]] void dbcm_fail_unknown(std::string_view name, std::vector<std::string_view> names, const char* text,
                                    const ARGS&... args) {
  msg_fail("%s%s", msg_text(text, args...), gen_nearest_names(name, std::move(names)));
}

// The names of an attribute's values, and those of a block type's attributes as a design writes them, for the nearest
// names of a refusal.
std::vector<std::string_view> dbcm_value_names(const DBCM_ATTRIBUTE& attribute);
std::vector<std::string> dbcm_attribute_names(const DBCM_FLAT_INTENT& intent, std::string_view block_type);
