/*
 * Tests the small value types of the database: packed positions, section kinds, printed forms,
 * symbols and the index keyed by them, name conversion and the warning stream. Symbols get the
 * most attention, since tables in several threads share their texts while each table finds only
 * what was added to it.
 */
#include <thread>

#include "database_fixture.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

TEST(Values, PositionPacksOffsetAboveKind) {
  // The kind takes the low 5 bits and the offset the bits above: 0x7FFFFFFF * 32 + 4 =
  // 0xFFFFFFFE4, which needs more than 32 bits. A default position has offset 0 and kind 18, the
  // value just past the last real kind.
  EXPECT_EQ(ASMMDB_TYPE_DPOS(ERAM, 0x7FFFFFFF).get_dpos(), 0xFFFFFFFE4U);
  EXPECT_EQ(ASMMDB_TYPE_DPOS().get_dpos(), 18U);
  EXPECT_FALSE(ASMMDB_ITYPE_ABITS_MASK::END.is_valid());
}

TEST(Values, SectionKindsConvertToAndFromNames) {
  for (int value = 0; value < 18; ++value) {
    const ASMMDB_TYPE_NSPACE kind(SAMPLE_KIND{value});
    EXPECT_EQ(ASMMDB_TYPE_NSPACE::find(kind.get_name()), kind.m_nspace);
  }
  // Lookup is by exact name. "Option" is what kind 0 prints as, not the name it is found by, and
  // MAX_NSPACE prints but is no kind to find.
  for (const char* name : {"MAX_NSPACE", "cram", "Option", ""}) {
    EXPECT_FALSE(ASMMDB_TYPE_NSPACE::find(name).has_value()) << name;
  }
  const std::pair<int, const char*> shown[] = {{0, "Option"},      {1, "Shadow Option"}, {12, "BEADBUS_0"},
                                               {18, "MAX_NSPACE"}, {19, "<UNDEFINED>"},  {-1, "<UNDEFINED>"}};
  for (const auto& [value, text] : shown) {
    EXPECT_EQ(printed(ASMMDB_TYPE_NSPACE(SAMPLE_KIND{value})), text);
  }
}

TEST(Values, Print) {
  ASMMDB_ISYMBOLS symbols;
  EXPECT_EQ(printed(ASMMDB_SYMBOL()), "<DO NOT USE>");
  EXPECT_EQ(printed(IASMMDB::BIT_WEAK_1), "2");
  EXPECT_EQ(printed(ASMMDB_TYPE_DPOS(CRAM, 23)), "CRAM[23]");
  EXPECT_EQ(printed(ASMMDB_TYPE_DPOS()), "<INVALID>");
  EXPECT_EQ(printed(ASMMDB_TYPE_SECTOR_ID(POF_SECTOR_TYPE::GRM, 3, 12)), "GRM(3,12)");
  EXPECT_EQ(printed(ASMMDB_TYPE_SECTOR_ID(POF_SECTOR_TYPE::HSSI, 0, 1, symbols.add("fast"))), "HSSI(0,1,fast)");
  EXPECT_EQ(printed(ASMMDB_ITYPE_FACTORY_REGISTRY::POF_PRELIMINARY), "PRELIMINARY");
}

TEST(Values, BlockPositionRefusesCoordinatesOfTheOtherSize) {
  // A position with one coordinate has a chain, and one with two has an address, so asking for the
  // other is an internal error.
  EXPECT_INTERNAL_ERROR(ASMMDB_TYPE_BPOS(2, 0, 0).get_chain(), "m_size == 1");
  EXPECT_INTERNAL_ERROR(ASMMDB_TYPE_BPOS(1, 0, 0).get_address(), "m_size == 2");
}

TEST(Symbols, AreSharedByTheProcessButFoundOnlyWhereHeld) {
  ASMMDB_ISYMBOLS first;
  ASMMDB_ISYMBOLS second;
  const ASMMDB_SYMBOL symbol = first.add("shared");
  // This must come before second.add(), which makes the text known to the second table as well.
  EXPECT_TRUE(second.find("shared").is_null());
  EXPECT_EQ(second.add("shared"), symbol);
  EXPECT_EQ(second.get_name(symbol), "shared");
  EXPECT_TRUE(first.add("").is_null());
}

TEST(Symbols, AreFoundByTheirTextsAsTheTableGrows) {
  ASMMDB_ISYMBOLS symbols;
  std::vector<ASMMDB_SYMBOL> added;
  added.reserve(5000);
  for (int number = 0; number < 5000; ++number) {
    added.push_back(symbols.add("uid" + std::to_string(number)));
  }
  for (int number = 0; number < 5000; ++number) {
    EXPECT_EQ(symbols.find("uid" + std::to_string(number)), added[static_cast<std::size_t>(number)]) << number;
    // Adding a known text again must return the symbol it already has, also after the table has
    // grown.
    EXPECT_EQ(symbols.add("uid" + std::to_string(number)), added[static_cast<std::size_t>(number)]) << number;
  }
  EXPECT_TRUE(symbols.find("uid5000").is_null());
  EXPECT_TRUE(symbols.find("").is_null());
}

TEST(Symbols, AreInternedAndReadFromSeveralThreads) {
  std::vector<std::vector<ASMMDB_SYMBOL>> results(4);
  {
    // The inner scope joins the threads before the results are compared. The results vector has
    // its full size beforehand, so the references the threads hold stay valid.
    std::vector<std::jthread> threads;
    threads.reserve(results.size());
    for (std::vector<ASMMDB_SYMBOL>& result : results) {
      threads.emplace_back([&result] {
        ASMMDB_ISYMBOLS symbols;
        for (int number = 0; number < 2000; ++number) {
          result.push_back(symbols.add(std::to_string(number)));
          // Reads a text back while other threads may still be adding theirs.
          EXPECT_EQ(result.back().str(), std::to_string(number));
        }
      });
    }
  }
  EXPECT_THAT(results, testing::Each(results.front()));
}

TEST(SymbolIndex, KeepsItsEntriesAsItGrows) {
  ASMMDB_SYMBOL_INDEX index;
  // Multiples of 64 share their six low bits, so an index that picked its slots by those bits
  // alone would pile the entries up.
  const auto symbol = [](int number) { return ASMMDB_SYMBOL(static_cast<std::uint32_t>(number) * 64); };
  for (int number = 1; number <= 300; ++number) {
    // Reserving in mid-growth must keep the 99 entries already there.
    if (number == 100) {
      index.reserve(1000);
    }
    EXPECT_EQ(index.find(symbol(number)), -1);
    EXPECT_TRUE(index.insert(symbol(number), number));
  }
  for (int number = 1; number <= 300; ++number) {
    // A second insert is refused and leaves the first value in place, as the find after it shows.
    EXPECT_FALSE(index.insert(symbol(number), 0));
    EXPECT_EQ(index.find(symbol(number)), number);
  }
  EXPECT_FALSE(index.insert({}, 1));
  EXPECT_EQ(index.find({}), -1);
}

TEST(NameConvert, GoesBothWays) {
  EXPECT_EQ(asmmdb_get_name_convert().to_flat_name("a/b_c/d"), "a__b_c__d");
  // Of three underscores the first two become the slash and the third stays, so c___d gives c/_d.
  EXPECT_EQ(asmmdb_get_name_convert().to_asm_name("lut", "a__b_c___d"), "a/b_c/_d");
}

TEST(Warnings, GoToStandardOutputUnlessRedirected) {
  std::ostringstream redirected;
  testing::internal::CaptureStdout();
  asmmdb_get_iasmmdb().set_warning_stream(&redirected);
  asmmdb_get_iasmmdb().warn("first\n");
  // The stream is a local object and the database outlives the test, so the pointer has to be
  // reset; null brings standard output back.
  asmmdb_get_iasmmdb().set_warning_stream(nullptr);
  asmmdb_get_iasmmdb().warn("second\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "second\n");
  EXPECT_EQ(redirected.str(), "first\n");
}

}  // namespace
