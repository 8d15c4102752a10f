#include "scripting/asm2_pattern_set.h"

#include <cstring>
#include <map>
#include <memory>
#include <ostream>

#include "gen_string.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_pattern_set");

namespace {

constexpr char WILDCARD = '~';

class ASM2_MATCH final : public ASM2_IMATCH {
 public:
  void reset() {
    m_length = NONE;
    m_texts.clear();
    m_values.clear();
  }

  std::int32_t length() const { return m_length; }
  void set_length(std::int32_t length) { m_length = length; }

  void set_next_string(std::string_view text) { add_token(text, NONE); }
  void set_next_integer(std::int32_t value) { add_token({}, value); }

 private:
  void add_token(std::string_view text, std::int32_t value) {
    m_texts.emplace_back(text);
    m_values.push_back(value);
  }
};

class ASM2_ITOKENIZER {
 public:
  virtual ~ASM2_ITOKENIZER() = default;

  virtual char get_pattern_char() const = 0;
  // Moves `text` over one token and records it. False when there is none.
  virtual bool tokenize(const char*& text, ASM2_MATCH& match) const = 0;
};

class ASM2_TOKENIZER_INTEGER final : public ASM2_ITOKENIZER {
 public:
  char get_pattern_char() const override { return 'I'; }

  bool tokenize(const char*& text, ASM2_MATCH& match) const override {
    const std::size_t digits = std::strspn(text, "0123456789");
    if (digits > 0) {
      match.set_next_integer(gen_atoi(text));
      text += digits;
    }
    return digits > 0;
  }
};

// Takes everything before `END`, or before the end of the text.
template <char PATTERN_CHAR, char END>
class ASM2_TOKENIZER_UP_TO final : public ASM2_ITOKENIZER {
 public:
  char get_pattern_char() const override { return PATTERN_CHAR; }

  bool tokenize(const char*& text, ASM2_MATCH& match) const override {
    const std::string_view rest(text);
    const std::string_view token = rest.substr(0, rest.find(END));
    match.set_next_string(token);
    text += token.size();
    return true;
  }
};

using ASM2_TOKENIZER_ALL = ASM2_TOKENIZER_UP_TO<'A', '\0'>;
using ASM2_TOKENIZER_ALL_BUT_SLASH = ASM2_TOKENIZER_UP_TO<'S', '/'>;

class ASM2_IPATTERN {
 public:
  virtual ~ASM2_IPATTERN() = default;

  virtual const std::string& get_pattern() const = 0;
  virtual ASM2_MATCH& get_match() = 0;
};

class ASM2_ITOKENIZER_MAP {
 public:
  virtual ~ASM2_ITOKENIZER_MAP() = default;

  // Leaves the outcome in the pattern's match.
  virtual void match(const char* text, ASM2_IPATTERN& pattern) const = 0;
};

class ASM2_TOKENIZER_MAP : public ASM2_ITOKENIZER_MAP {
 public:
  void match(const char* text, ASM2_IPATTERN& pattern) const override {
    ASM2_MATCH& match = pattern.get_match();
    match.reset();
    const char* expected = pattern.get_pattern().c_str();
    const char* rest = text;
    for (; *rest != '\0'; ++expected) {
      if (*expected == WILDCARD) {
        const auto tokenizer = m_tokenizers.find(*++expected);
        ASM2_ASSERT(tokenizer != m_tokenizers.end(), "Illegal Pattern: %s", pattern.get_pattern());
        if (!tokenizer->second->tokenize(rest, match)) {
          return;
        }
      } else if (*expected != *rest++) {
        return;
      }
    }
    if (*expected == '\0') {
      match.set_length(static_cast<std::int32_t>(rest - text));
    }
  }

 protected:
  void add(const ASM2_ITOKENIZER& tokenizer) { m_tokenizers.emplace(tokenizer.get_pattern_char(), &tokenizer); }

 private:
  std::map<char, const ASM2_ITOKENIZER*> m_tokenizers;
};

// The default wildcards.
class ASM2_DTOKENIZER_MAP final : public ASM2_TOKENIZER_MAP {
 public:
  ASM2_DTOKENIZER_MAP() {
    add(m_integer);
    add(m_all);
    add(m_all_but_slash);
  }

 private:
  ASM2_TOKENIZER_INTEGER m_integer;
  ASM2_TOKENIZER_ALL m_all;
  ASM2_TOKENIZER_ALL_BUT_SLASH m_all_but_slash;
};

class ASM2_PATTERN final : public ASM2_IPATTERN {
 public:
  ASM2_PATTERN(const char* pattern, ASM2_IACTION& action) : m_pattern(pattern), m_action(&action) {}

  const std::string& get_pattern() const override { return m_pattern; }
  ASM2_MATCH& get_match() override { return m_match; }

  bool matches(const char* text) {
    s_dtokenizer_map.match(text, *this);
    return m_match.length() != ASM2_IMATCH::NONE;
  }

  void run_action() { m_action->action(m_match); }

 private:
  static inline const ASM2_DTOKENIZER_MAP s_dtokenizer_map;

  ASM2_MATCH m_match;
  std::string m_pattern;
  ASM2_IACTION* m_action;
};

class ASM2_PATTERN_SET final : public ASM2_IPATTERN_SET {
 public:
  void add_pattern(const char* pattern, ASM2_IACTION& action) override { m_patterns.emplace_back(pattern, action); }
  void set_no_match(ASM2_IACTION& action) override { m_no_match = &action; }

  bool match(const char* text) override {
    ASM2_PATTERN* first = nullptr;
    for (ASM2_PATTERN& pattern : m_patterns) {
      if (pattern.matches(text) && first == nullptr) {
        first = &pattern;
      }
    }
    if (first != nullptr) {
      first->run_action();
    } else if (m_no_match != nullptr) {
      ASM2_MATCH empty;
      m_no_match->action(empty);
    }
    return first != nullptr;
  }

 private:
  ASM2_IACTION* m_no_match = nullptr;
  std::vector<ASM2_PATTERN> m_patterns;
};

}  // namespace

ASM2_IPATTERN_SET* vantor_create_ipattern_set() { return std::make_unique<ASM2_PATTERN_SET>().release(); }

std::ostream& operator<<(std::ostream& out, const ASM2_IMATCH& match) {
  if (match.m_length < 1) {
    return out << "No match";
  }
  out << '(' << match.m_length << ") {";
  for (std::size_t token = 0; token < match.m_values.size(); ++token) {
    if (match.value(token) != ASM2_IMATCH::NONE) {
      out << "i[" << token << "] = " << match.value(token) << ' ';
    } else {
      out << "a[" << token << "] = " << match.text(token) << ' ';
    }
  }
  return out << '}';
}
