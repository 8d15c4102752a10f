/*
 * Turns intent text into device data and checks three things: how a nested intent flattens into
 * one indexed attribute list, which enumerated values carry a category, and which contradictory
 * text is refused. load() writes the text to a file of its own and builds the data from it, so the
 * tests share no state.
 */
#include "dbcm_device_data.h"
#include "test_support.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

DBCM_DEVICE_ASM_DATA load(const std::string& text) {
  const TEMP_FOLDER folder;
  // The data is built while the folder is in scope and outlives it, so nothing may need the file
  // after this line.
  return DBCM_DEVICE_ASM_DATA(folder.write("d_intents.pb", text));
}

TEST(Intent, FlattensDepthFirstAndNamesByPath) {
  const DBCM_DEVICE_ASM_DATA data = load(R"(intent { name: "top"
      child { name: "a"
              attribute { name: "x" width: 1 }
              attribute { name: "p__q" width: 1 is_lent: true }
              child { name: "b" attribute { name: "y" width: 1 } } }
      child { name: "c" children_add_no_level: true child { name: "hidden" attribute { name: "z" width: 1 } } }
      child { name: "bare" }
      attribute { name: "own" width: 1 } })");
  const DBCM_FLAT_INTENT flat = DBCM_FLATTENER().flatten(*data.get_intent(DBCM_SYMBOL("top")));

  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(flat.get_nattributes()));
  for (int index = 0; index < flat.get_nattributes(); ++index) {
    names.push_back(flat.get_attribute_name(index) + ' ' + flat.get_rtl_attribute_name(index, true) + ' ' +
                    flat.get_rtl_attribute_name(index, false));
  }
  // Own attributes come first, though the text gives own last, then each child's subtree in text
  // order. The lent p__q takes no prefix from its child a, and the level hidden is left out below
  // c, which gives c__z.
  EXPECT_THAT(names, ElementsAre("own own own", "a__x a/x x", "p__q p/q q", "a__b__y a/b/y y", "c__z c/z z"));
  EXPECT_EQ(flat.get_attribute_index("a__b__y"), 3);
  // The lookup wants the whole flat name, so the leaf y alone gives -1.
  EXPECT_EQ(flat.get_attribute_index("y"), -1);
  // With true the nested a/b counts as a prefix, with false it does not. A child without
  // attributes, bare, is listed both ways.
  EXPECT_THAT(flat.get_rtl_prefixes(true), ElementsAre("a", "a/b", "c", "bare"));
  EXPECT_THAT(flat.get_rtl_prefixes(false), ElementsAre("a", "c", "bare"));
  EXPECT_EQ(data.get_intent(DBCM_SYMBOL("a")), nullptr);
}

TEST(Intent, CategoriesBelongToSingleValues) {
  const DBCM_DEVICE_ASM_DATA data = load(R"(intent { name: "top" attribute { name: "mode" default_value: "B" is_pr: true
      value { name: "A" category: "FREEZE" category: "STATIC" } value { name: "B" } } })");
  const DBCM_ATTRIBUTE& mode = data.get_intent(DBCM_SYMBOL("top"))->get_attributes().at(0);
  const auto category = [](const char* name) { return CVSYM::use(CVSYM::use_namespace("DBCM_SYM"), name); };
  EXPECT_TRUE(mode.is_pr());
  EXPECT_TRUE(mode.has_category(DBCM_SYMBOL("A"), category("STATIC")));
  EXPECT_FALSE(mode.has_category(DBCM_SYMBOL("A"), category("LUTRAM")));
  EXPECT_FALSE(mode.has_category(DBCM_SYMBOL("B"), category("FREEZE")));
}

TEST(Intent, RefusesDataThatContradictsItself) {
  const auto with = [](const std::string& body) { return "intent { name: 'top' " + body + " }"; };
  // 4000000000 fits 32 unsigned bits but not 32 signed ones, and the message must show it
  // unwrapped. The a__b case clashes only once flattened: the parent's a__b and b in child a share
  // one flat name.
  const std::pair<std::string, const char*> cases[]{
      {"intent {}", "an intent has no name"},
      {with("") + with(""), "block type top has two intents"},
      {with("attribute { name: 'a' width: 0 }"), "attribute a has the width 0"},
      {with("attribute { name: 'a' width: 4000000000 }"), "attribute a has the width 4000000000"},
      {with("attribute { name: 'a' width: 1 value { name: 'V' } }"), "both a width and values"},
      {with("attribute { name: 'a' value { name: 'V' } default_value: 'W' }"), "no default among its values"},
      {with("attribute { name: 'a__b' width: 1 } child { name: 'a' attribute { name: 'b' width: 1 } }"),
       "has the attribute a/b twice"},
      {"rpi_key { key: 1 owner: 'u' } rpi_key { key: 1 owner: 'v' }", "the RPI key 1 is listed twice"},
      {"loan { borrower: 'u' lender: 'v' } loan { borrower: 'u' lender: 'w' }", "u has two lenders"},
  };
  for (const auto& refused : cases) {
    EXPECT_THAT(input_error_of([&] { load(refused.first); }),
                AllOf(HasSubstr("d_intents.pb"), HasSubstr(refused.second)));
  }
}

}  // namespace
