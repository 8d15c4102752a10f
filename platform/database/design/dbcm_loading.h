// What the loaders of the design model share.
#pragma once

#include <string>

#include "msg_check.h"

// Runs `body`. An input error that it throws gets `place` (a file, an instance) in front of its text.
template <typename BODY>
auto dbcm_within(const std::string& place, BODY&& body) {
  return msg_with_context(body, "%s: ", place);
}
