/*
 * Loads a design text with PR and ASD regions and checks what the regions hold afterwards. The
 * fixture installs the devices, then load() puts a fixed sector of instances ahead of the region
 * text and reads the file as a design. Block, path and attribute names are checked against the
 * design and its intents, paths and attributes become indexes into sorted lists, and text that
 * names something absent or unusable is refused.
 */
#include "dbcm_design.h"
#include "scoped_devices.h"
#include "tiny_device.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

// The tiny device with a routing block in row 7, whose intent lists its paths out of text order, a power tile beside
// it, whose HIGH speed makes HSLP bits, and a RAM.
SAMPLE_DEVICE device_with_router() {
  SAMPLE_DEVICE device = tiny_device();
  // zeta is declared before alpha, so declared and sorted order differ and a mix-up of the two
  // shows in the path indexes.
  device.add_block_type("router")
      .in_section(SAMPLE_KIND::CRAM, 4)
      .add_enumeration("zeta/select", {{"OFF", "0"}, {"ON", "1"}})
      .add_prefix("zeta")
      .add_enumeration("alpha/select", {{"OFF", "0"}, {"ON", "1"}})
      .add_prefix("alpha");
  device.m_sector_types.at(0).place("r0", "router", {{SAMPLE_KIND::CRAM, 7}});
  device.add_block_type("power")
      .in_section(SAMPLE_KIND::CRAM, 4)
      .add_enumeration("speed", {{"LOW", "00"}, {"HIGH", "11", {"HSLP"}}});
  // The tile starts 4 bits along row 7, just past the router's 4 bits.
  device.m_sector_types.at(0).place("tile0", "power", {{SAMPLE_KIND::CRAM, 7, 4}});
  device.add_block_type("ram").in_section(SAMPLE_KIND::ERAM, 8).add_vector("contents", 8);
  device.m_sector_types.at(0).add_section(SAMPLE_KIND::ERAM, 1, 8).place("ram0", "ram", {{SAMPLE_KIND::ERAM, 0}});
  return device;
}

// tile0 has no instance here, which the power tile check in the first test relies on.
const std::string INSTANCES = instance_text("lut0", "lut") + instance_text("lut1", "lut") +
                              instance_text("r0", "router") + instance_text("ram0", "ram");

class Regions : public ::testing::Test {
 protected:
  DBCM_DESIGN load(const std::string& partitions) const {
    return DBCM_DESIGN(m_folder.write("top.design", design_text(sector_text("CORE_0_0", INSTANCES) + partitions)));
  }

  SCOPED_DEVICES m_devices{{device_with_router()}};
  TEMP_FOLDER m_folder;
};

TEST_F(Regions, ReadsWhatEachRegionListsAndResolvesNamesToIndexes) {
  const DBCM_DESIGN design = load(R"(
      pr { revision_name: "top.msf" initialized_ram: "ram0"
           partition { name: "static" block: "lut1" }
           partition { name: "a" block: "lut0" routing: 2147483653 power_tile: "tile0"
                       routing_block { uid: "r0" path: "zeta" path: "alpha" }
                       restricted_block { uid: "lut0" attribute { name: "keep" value: "LOW" value: "HIGH" } attribute { name: "mask" } }
                       revision { base_msf_path: "base/top.static.msf" pr_bitstream_id: 5 pr_bitstream_id: 9
                                  design_hash: "\x0a\xff" hpr_marker: 3 use_cmsf: true } } }
      asd { partition { name: "root" block: "lut0" } partition { name: "7" block: "lut0" } })");

  const DBCM_DESIGN_REGIONS& pr = design.get_pr_regions();
  ASSERT_EQ(pr.get_nregions(), 2);
  EXPECT_EQ(pr.revision_name, "top.msf");
  // Regions keep text order, and the index is the place in that order: in the ASD list below, the
  // region named 7 has index 1.
  EXPECT_EQ(pr.get_name(0), "static");
  EXPECT_EQ(pr.get_name(1), "a");
  EXPECT_THAT(pr.get_blocks(1), ElementsAre(DBCM_SYMBOL("lut0")));
  EXPECT_THAT(pr.get_initialized_ram(), ElementsAre(DBCM_SYMBOL("ram0")));
  // 2147483653 is 2^31 + 5, too large for a signed 32-bit int, so the value has to be kept
  // unsigned.
  EXPECT_THAT(pr.get_routing(1), ElementsAre(0x80000005U));
  // A power tile need not be an instance of the design.
  EXPECT_THAT(pr.get_power_tiles_blocks(1), ElementsAre(DBCM_SYMBOL("tile0")));

  // Paths count among the sorted prefixes "alpha", "zeta".
  EXPECT_THAT(pr.get_routing_blocks(1), ElementsAre(Pair(DBCM_SYMBOL("r0"), ElementsAre(1, 0))));

  // Attributes count among the sorted flat names "force", "keep", "loan__mode", "mask", ... The values are in text
  // order.
  EXPECT_THAT(
      pr.get_restricted_blocks(1),
      ElementsAre(Pair(DBCM_SYMBOL("lut0"), ElementsAre(Pair(1, ElementsAre(DBCM_SYMBOL("HIGH"), DBCM_SYMBOL("LOW"))),
                                                        Pair(3, IsEmpty())))));

  const DBCM_REGION_REVISION& revision = pr.regions.at(1).revision;
  // A relative base path is joined to the folder of the design file. Region 0 gives no revision,
  // so its path stays empty rather than becoming the bare folder.
  EXPECT_EQ(revision.base_msf_path, m_folder.path("base/top.static.msf"));
  EXPECT_THAT(revision.pr_bitstream_ids, ElementsAre(5U, 9U));
  // The raw string passes the backslashes on, and the text reader turns them into the two bytes
  // 0x0A and 0xFF.
  EXPECT_EQ(revision.design_hash, "\x0a\xff");
  EXPECT_EQ(revision.hpr_marker, 3U);
  EXPECT_TRUE(revision.use_cmsf);
  EXPECT_TRUE(pr.regions.at(0).revision.base_msf_path.empty());

  ASSERT_EQ(design.get_asd_regions().get_nregions(), 2);
  EXPECT_EQ(design.get_asd_regions().get_name(1), "7");
}

TEST_F(Regions, ADesignWithoutRegionsHasNone) {
  const DBCM_DESIGN design = load("");
  // Both getters still answer when the text has no regions, each with an empty list.
  EXPECT_EQ(design.get_pr_regions().get_nregions(), 0);
  EXPECT_EQ(design.get_asd_regions().get_nregions(), 0);
}

TEST_F(Regions, RefusesWhatTheDesignOrItsIntentsLack) {
  // A partition without a name is reported by its index, counted from 0. Positions are
  // line:column, counted from 1, of the offending field: in the power tile case 76 characters come
  // before the second power_tile, hence 12:77. The first power tile there is a valid one, so the
  // error has to point at the second.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"pr { partition { name: 'a' } partition { name: 'a' } }", "partition a is named twice"},
      {"pr { partition { block: 'lut0' } }", "partition 0 has no name"},
      {"pr { partition { name: 'a' routing_block { uid: 'r0' path: 'beta' } } }",
       "partition a: routing block r0 has no path \"beta\""},
      {"pr { partition { name: 'a' routing_block { uid: 'r9' } } }", "the design has no instance r9"},
      {"pr { partition { name: 'a' restricted_block { uid: 'lut0' attribute { name: 'hold' } } } }",
       "restricted block lut0 has no attribute \"hold\""},
      {"pr { partition { name: 'a' restricted_block { uid: 'lut0' attribute { name: 'keep' value: 'MID' } } } }",
       "attribute \"keep\" of restricted block lut0 has no value \"MID\""},
      {"asd { partition { name: 'root' } partition { name: 'root' } }", "partition root is named twice"},
      // What a region would take and do nothing with.
      {"pr { partition { name: 'static' } partition { name: 'a' power_tile: 'tile0' power_tile: 'lut1' } }",
       "top.design:12:77: partition a: power tile lut1 is no power tile: its type lut makes no HSLP bits, only tile0, "
       "core_0_1_tile0"},
      {"pr { initialized_ram: 'ram0' initialized_ram: 'lut1' }",
       "top.design:12:30: initialized RAM: block lut1 of type lut is no RAM: it has no ERAM bits to hold initial "
       "contents"},
      {"asd { initialized_ram: 'ram0' partition { name: 'root' } }",
       "top.design:12:7: initialized RAM belongs to the PR regions, and an ASD region takes none"},
      {"asd { partition { name: 'root' } partition { name: '3' restricted_block { uid: 'lut0' } } }",
       "top.design:12:56: partition 3: restricted blocks belong to PR regions, and an ASD region takes none"},
      {"asd { partition { name: 'root' revision { } } }",
       "top.design:12:32: partition root: a revision belongs to a PR region, and an ASD region takes none"},
  };
  for (const auto& refused : cases) {
    EXPECT_THAT(input_error_of([&] { load(refused.first); }), AllOf(HasSubstr("top.design"), HasSubstr(refused.second)))
        << refused.first;
  }
}

}  // namespace
