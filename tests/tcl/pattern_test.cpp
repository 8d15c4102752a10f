#include <sstream>

#include "scripting/asm2_pattern_set.h"
#include "test_support.h"

namespace {

struct RECORDER final : ASM2_IACTION {
  void action(ASM2_IMATCH& match) override { seen << match; }
  std::ostringstream seen;
};

std::string match_of(const char* pattern, const char* text) {
  RECORDER recorder;
  const std::unique_ptr<ASM2_IPATTERN_SET> set(vantor_create_ipattern_set());
  set->add_pattern(pattern, recorder);
  set->set_no_match(recorder);
  const bool matched = set->match(text);
  EXPECT_EQ(matched, recorder.seen.str() != "No match");
  return recorder.seen.str();
}

TEST(Patterns, MatchTheWholeTextWithoutBacktracking) {
  const std::vector<std::array<const char*, 3>> cases{
      {"/sof/~I/~S", "/sof/3/u", "(8) {i[0] = 3 a[1] = u }"},
      {"/a/~S/b", "/a//b", "(5) {a[0] =  }"},
      {"/x/~A", "/x/a/b", "(6) {a[0] = a/b }"},
      {"~I", "4294967303", "(10) {i[0] = 7 }"},
      {"/x/~A", "/x/", "No match"},
      {"/x/~S", "/x/a/", "No match"},
      {"/x/~I", "/x/12x", "No match"},
      {"/x/~I", "/x/-1", "No match"},
      {"~Sb", "ab", "No match"},
      {"/x", "/X", "No match"},
      {"/x", "", "No match"},
  };
  for (const auto& [pattern, text, expected] : cases) {
    EXPECT_EQ(match_of(pattern, text), expected) << pattern << ' ' << text;
  }
}

TEST(Patterns, ABadWildcardIsNoticedWhenATextReachesIt) {
  EXPECT_EQ(match_of("/a/~Q", "/b/c"), "No match");
  EXPECT_INTERNAL_ERROR(match_of("/a/~Q", "/a/c"), "Illegal Pattern: /a/~Q");
  EXPECT_INTERNAL_ERROR(match_of("/a/~", "/a/c"), "Illegal Pattern: /a/~");
}

}  // namespace
