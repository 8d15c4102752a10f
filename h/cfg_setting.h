// A setting, declared once beside the code that reads it: its name, its form and range, its default, and its line in
// the table of docs/settings.md, which shows the form and range as values_text() words them. A declaration is an
// object at namespace scope. While it exists it is on the settings store's list, so a host knows the settings of the
// libraries that it has loaded, and every value, from the command line, an ini file or cfg_set_value, is checked
// against the declaration before it is taken.
//
// Reading a value that the store holds checks it again, and throws MSG_USER_ERROR, with the name in the text, for one
// of the wrong form or out of the range.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

enum class CFG_FORM : std::uint8_t { SWITCH, TEXT, NUMBER };

class CFG_SETTING {
 public:
  CFG_SETTING(const CFG_SETTING&) = delete;
  CFG_SETTING& operator=(const CFG_SETTING&) = delete;

  const std::string& name() const { return m_name; }
  CFG_FORM form() const { return m_form; }
  // The largest number that the reader takes; no number is negative.
  std::int64_t most() const { return m_most; }
  // The values that it takes, as the docs' table shows them: "on/off", "text", "0 to 4294967295".
  std::string values_text() const;
  // As the docs' table shows it: "on", "4096", "the device's, *0 = default*".
  const std::string& default_text() const { return m_default_text; }
  // What the setting does, as the docs' table says it.
  const std::string& meaning() const { return m_meaning; }

  // Why the setting cannot take `value`, in a sentence that names it; empty when it can, and for an empty value.
  std::string check(std::string_view value) const;

 protected:
  CFG_SETTING(std::string_view name, CFG_FORM form, std::int64_t most, std::string default_text,
              std::string_view meaning);
  ~CFG_SETTING();

  // The value that the store holds, checked; empty when unset.
  std::string given_text() const;
  std::optional<std::int64_t> given_number() const;
  std::optional<bool> given_switch() const;

 private:
  std::string m_name;
  CFG_FORM m_form;
  std::int64_t m_most;
  std::string m_default_text;
  std::string m_meaning;
};

// On/off, true/false, yes/no or 1/0, in any case.
class CFG_SWITCH final : public CFG_SETTING {
 public:
  CFG_SWITCH(std::string_view name, bool default_on, std::string_view meaning)
      : CFG_SETTING(name, CFG_FORM::SWITCH, 0, default_on ? "on" : "off", meaning), m_default_on(default_on) {}

  bool is_on() const { return given_switch().value_or(m_default_on); }

 private:
  bool m_default_on;
};

// Any text; none by default.
class CFG_TEXT final : public CFG_SETTING {
 public:
  CFG_TEXT(std::string_view name, std::string_view meaning) : CFG_SETTING(name, CFG_FORM::TEXT, 0, "none", meaning) {}

  std::string get() const { return given_text(); }
};

// A default that the reader knows only when it reads, as a device's own wait; told in the docs' words.
struct CFG_DEFAULT_IN_WORDS {
  std::string_view words;
};

// How a number is given: the largest that its reader takes, and whether 0 keeps the default.
template <class NUMBER>
struct CFG_NUMBER_FORM {
  NUMBER most = std::numeric_limits<NUMBER>::max();
  bool zero_keeps_default = false;
};

// Decimal or "0x" hexadecimal, from 0 to the most of its form: a count read as an int, a wait in cycles read into a
// 32-bit word.
template <class NUMBER>
class CFG_NUMBER final : public CFG_SETTING {
 public:
  using FORM = CFG_NUMBER_FORM<NUMBER>;

  CFG_NUMBER(std::string_view name, NUMBER default_value, std::string_view meaning, FORM form = {})
      : CFG_SETTING(name, CFG_FORM::NUMBER, form.most, shown(std::to_string(default_value), form), meaning),
        m_default(default_value),
        m_zero_keeps_default(form.zero_keeps_default) {}

  CFG_NUMBER(std::string_view name, CFG_DEFAULT_IN_WORDS default_value, std::string_view meaning, FORM form = {})
      : CFG_SETTING(name, CFG_FORM::NUMBER, form.most, shown(std::string(default_value.words), form), meaning),
        m_zero_keeps_default(form.zero_keeps_default) {}

  // The value given, if any; a 0 that keeps the default is none.
  std::optional<NUMBER> given() const {
    const std::optional<std::int64_t> number = given_number();
    if (!number || (m_zero_keeps_default && *number == 0)) {
      return std::nullopt;
    }
    return static_cast<NUMBER>(*number);
  }

  // For a setting that has a default of its own.
  NUMBER get() const { return given().value_or(m_default.value()); }

  // For a setting whose default the reader knows.
  NUMBER get_or(NUMBER default_value) const { return given().value_or(default_value); }

 private:
  static std::string shown(std::string text, FORM form) {
    return form.zero_keeps_default ? text + ", *0 = default*" : text;
  }

  std::optional<NUMBER> m_default;
  bool m_zero_keeps_default;
};

using CFG_COUNT = CFG_NUMBER<int>;
using CFG_WAIT = CFG_NUMBER<std::uint32_t>;

CORVANE_PLATFORM_END
