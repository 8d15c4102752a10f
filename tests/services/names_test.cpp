#include <chrono>

#include "gen_names.h"
#include "test_support.h"

namespace {

TEST(ShownName, EscapesWhatCannotBePrintedAndCutsALongName) {
  const std::string long_name(GEN_SHOWN_NAME_BYTES + 1, 'a');
  const std::pair<std::string, std::string> cases[]{
      {"x0y0_lab0", "x0y0_lab0"},
      {"", ""},
      {std::string("io_pad0_0\0", 10), "io_pad0_0\\x00"},
      {"\033[31mred\033[0m", "\\x1b[31mred\\x1b[0m"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"a\\x41", "a\\\\x41"},
      // Well-formed UTF-8 stays; a C1 control, a byte of no character and a form that UTF-8 forbids do not.
      {"\x7f\xc3\xa9", "\\x7f\xc3\xa9"},
      {"b\xc3\xa4se \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
       "b\xc3\xa4se \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"},
      {"\xc2\x9b"
       "2J\xc2\xa0",
       "\\xc2\\x9b"
       "2J\xc2\xa0"},
      {"\x80\xbf", "\\x80\\xbf"},
      {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80\xf5\x80", "\\xf4\\x90\\x80\\x80\\xf5\\x80"},
      {"\xe2\x82x\xe2\x82", "\\xe2\\x82x\\xe2\\x82"},
      {" ~", " ~"},
      {long_name.substr(1), long_name.substr(1)},
      {long_name, long_name.substr(1) + "... (65 bytes)"},
      {long_name.substr(2) + "\001\002", long_name.substr(2) + "\\x01... (65 bytes)"},
      {std::string(8 << 20, 'n'), std::string(GEN_SHOWN_NAME_BYTES, 'n') + "... (8388608 bytes)"},
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(gen_shown_name(name), shown) << shown;
  }
  // A text, such as a path, is escaped alike and never cut.
  EXPECT_EQ(gen_shown_text(long_name + "/\033[2J\\.pmsf"), long_name + "/\\x1b[2J\\\\.pmsf");
}

// The distance is 0 for the name itself, 1 for a name that begins or ends with it, and else one more than the letters
// to change; ties go in name order.
TEST(NearestNames, ComeByDistanceThenInNameOrder) {
  using NAMES = std::vector<std::string_view>;
  const std::string far(7, 'z');
  const std::tuple<std::string, NAMES, std::string> cases[]{
      {"a", {}, ""},
      {"b", {"c", "a"}, ", only a, c"},
      {"a", {"b", "b"}, ", only b"},
      {"lab0",
       {"zzzz", "cab9", "lbb0", "lab1", "x0y0_lab0", "lab01"},
       ", the nearest are lab01, x0y0_lab0, lab1, lbb0, cab9"},
      {"lab0", {"zzzz", "lab0", "lab01", "lab1", "lab2", "lab3"}, ", the nearest are lab0, lab01, lab1, lab2, lab3"},
      // Twice as long as the longest name, and still compared: "zz" is nearer than "a".
      {"zzzz", {"a", "zz"}, ", only zz, a"},
      // Longer yet: near none, so that few are listed in name order and many not at all.
      {far, {"zz", "a"}, ", only a, zz"},
      {far, {"a", "b", "c", "d", "e", "zz"}, ""},
      // An empty name, as a value left out, is near none either.
      {"", {"b", "a"}, ", only a, b"},
      {"", {"a", "b", "c", "d", "e", "f"}, ""},
  };
  for (const auto& [name, names, nearest] : cases) {
    EXPECT_EQ(gen_nearest_names(name, names), nearest) << name;
  }
}

// Compared letter by letter with each of these, a name of 8 MiB would take minutes.
TEST(NearestNames, AFarLongerNameIsComparedWithNone) {
  std::vector<std::string> owned;
  for (int index = 0; index < 1000; ++index) {
    owned.push_back("x" + std::to_string(index) + "y0_lab0");
  }
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  const std::string name(8 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(gen_nearest_names(name, names), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A slip is at most one letter in four of the right name, case aside; the name itself is none.
TEST(NearName, IsALikelySlipOfTheKnownOne) {
  const std::tuple<std::string, std::string, bool> cases[]{
      {"absolute_adress", "absolute_address", true},
      {"absolute_adr", "absolute_address", true},
      {"absolute", "absolute_address", false},
      {"configurabel", "configurable", true},
      {"OPTONS", "OPTIONS", true},
      {"options", "OPTIONS", true},
      {"OPTIONS2", "OPTIONS", true},
      {"OPTIONS", "OPTIONS", false},
      {"NOTES", "OPTIONS", false},
      {"sizes", "size", true},
      {"sz", "size", false},
      {"flags", "tags", false},
      {std::string(8 << 20, 'x'), "size", false},
  };
  for (const auto& [name, known, near] : cases) {
    EXPECT_EQ(gen_is_near_name(name, known), near) << name.substr(0, 20) << " " << known;
  }
}

}  // namespace
