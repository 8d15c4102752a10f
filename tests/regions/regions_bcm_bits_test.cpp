/*
 * Checks the bits that are collected for each block type from the tagged values of its attributes,
 * and the lent bits and lenders that are kept apart from them. A parameterized fixture runs the
 * same cases on Orvik and Velshar over the tiny device with one extra block type; a last test
 * reads the Orvik sample. The designs name no blocks, since the lists go by block type. The create
 * call does the collecting, so the bundle and the debug capture must be set up before it.
 */
#include <algorithm>
#include <array>

#include "asm2_iinstance.h"
#include "assembly_fixture.h"
#include "dbcm_device_data.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_vdebug.h"
#include "sample_devices.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tiny device, with a block in its free row whose values carry categories:
//   hold     ON drives both bits strongly high, but hold_1 is excluded; ONE drives hold_0; WEAK drives both weakly.
//   anchor/select  ON is STATIC, which takes every bit of the attribute whatever the value drives.
//   tap/_sel  lent, so that the design model spells it "tap___sel".
SAMPLE_DEVICE device_with_cells(const std::string& family) {
  SAMPLE_DEVICE device = tiny_device("tiny", family);
  SAMPLE_BLOCK_TYPE& cell = device.add_block_type("cell").in_section(SAMPLE_KIND::CRAM, 8);
  cell.add_enumeration(
          "hold",
          {{"OFF", "00"}, {"ON", "11", {"LATCHOFF"}}, {"ONE", "10", {"LATCHOFF"}}, {"WEAK", "hh", {"LATCHOFF"}}})
      .add_enumeration("anchor/select", {{"OFF", "00"}, {"ON", "10", {"STATIC"}}})
      .add_enumeration("tap/_sel", {{"OFF", "0"}, {"ON", "1"}});
  // An excluded bit still has its place in the value strings: ON is written 11 and yet gives
  // hold_0 alone.
  cell.abit("hold_1").m_is_excluded = true;
  cell.attribute("tap/_sel").m_is_lent = true;
  device.sector_type("default").place("cell0", "cell", {{SAMPLE_KIND::CRAM, 7}});
  return device;
}

class RegionsBcmBits : public ::testing::TestWithParam<const char*> {
 protected:
  RegionsBcmBits() : m_devices({device_with_cells(GetParam())}), m_assembly(core_design_text("")) {}

  std::unique_ptr<ASM2_IREGIONS_BCM_BITS> collect(ASM2_IREGIONS_BCM_BITS::INFO_TYPE type) {
    return vantor_create_pr_bcm_bits(m_assembly.project().get_dbcm_device(),
                                     *m_assembly.instance().get_asmm_iinstance(), type);
  }
  ASMMDB_SYMBOL symbol(std::string_view name) { return m_assembly.symbol(name); }

  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
};

// Both families must give the same PR and lent lists; the ASD collection is where they differ.
INSTANTIATE_TEST_SUITE_P(Families, RegionsBcmBits, ::testing::Values("orvik", "velshar"));

TEST_P(RegionsBcmBits, CollectTheStronglyHighBitsOfTaggedValues) {
  // ON (11) gives hold_0, as hold_1 is excluded, ONE (10) gives hold_0 again and WEAK (hh) gives
  // nothing. Duplicates are kept, so the LATCHOFF list is hold_0 twice.
  const auto bits = collect(ASM2_IREGIONS_BCM_BITS::PR);
  const ASMMDB_SYMBOL hold_0 = symbol("hold_0");

  // Each tagged value appends its bits; an excluded bit and weak values add nothing.
  EXPECT_THAT(bits->get_pr_bit_list(symbol("cell"), ASM2_DBCM_SYM::LATCHOFF), ElementsAre(hold_0, hold_0));
  EXPECT_THAT(bits->get_pr_bit_list(symbol("lut"), ASM2_DBCM_SYM::FREEZE), ElementsAre(symbol("mux_select_0")));
  // STATIC takes every bit of the attribute, found by its path in the intent.
  EXPECT_THAT(bits->get_pr_bit_list(symbol("cell"), ASM2_DBCM_SYM::STATIC),
              ElementsAre(symbol("anchor_select_0"), symbol("anchor_select_1")));

  EXPECT_TRUE(bits->has_pr_bits(ASM2_DBCM_SYM::LATCHOFF));
  EXPECT_TRUE(bits->has_pr_bits(ASM2_DBCM_SYM::STATIC));
  // The question is put to all block types at once. Lent bits are not part of the answer, so
  // loan_mode_0 does not make BYPASS true here.
  EXPECT_FALSE(bits->has_pr_bits(ASM2_DBCM_SYM::BYPASS));
  EXPECT_THAT(bits->get_pr_bit_list(symbol("cell"), ASM2_DBCM_SYM::FREEZE), IsEmpty());

  ASSERT_NE(bits->get_pr_bits(symbol("cell")), nullptr);
  // Counts categories, not bits: LATCHOFF and STATIC make 2, though their lists have two entries
  // each.
  EXPECT_EQ(bits->get_pr_bits(symbol("cell"))->size(), 2U);
  // Neither a type without an intent nor one without PR attributes has an entry.
  EXPECT_EQ(bits->get_pr_bits(symbol("pin")), nullptr);
  EXPECT_EQ(bits->get_pr_bits(symbol("cs_css")), nullptr);
}

// Each block type's PR bits, by category, and then its lent bits, both in the order of the symbols.
TEST_P(RegionsBcmBits, ListTheirBitsOnTheDebugStream) {
  // With no log stream open, the listing goes to the debug messages that the capture takes in.
  // Both steps must precede collect, which prints it.
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  const auto bits = collect(ASM2_IREGIONS_BCM_BITS::PR);

  using GROUP = std::pair<ASMMDB_SYMBOL, std::vector<std::string>>;
  // Joins the groups in ascending order of their symbols. That order need not follow the spelling,
  // so it is computed here and not written into the expected text.
  const auto text_of = [](std::vector<GROUP> groups) {
    std::ranges::sort(groups, {}, &GROUP::first);
    std::string text;
    for (const auto& [symbol, lines] : groups) {
      for (const std::string& line : lines) {
        text += line + '\n';
      }
    }
    return text;
  };
  // The order of the two categories is likewise asked at run time, so the test holds whichever
  // comes first.
  const bool is_latchoff_first = ASM2_DBCM_SYM::LATCHOFF < ASM2_DBCM_SYM::STATIC;
  std::vector<std::string> latchoff{"  LATCHOFF: hold_0", "  LATCHOFF: hold_0"};
  std::vector<std::string> anchor{"  STATIC: anchor_select_0", "  STATIC: anchor_select_1"};
  std::vector<std::string> cell{"PR related bits for block: cell"};
  for (const auto* part : is_latchoff_first ? std::array{&latchoff, &anchor} : std::array{&anchor, &latchoff}) {
    cell.insert(cell.end(), part->begin(), part->end());
  }
  const std::string pr_text =
      text_of({{symbol("cell"), cell}, {symbol("lut"), {"PR related bits for block: lut", "  FREEZE: mux_select_0"}}});
  const std::string lent_text = text_of({{symbol("cell"), {"LENT bits for block: cell", "  tap__sel_0"}},
                                         {symbol("lut"), {"LENT bits for block: lut", "  loan_mode_0"}}});
  // Compares just the end, because the capture may hold messages from before the listing.
  EXPECT_THAT(debug.text(), ::testing::EndsWith(pr_text + lent_text));
}

TEST_P(RegionsBcmBits, CollectLentBitsByTheirSpelledOutPath) {
  const auto bits = collect(ASM2_IREGIONS_BCM_BITS::PR);
  const ASM2_IREGIONS_LENT_BITS* lent = bits->get_lent_bits();
  ASSERT_NE(lent, nullptr);
  EXPECT_THAT(lent->get_lent_bits(symbol("lut")), ElementsAre(symbol("loan_mode_0")));
  // The bit's name turns the slash of tap/_sel into one underscore, but the design model's path
  // has two, giving tap___sel. A lookup by the bit's spelling alone would miss it.
  EXPECT_THAT(lent->get_lent_bits(symbol("cell")), ElementsAre(symbol("tap__sel_0")));
  EXPECT_THAT(lent->get_lent_bits(symbol("cs_css")), IsEmpty());
  // A block that borrows from nobody gives a null uid, not an error.
  EXPECT_TRUE(lent->get_lender_uid(DBCM_SYMBOL("lut0")).is_null());
}

TEST_P(RegionsBcmBits, OfAsdAreOnlyLentBitsExceptOnVelshar) {
  const auto bits = collect(ASM2_IREGIONS_BCM_BITS::ASD);
  const bool is_velshar = std::string(GetParam()) == "velshar";
  // On Velshar the ASD collection gives the same two LATCHOFF entries as the PR one; on Orvik it
  // gives none. The lent bits come in both cases.
  EXPECT_EQ(bits->has_pr_bits(ASM2_DBCM_SYM::LATCHOFF), is_velshar);
  EXPECT_EQ(bits->get_pr_bit_list(symbol("cell"), ASM2_DBCM_SYM::LATCHOFF).size(), is_velshar ? 2U : 0U);
  ASSERT_NE(bits->get_lent_bits(), nullptr);
  EXPECT_THAT(bits->get_lent_bits()->get_lent_bits(symbol("lut")), ElementsAre(symbol("loan_mode_0")));
}

TEST_P(RegionsBcmBits, KnowNoLendersWithoutTheHostsBundle) {
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  // The bundle is a global, so it is restored before the first assertion; a failing one then
  // cannot leave null behind for other tests.
  DBCM_BUNDLE_SINGLETON::set_bundle(nullptr);
  const auto bits = collect(ASM2_IREGIONS_BCM_BITS::PR);
  DBCM_BUNDLE_SINGLETON::set_bundle(bundle);
  // The result is null, not an empty object, so a caller has to test the pointer before it asks
  // for lent bits.
  EXPECT_EQ(bits->get_lent_bits(), nullptr);
  EXPECT_THAT(bits->get_pr_bit_list(symbol("lut"), ASM2_DBCM_SYM::FREEZE), ElementsAre(symbol("mux_select_0")));
}

}  // namespace

// The Orvik sample's blocks, whose values give each category: logic's "test_mode" ON drives an excluded bit only.
TEST(RegionsBcmBitsOfTheOrvikSample, FollowTheValuesOfItsBlockTypes) {
  const SCOPED_DEVICES devices({sample_orvik()});
  TEST_ASSEMBLY assembly("part: 'OV7A1'");
  const auto bits = vantor_create_pr_bcm_bits(assembly.project().get_dbcm_device(),
                                              *assembly.instance().get_asmm_iinstance(), ASM2_IREGIONS_BCM_BITS::PR);
  const auto list = [&](const char* type, CVSYM category) {
    std::vector<std::string> names;
    for (const ASMMDB_SYMBOL bit : bits->get_pr_bit_list(assembly.symbol(type), category)) {
      names.push_back(bit.str());
    }
    return names;
  };
  EXPECT_THAT(list("logic", ASM2_DBCM_SYM::FREEZE), ElementsAre("freeze_0"));
  EXPECT_THAT(list("logic", ASM2_DBCM_SYM::LUTRAM), ElementsAre("mode_0", "mode_1"));
  EXPECT_THAT(list("logic", ASM2_DBCM_SYM::PRECFG), ElementsAre("preconfigure_0", "preconfigure_1"));
  EXPECT_THAT(list("ram", ASM2_DBCM_SYM::POWERDOWN), ElementsAre("power_0"));
  EXPECT_THAT(list("router", ASM2_DBCM_SYM::BYPASS), ElementsAre("bypass_0"));
  EXPECT_THAT(list("router", ASM2_DBCM_SYM::BYPASS_HIGH), ElementsAre("bypass_1"));
  EXPECT_THAT(list("router", ASM2_DBCM_SYM::STATIC), ElementsAre("anchor_select_0"));
  ASSERT_NE(bits->get_lent_bits(), nullptr);
  const auto& lent = bits->get_lent_bits()->get_lent_bits(assembly.symbol("clock_spine"));
  EXPECT_THAT(lent, ElementsAre(assembly.symbol("tap_select_0"), assembly.symbol("tap_select_1")));
  // The question is put with the borrower's uid: x0y0_tap1 borrows from x0y0_spine.
  EXPECT_EQ(bits->get_lent_bits()->get_lender_uid(DBCM_SYMBOL("x0y0_tap1")), DBCM_SYMBOL("x0y0_spine"));
}
