#include "cfg_sys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include <ini.h>

#include "cvtl_hash.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "services_singleton.h"

namespace {

struct STORE {
  std::shared_mutex mutex;
  CVTL_HASH<std::string, std::string> values;
  std::atomic<bool> is_empty = true;  // lets the usual look-up skip the lock
};

// The declarations of the libraries that are loaded, in the order in which they were made. A library's declarations
// join when it is loaded and leave when it is unloaded.
struct REGISTRY {
  std::mutex mutex;
  std::vector<const CFG_SETTING*> settings;
};

const CFG_SETTING* find_declared(std::string_view name) {
  auto& registry = services_singleton<REGISTRY>();
  const std::scoped_lock lock(registry.mutex);
  const auto found = std::ranges::find(registry.settings, name, &CFG_SETTING::name);
  return found != registry.settings.end() ? *found : nullptr;
}

constexpr std::array ON_WORDS{"on", "true", "yes", "1"};
constexpr std::array OFF_WORDS{"off", "false", "no", "0"};

std::optional<bool> parse_switch(std::string_view value) {
  const std::string word = stl_tolower(value);
  if (std::ranges::count(ON_WORDS, word) > 0) {
    return true;
  }
  return std::ranges::count(OFF_WORDS, word) > 0 ? std::optional(false) : std::nullopt;
}

bool consume(std::string_view& text, std::string_view prefix) {
  const bool found = text.starts_with(prefix);
  text.remove_prefix(found ? prefix.size() : 0);
  return found;
}

// Decimal or "0x" hexadecimal, from -2^31 to 2^32 - 1: a negative number is read, to be told out of range.
std::optional<std::int64_t> parse_integer(std::string_view digits) {
  const bool is_negative = consume(digits, "-");
  const int base = consume(digits, "0x") || consume(digits, "0X") ? 16 : 10;
  std::uint32_t magnitude = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  const std::int64_t value = is_negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
  if (error != std::errc() || stop != end || value < std::numeric_limits<int>::min()) {
    return std::nullopt;
  }
  return value;
}

std::string switch_error(std::string_view name, std::string_view value) {
  return msg_text("The setting %s must be on or off, not \"%s\"", name, gen_shown_text(value));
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

// Read through the one door of a user's files, bounded as the others are, so that a file that never ends (as
// /dev/zero) is refused and not read for ever.
std::string read_settings_file(const std::string& path) {
  return fio_read_file(path, {.noun = "settings file", .max_bytes = CFG_MAX_INI_FILE_BYTES});
}

// inih stops at a NUL byte as at the end of the text, so that every line after one would be dropped in silence.
void refuse_nul_byte(const std::string& path, std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    const auto line = std::ranges::count(text.substr(0, nul), '\n') + 1;
    msg_fail("%s:%d: a NUL byte; a settings file is text", path, line);
  }
}

}  // namespace

CFG_SETTING::CFG_SETTING(std::string_view name, CFG_FORM form, std::int64_t most, std::string default_text,
                         std::string_view meaning)
    : m_name(name), m_form(form), m_most(most), m_default_text(std::move(default_text)), m_meaning(meaning) {
  auto& registry = services_singleton<REGISTRY>();
  const std::scoped_lock lock(registry.mutex);
  registry.settings.push_back(this);
}

CFG_SETTING::~CFG_SETTING() {
  auto& registry = services_singleton<REGISTRY>();
  const std::scoped_lock lock(registry.mutex);
  std::erase(registry.settings, this);
}

std::string CFG_SETTING::values_text() const {
  if (m_form == CFG_FORM::NUMBER) {
    return msg_text("0 to %d", m_most);
  }
  return m_form == CFG_FORM::SWITCH ? "on/off" : "text";
}

std::string CFG_SETTING::check(std::string_view value) const {
  if (value.empty() || m_form == CFG_FORM::TEXT) {
    return "";
  }
  if (m_form == CFG_FORM::SWITCH) {
    return parse_switch(value) ? "" : switch_error(m_name, value);
  }
  const std::optional<std::int64_t> number = parse_integer(value);
  if (number && *number >= 0 && *number <= m_most) {
    return "";
  }
  return msg_text("The setting %s must be a number from 0 to %d, not \"%s\"", m_name, m_most, gen_shown_text(value));
}

std::string CFG_SETTING::given_text() const {
  std::string value = cfg_get_value(m_name);
  const std::string error = check(value);
  msg_require(error.empty(), "%s", error);
  return value;
}

std::optional<std::int64_t> CFG_SETTING::given_number() const {
  const std::string value = given_text();
  return value.empty() ? std::nullopt : parse_integer(value);
}

std::optional<bool> CFG_SETTING::given_switch() const {
  const std::string value = given_text();
  return value.empty() ? std::nullopt : parse_switch(value);
}

std::string cfg_check_value(std::string_view name, std::string_view value) {
  const CFG_SETTING* const setting = find_declared(name);
  return setting == nullptr ? "" : setting->check(value);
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
  const std::string error = cfg_check_value(name, value);
  msg_require(error.empty(), "%s", error);
  auto& store = services_singleton<STORE>();
  const std::scoped_lock lock(store.mutex);
  store.values[std::string(name)] = value;
  store.is_empty = false;
}

std::vector<std::string> cfg_read_ini_file(const std::string& path) {
  configure_parser();
  const std::string text = read_settings_file(path);
  refuse_nul_byte(path, text);
  ASSIGNMENTS assignments;
  const int bad_line = ini_parse_string(text.c_str(), collect_assignment, &assignments);
  msg_require(bad_line == 0, "%s:%d: expected NAME = VALUE", path, bad_line);
  for (const auto& [name, value] : assignments) {
    const std::string error = cfg_check_value(name, value);
    msg_require(error.empty(), "%s: %s", path, error);
  }
  std::vector<std::string> unknown_names;
  for (const auto& [name, value] : assignments) {
    if (cfg_is_known(name)) {
      cfg_set_value(name, value);
    } else if (std::ranges::count(unknown_names, name) == 0) {
      unknown_names.push_back(name);
    }
  }
  return unknown_names;
}

std::vector<const CFG_SETTING*> cfg_get_settings() {
  auto& registry = services_singleton<REGISTRY>();
  const std::scoped_lock lock(registry.mutex);
  std::vector<const CFG_SETTING*> settings = registry.settings;
  std::ranges::sort(settings, {}, &CFG_SETTING::name);
  return settings;
}

std::vector<std::string> cfg_get_known_names() {
  std::vector<std::string> names;
  for (const CFG_SETTING* setting : cfg_get_settings()) {
    names.push_back(setting->name());
  }
  return names;
}

bool cfg_is_known(std::string_view name) { return find_declared(name) != nullptr; }
