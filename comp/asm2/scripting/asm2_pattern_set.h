// Matches a text against patterns, and runs the action of the one that fits.
//
// A pattern is made of literal characters and wildcards, each of which yields a token:
//   ~I  decimal digits, cut to 32 bits
//   ~S  everything up to the next "/"
//   ~A  all the rest
// It must cover the whole text. There is no backtracking, and no wildcard matches at the end of the text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// What an action reads. Token i is both a text and a value: an integer token's text is empty, and a text token's value
// is -1.
class ASM2_IMATCH {
 public:
  static constexpr std::int32_t NONE = -1;

  virtual ~ASM2_IMATCH() = default;

  const char* text(std::size_t token) const { return m_texts.at(token).c_str(); }
  std::int32_t value(std::size_t token) const { return m_values.at(token); }

  // "(8) {i[0] = 3 a[1] = u }" or "No match".
  friend std::ostream& operator<<(std::ostream& out, const ASM2_IMATCH& match);

 protected:
  std::int32_t m_length = NONE;
  std::vector<std::string> m_texts;
  std::vector<std::int32_t> m_values;
};

class ASM2_IACTION {
 public:
  virtual ~ASM2_IACTION() = default;

  // The match is valid until the set is run again.
  virtual void action(ASM2_IMATCH& match) = 0;
};

// Actions must outlive the set. One thread at a time may use it.
class ASM2_IPATTERN_SET {
 public:
  virtual ~ASM2_IPATTERN_SET() = default;

  // An unknown wildcard is an internal error, once a text reaches it.
  virtual void add_pattern(const char* pattern, ASM2_IACTION& action) = 0;
  virtual void set_no_match(ASM2_IACTION& action) = 0;

  // Runs the action of the first pattern that matches. When none does, it runs the no-match action, if there is one,
  // and answers false.
  virtual bool match(const char* text) = 0;
};

// The caller owns the set.
ASM2_IPATTERN_SET* vantor_create_ipattern_set();
