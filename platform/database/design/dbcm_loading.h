// What the loaders of the design model share.
#pragma once

#include <string>

#include "msg_check.h"

// Runs `body`. An input error that it throws gets `place` (a file, an instance) in front of its text.
template <typename BODY>
auto dbcm_within(const std::string& place, BODY&& body) {
  try {
    return body();
  } catch (const MSG_USER_ERROR& error) {
    msg_fail("%s: %s", place, error.what());
  }
}
