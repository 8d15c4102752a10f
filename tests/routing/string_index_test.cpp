#include <string>
#include <vector>

#include "support/asm2_string_index.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using NAMES = std::vector<std::string>;
using INDEX = UTIL::INDEX_TYPE<std::string>;

std::vector<int> positions(const INDEX& index, std::string_view name) {
  const auto found = index.find_all(name);
  return {found.begin(), found.end()};
}

TEST(StringIndex, FindsEveryPositionOfExactlyThatName) {
  const INDEX index(NAMES{"b", "\xe9", "ab", "B", "b", "a", "b"});
  EXPECT_THAT(positions(index, "b"), ElementsAre(0, 4, 6));
  EXPECT_THAT(positions(index, "a"), ElementsAre(5));
  EXPECT_THAT(positions(index, "\xe9"), ElementsAre(1));
  EXPECT_THAT(positions(index, "A"), IsEmpty());
  EXPECT_THAT(positions(INDEX(NAMES{}), ""), IsEmpty());
  EXPECT_EQ(index.name_at(2), "ab");
}

TEST(StringIndex, ComposesOneListOntoAnother) {
  const struct {
    NAMES a, b;
    std::vector<int> map;
    NAMES missing_a, missing_b;
  } cases[] = {
      {{"x", "y"}, {"y"}, {-1, 0}, {"", "x"}, {}},
      {{"m", "d", "k", "d"}, {"z", "k", "a", "d", "e"}, {-2, 3, 1, -1}, {"", "d", "m"}, {"a", "e"}},
      {{"b", "d"}, {"a", "c", "e"}, {}, {"", "b", "d"}, {"a", "c"}},
      {{}, {"a"}, {}, {""}, {}},
  };
  for (const auto& expected : cases) {
    std::vector<int> map{7};
    NAMES missing_a;
    NAMES missing_b;
    EXPECT_EQ(INDEX::compose(INDEX(expected.a), INDEX(expected.b), &map, &missing_a, &missing_b),
              !expected.map.empty());
    EXPECT_EQ(map, expected.map);
    EXPECT_EQ(missing_a, expected.missing_a);
    EXPECT_EQ(missing_b, expected.missing_b);
  }

  std::vector<int> map;
  NAMES missing;
  EXPECT_TRUE(INDEX::compose(INDEX(NAMES{"b"}), INDEX(NAMES{"a", "b"}), &map, &missing, nullptr));
}

}  // namespace
