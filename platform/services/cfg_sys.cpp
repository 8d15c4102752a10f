#include "cfg_sys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <ini.h>

#include "cvtl_hash.h"
#include "gen_string.h"
#include "msg_check.h"
#include "services_singleton.h"

namespace {

struct STORE {
  std::shared_mutex mutex;
  CVTL_HASH<std::string, std::string> values;
  std::atomic<bool> is_empty = true;  // lets the usual look-up skip the lock
};

constexpr std::array ON_WORDS{"on", "true", "yes", "1"};
constexpr std::array OFF_WORDS{"off", "false", "no", "0"};

bool consume(std::string_view& text, std::string_view prefix) {
  const bool found = text.starts_with(prefix);
  text.remove_prefix(found ? prefix.size() : 0);
  return found;
}

using ASSIGNMENTS = std::vector<std::pair<std::string, std::string>>;

// Called from C, so nothing may be thrown. The result 0 makes the line an error.
int collect_assignment(void* assignments, const char* /*section*/, const char* name, const char* value) noexcept {
  try {
    static_cast<ASSIGNMENTS*>(assignments)->emplace_back(name, value);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// By default inih cuts a line at 200 bytes, and takes an indented line as another value of the name above it.
void configure_parser() {
  ini_use_stack = false;
  ini_allow_realloc = true;
  ini_max_line = std::numeric_limits<int>::max();
  ini_allow_multiline = false;
}

}  // namespace

bool cfg_is_on(std::string_view name, bool default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  const std::string word = stl_tolower(value);
  const bool is_on = std::ranges::count(ON_WORDS, word) > 0;
  msg_require(is_on || std::ranges::count(OFF_WORDS, word) > 0, "The setting %s must be on or off, not \"%s\"", name,
              value);
  return is_on;
}

int cfg_get_int_value(std::string_view name, int default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  std::string_view digits = value;
  const bool is_negative = consume(digits, "-");
  const int base = consume(digits, "0x") || consume(digits, "0X") ? 16 : 10;

  std::uint32_t magnitude = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  const bool fits = !is_negative || -std::int64_t{magnitude} >= std::numeric_limits<int>::min();
  msg_require(error == std::errc() && stop == end && fits, "The setting %s must be a 32-bit integer, not \"%s\"", name,
              value);
  return static_cast<int>(is_negative ? -magnitude : magnitude);
}

std::string cfg_get_value(std::string_view name) {
  auto& store = services_singleton<STORE>();
  if (store.is_empty) {
    return {};
  }
  const std::shared_lock lock(store.mutex);
  const auto found = store.values.find(name);
  return found == store.values.end() ? std::string() : found->second;
}

void cfg_set_value(std::string_view name, std::string_view value) {
  auto& store = services_singleton<STORE>();
  const std::scoped_lock lock(store.mutex);
  store.values[std::string(name)] = value;
  store.is_empty = false;
}

void cfg_read_ini_file(const std::string& path) {
  configure_parser();
  ASSIGNMENTS assignments;
  std::error_code ignored;
  const int bad_line =
      std::filesystem::is_directory(path, ignored) ? -1 : ini_parse(path.c_str(), collect_assignment, &assignments);
  msg_require(bad_line >= 0, "%s: cannot read the settings file", path);
  msg_require(bad_line == 0, "%s:%d: expected NAME = VALUE", path, bad_line);
  for (const auto& [name, value] : assignments) {
    cfg_set_value(name, value);
  }
}
