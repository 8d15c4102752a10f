/*
 * Builds small devices, loads them and checks what the loader derives from them. Attributes lead
 * to bits and bits to abits, and the loader also builds the way back: aliases per bit, aliases per
 * address and the attributes that control an abit. On top of these links come matching bit values
 * to a named setting, turning coordinates into section offsets, and listing the positions that a
 * placed block would write. Most expectations are indexes, so they depend on the order in which
 * the samples add their elements.
 */
#include "database_fixture.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using testing::ElementsAre;

TEST(BlockType, LinksAttributesBitsAndAbits) {
  SAMPLE_DEVICE device("dev", "ORVIK");
  SAMPLE_BLOCK_TYPE& type = device.add_block_type("lut").in_section(CRAM, 2);
  type.add_vector("mask", 3, {"c", "b", "b"}).add_enumeration("mode", {{"OFF", "l-"}, {"ON", "1h"}}, {"a", "b"});
  type.abit("c").m_is_excluded = true;
  type.abit("c").m_a0 = 1;  // where "a" lies
  // A bit without an abit is allowed. Its abit index and its image position are then both -1.
  type.m_bits.push_back({"lonely", false});
  std::swap(type.m_abits[0], type.m_abits[1]);  // bits: c, b, a; abits: b, c, a
  const LOADED_DEVICE db(device);
  const ASMMDB_ITYPE_BLOCK& block = db.block("lut");

  EXPECT_EQ(db.factory().get_family("dev").str(), "orvik");
  EXPECT_TRUE(db.factory().get_family("lut").is_null());

  const ASMMDB_ITYPE_A2B_ROW& mode = db.get(block.get_a2b(), "mode");
  EXPECT_EQ(mode.get_kind(), ASMMDB_ITYPE_A2B_ROW::CUSTOM);
  EXPECT_THAT(mode.get_bit_indexes(), ElementsAre(2, 1));
  EXPECT_THAT(mode.get_bit_names(), ElementsAre(db["a"], db["b"]));
  // One code for each bit, in the order of the attribute's bits: "l-" gives 1 and 0, "1h" gives 4
  // and 2.
  EXPECT_THAT(mode.get_settings(), ElementsAre(ElementsAre(1, 0), ElementsAre(4, 2)));
  EXPECT_EQ(mode.find_setting(db["ON"]), &mode.get_settings()[1]);
  // "mask" is a known symbol but no setting of this attribute, so the search has to stay within
  // the row.
  EXPECT_EQ(mode.find_setting(db["mask"]), nullptr);
  EXPECT_EQ(block.get_a2b().get(0).get_kind(), ASMMDB_ITYPE_A2B_ROW::DIRECT);
  EXPECT_EQ(block.get_attributes().get(1).get_bcm_position(), 1);

  EXPECT_EQ(block.get_bits().get(0).get_abit_index(), 1);
  EXPECT_TRUE(block.get_bits().get(0).is_excluded());
  EXPECT_EQ(block.get_bits().get(3).get_abit_index(), -1);
  EXPECT_EQ(block.get_bits().get(3).get_image_position(), -1);

  using BIT = ASMMDB_TYPE_BIT_ALIAS;
  using ADDRESS = ASMMDB_TYPE_ADDRESS_ALIAS;
  // Each entry holds bit, attribute and position, sorted in that order. Bit 1, "b", appears twice
  // for the vector "mask", at positions 1 and 2, and once for "mode", where -1 says that an
  // enumeration has no position.
  EXPECT_THAT(block.get_bit_aliases(),
              ElementsAre(BIT{0, 0, 0}, BIT{1, 0, 1}, BIT{1, 0, 2}, BIT{1, 1, -1}, BIT{2, 1, -1}));
  // "c" and "a" share the address 1, 0 and both stay in the list, as abits 1 and 2.
  EXPECT_THAT(block.get_address_aliases(),
              ElementsAre(ADDRESS{CRAM, 0, 1, 0}, ADDRESS{CRAM, 1, 0, 1}, ADDRESS{CRAM, 1, 0, 2}));
  EXPECT_THAT(db.get(block.get_abits(), "b").get_controlling_attributes(), ElementsAre(db["mask"], db["mode"]));
}

TEST(BlockType, MatchesTheExactSettingBeforeOneWhoseStrongBitsAgree) {
  SAMPLE_DEVICE device("dev", "orvik");
  device.add_block_type("lut").add_enumeration("mode", {{"LOOSE", "1l-"}, {"EXACT", "1h0"}, {"ZERO", "000"}});
  const LOADED_DEVICE db(device);
  const ASMMDB_ITYPE_A2B_ROW& row = db.block("lut").get_a2b().get(0);

  // LOOSE comes first and its strong 1 agrees, but its weak l does not, so EXACT wins. With the
  // last bit true, the strong 0 of EXACT disagrees and LOOSE is what remains. Too few bits match
  // nothing.
  EXPECT_EQ(row.match_setting({true, true, false}), db["EXACT"]);
  EXPECT_EQ(row.match_setting({true, true, true}), db["LOOSE"]);
  EXPECT_EQ(row.match_setting({false, false, false}), db["ZERO"]);
  EXPECT_EQ(row.match_setting({false, true, false}), ASMMDB_SYMBOL());
  EXPECT_EQ(row.match_setting({true, false}), ASMMDB_SYMBOL());
}

TEST(BlockType, EachChainedKindUsesItsOwnMapping) {
  // For chain 1 and place 3, scan chains give 10 + 3 = 13 and bus chains 20 + 3 = 23. The last two
  // kinds ignore the chain and give 3, so the missing chain 2 does not turn their answer into -1.
  const std::pair<SAMPLE_KIND, int> offsets[] = {{OPTION, 13},  {SHADOW_OPTION, 13}, {CFF, 13},      {MCU, 13},
                                                 {BEADBUS, 23}, {IOCSR, 23},         {BEADBUS_0, 3}, {BEADBUS_1, 3}};
  for (const auto& [kind, offset] : offsets) {
    const std::string name = ASMMDB_TYPE_NSPACE(kind).get_name();
    const LOADED_DEVICE db("family: 'f' block_types { name: 'b' sections { kind: '" + name +
                           "' widths: 30 scan_chains: [0, 10] bus_chains: [0, 20] } }");
    const ASMMDB_ITYPE_BOUNDS& bounds = db.block("b").get_abits().get_bounds();
    EXPECT_EQ(bounds.get_offset(kind, {1, 1, 3}), offset) << name;
    EXPECT_EQ(bounds.get_offset(kind, {1, 2, 3}), offset == 3 ? 3 : -1) << name;
    EXPECT_EQ(bounds.get_offset(kind, {1, 1, 30}), -1) << name;
  }
}

TEST(AbitsMask, YieldsOnceWhatPlacementWouldWrite) {
  SAMPLE_DEVICE device("dev", "orvik");
  SAMPLE_BLOCK_TYPE& type = device.add_block_type("router").in_section(CRAM, 4);
  type.add_vector("z/select", 3).add_vector("a/select", 2, {"z_select_1", "own"}).add_vector("unused/select", 1);
  type.in_section(HIPI, 1).add_vector("a/delay", 1).add_prefix("z").add_prefix("a").add_prefix("unused");
  // Neither of these may show up in the result: an excluded abit, and one that a prefix lists but
  // no bit names.
  type.abit("z_select_2").m_is_excluded = true;
  type.m_abits.push_back({"nameless", CRAM, 1, 3});
  type.m_prefixes["a"].push_back("nameless");
  SAMPLE_SECTOR_TYPE& sector = device.add_sector_type("default").add_section(CRAM, 4, 10).add_section(HIPI, 2, 3);
  sector.place("both", "router", {{CRAM, 0, 0}, {HIPI, 1, 2}});
  sector.place("cram_only", "router", {{CRAM, 2, 5}});
  sector.place("skipped", "router", {{CRAM, 0, 4}}).m_is_skipped = true;
  const LOADED_DEVICE db(device);

  const auto description = db.block("router").create_abits_description();
  EXPECT_THAT(description->get_prefixes(), ElementsAre("a", "unused", "z"));
  const auto mask = description->create_mask();
  const auto positions = [&](int pblock, const std::vector<int>& prefixes) {
    // The order matters: bind to a placed block, reset, add prefixes, finish, and only then call
    // next() until END. One mask serves several blocks this way.
    mask->bind(db.sector_type().get_pblocks().get(pblock));
    mask->reset();
    for (const int prefix : prefixes) {
      mask->add_prefix(prefix);
    }
    mask->finish();
    std::string text;
    for (ASMMDB_TYPE_DPOS position = mask->next(); position != ASMMDB_ITYPE_ABITS_MASK::END; position = mask->next()) {
      text += printed(position) + ' ';
    }
    return text;
  };
  // Prefix numbers follow the sorted names, so 0 is "a" and 2 is "z". Both use z_select_1, yet
  // CRAM[1] comes once. HIPI[5] is 1 * 3 + 2.
  EXPECT_EQ(positions(0, {0, 2}), "CRAM[0] CRAM[1] CRAM[3] HIPI[5] ");
  // The origin is 2 * 10 + 5 = 25, so the abits at 1 and 3 give 26 and 28. Without a HIPI origin,
  // "a/delay" has no position.
  EXPECT_EQ(positions(1, {0}), "CRAM[26] CRAM[28] ");
  EXPECT_EQ(positions(2, {0, 2}), "");
  EXPECT_THROW(mask->add_prefix(3), std::out_of_range);
}

}  // namespace
