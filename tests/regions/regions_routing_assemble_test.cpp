/*
 * Turns the routing paths that partitions name into CRAM bits of their regions, on a tiny device
 * with two blocks in one row, and reads that row back. The assembler translates each design model
 * path into a device database prefix and sets the prefix's bits in the partition's region. Pr
 * assembly also gives static bits to region 0 and refuses a bit claimed by two other regions,
 * while asd assembly does neither. The fixtures vary the partition text; their base builds
 * devices, assembly and bit tables, each needed by the next. The asd test also depends on the
 * process-wide debug stream, which decides whether overlaps are counted.
 */
#include <sstream>

#include "asm2_iinstance.h"
#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "fake_regions_analyzer.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_crf_assemble.h"
#include "regions/asm2_regions_vdebug.h"
#include "tiny_device.h"

namespace {

using ::testing::HasSubstr;

// The tiny device with a switch in its free row. Its design model knows the paths anchor, extra, mux0 and mux1, in
// that order, which is not the order of its attributes; the device database has no prefix "extra". Each path drives
// the bits at these addresses:
//   mux1/select    0, 1
//   anchor/select  2       STATIC when ON
//   mux0/select    3, 4
SAMPLE_DEVICE device_with_switch() {
  SAMPLE_DEVICE device = tiny_device("tiny", "orvik");
  SAMPLE_BLOCK_TYPE& type = device.add_block_type("switch").in_section(SAMPLE_KIND::CRAM, 5);
  // The order of these calls fixes the addresses: mux1's two bits come first, then anchor's one,
  // then mux0's two. Reordering them changes every expected string below.
  type.add_enumeration("mux1/select", {{"OFF", "00"}, {"IN0", "10"}})
      .add_prefix("mux1")
      .add_enumeration("anchor/select", {{"OFF", "0"}, {"ON", "1", {"STATIC"}}}, {"anchor_select_0"})
      .add_prefix("anchor")
      .add_enumeration("mux0/select", {{"OFF", "00"}, {"IN0", "10"}})
      .add_prefix("mux0");
  // This makes "extra" a path of the design model without any attribute, so a partition may name
  // it although it has no bits.
  type.m_empty_children = {"extra"};
  device.sector_type("default").place("sw0", "switch", {{SAMPLE_KIND::CRAM, 7}});
  // A block whose one path the device database does not know as a prefix, at addresses 5 to 7.
  device.add_block_type("bare")
      .in_section(SAMPLE_KIND::CRAM, 3)
      .add_enumeration("only/select", {{"OFF", "0"}, {"ON", "1"}});
  // The third number starts the block at address 5, right after the switch's five bits, so both
  // fit into row 7 without meeting.
  device.sector_type("default").place("bare0", "bare", {{SAMPLE_KIND::CRAM, 7, 5}});
  return device;
}

// Each call makes one record. Two calls for the same block give it two records, which is how
// StaticClaim names mux1 twice.
std::string routing(const std::vector<std::string>& paths, const std::string& uid = "sw0") {
  std::string text = "routing_block { uid: '" + uid + "'";
  for (const std::string& path : paths) {
    text += " path: '" + path + "'";
  }
  return text + " }";
}

class RoutingAssemble2 : public ::testing::Test {
 protected:
  explicit RoutingAssemble2(const std::string& partitions)
      : m_devices({device_with_switch()}),
        m_assembly(core_design_text(instance_text("sw0", "switch") + instance_text("bare0", "bare")) + partitions),
        m_bits(vantor_create_pr_bcm_bits(m_assembly.project().get_dbcm_device(), instance(),
                                         ASM2_IREGIONS_BCM_BITS::PR)) {}

  ASMM_IINSTANCE& instance() { return *m_assembly.instance().get_asmm_iinstance(); }

  // Assembles the routing of every partition of that kind into fresh regions.
  std::unique_ptr<ASM2_IPR_REGIONS> assemble(bool is_pr = true) {
    const ASM2_IPARTITIONS& partitions =
        is_pr ? m_assembly.project().get_pr_partitions() : m_assembly.project().get_asd_partitions();
    auto regions = vantor_create_empty_regions(m_assembly.device(), partitions.get_npartitions());
    FAKE_REGIONS_ANALYZER analyzer(*regions);
    const DBCM_DEVICE& dbcm = m_assembly.project().get_dbcm_device();
    // Only the pr assembler takes the bit tables; they were created for the PR kind.
    const auto assembler = is_pr ? vantor_create_pr_crf_assemble2(dbcm, *m_bits, instance(), m_debug)
                                 : vantor_create_asd_crf_assemble2(dbcm, instance(), m_debug);
    assembler->assemble(partitions, *regions, analyzer);
    return regions;
  }

  // Which of the row's eight addresses the region holds.
  std::string held(ASM2_IPR_REGIONS& regions, int region) {
    std::string text;
    const ASMMDB_ITYPE_SECTOR& type = m_assembly.device().get_sector(0, 0, {}).get_type();
    for (std::uint32_t address = 0; address < 8; ++address) {
      // Row 7 is where both blocks are placed. Bits set in another row or sector would not show
      // here.
      const ASMMDB_TYPE_DPOS position = type.get_position(IASMMDB_PARSE_SECTION_TYPE::CRAM, 7, address);
      text += regions.get_pr_region(region).get_pr_sector(0, 0).get_bit(position) ? '1' : '0';
    }
    return text;
  }

  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
  // Has to stay below m_assembly: its initializer calls instance(), which reads the assembly that
  // must already be built.
  std::unique_ptr<ASM2_IREGIONS_BCM_BITS> m_bits;
  std::ostringstream m_debug;
};

class PrRouting : public RoutingAssemble2 {
 protected:
  PrRouting()
      : RoutingAssemble2("pr { partition { name: 'static' } partition { name: 'a' " + routing({"mux0", "extra"}) +
                         " } }") {}
};

// mux0 gives region 1 addresses 3 and 4. No partition names anchor, yet its address 2 goes to
// region 0, because the device data marks it static. That bit has its own line in the debug text
// and is not part of a's count of 2.
TEST_F(PrRouting, SetsThePathsBitsAndGivesTheStaticRegionTheStaticBits) {
  const auto regions = assemble();
  // "extra" is unknown to the device database and sets nothing.
  EXPECT_EQ(held(*regions, 1), "00011000");
  EXPECT_EQ(held(*regions, 0), "00100000");
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 1 static-only CRAM bits\n"));
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 2 CRAM bits for a - 0 overlaps\n"
                                       "Regions CRF assemble sets 0 HIPI bits for a\n"));
}

class UnknownPrefixes : public RoutingAssemble2 {
 protected:
  UnknownPrefixes()
      : RoutingAssemble2("pr { partition { name: 'static' } partition { name: 'a' " + routing({"only"}, "bare0") +
                         routing({"mux1"}) + " } }") {}
};

// The type "bare" has no prefix to translate to, so its record sets nothing, but the partition is
// not given up: mux1 in the next record still sets addresses 0 and 1.
TEST_F(UnknownPrefixes, LeaveABlockTypeWithoutCommonPrefixesOutAndAreTold) {
  const SCOPED_SETTING translation("debug_regions_routing_translation", "on");
  const auto regions = assemble();
  EXPECT_EQ(held(*regions, 1), "11000000");
  EXPECT_THAT(m_debug.str(), HasSubstr(" Unable to compose DBCM to ASMMDB prefixes for bare\n"));
  // The missing list starts with its empty placeholder.
  EXPECT_THAT(m_debug.str(), HasSubstr(" Missing dbcm prefix = \n Missing dbcm prefix = extra\n"));
  // mux1 has index 3 in the design model (anchor 0, extra 1, mux0 2, mux1 3) but 2 on the device
  // database's side, so an index must be translated before it is used there.
  EXPECT_THAT(m_debug.str(), HasSubstr("PR CRF assemble - set dbcm prefix 3 as abits prefix 2\n"));
}

class StaticClaim : public RoutingAssemble2 {
 protected:
  StaticClaim()
      : RoutingAssemble2("pr { partition { name: 'static' } partition { name: 'a' " + routing({"anchor", "mux1"}) +
                         routing({"mux1"}) + " } }") {}
};

// Region a names anchor, but address 2 stays with region 0 and is neither an error nor an overlap.
// The second mux1 record finds 0 and 1 already set by the same region and adds nothing, so the
// count is 2 rather than 4.
TEST_F(StaticClaim, StaysWithTheStaticRegionAndABitIsTakenOnce) {
  const auto regions = assemble();
  EXPECT_EQ(held(*regions, 0), "00100000");
  EXPECT_EQ(held(*regions, 1), "11000000");
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 2 CRAM bits for a - 0 overlaps\n"));
}

class TwoRegionsClaim : public RoutingAssemble2 {
 protected:
  TwoRegionsClaim()
      : RoutingAssemble2("pr { partition { name: 'static' } partition { name: 'a' " + routing({"mux0"}) +
                         " } partition { name: 'b' " + routing({"mux0"}) + " } }") {}
};

// Both regions ask for addresses 3 and 4, which pr refuses; AsdRouting shows the same claim
// accepted.
TEST_F(TwoRegionsClaim, OneBitIsAnInputError) {
  EXPECT_INPUT_ERROR(assemble(), "Illegal routing bit overlaps. Refer to Assembler debug dump for more information");
}

class AsdRouting : public RoutingAssemble2 {
 protected:
  AsdRouting()
      : RoutingAssemble2("asd { partition { name: 'root' } partition { name: '1' " + routing({"mux0", "anchor"}) +
                         " } partition { name: '2' " + routing({"mux0"}) + " } }") {}
  // The stream belongs to the process, so leaving it open would carry its state into later tests.
  ~AsdRouting() override { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }
};

TEST_F(AsdRouting, SharesBitsAndCountsOverlapsOnlyForTheDebugStream) {
  for (const bool is_vdebug : {false, true}) {
    const SCOPED_SETTING debug("asm2_debug_msg", is_vdebug ? "on" : "off");
    // An already open log would be kept by the open call below, so each pass closes first and
    // starts under its own setting.
    ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
    ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_assembly.folder().path("top.smh").c_str());
    // Clears the previous pass's text, so that the check below sees this pass's counts alone.
    m_debug.str("");
    const auto regions = assemble(false);
    // No static-only step: the root region gets nothing.
    EXPECT_EQ(held(*regions, 0), "00000000");
    // Address 2 stays with the region that names anchor, where the pr assembler would leave it to
    // region 0.
    EXPECT_EQ(held(*regions, 1), "00111000");
    EXPECT_EQ(held(*regions, 2), "00011000");
    // Regions 1 and 2 share addresses 3 and 4, hence 2. With debugging off the bits are shared
    // just the same and the line says 0, so a 0 there does not prove the regions disjoint.
    const std::string overlaps = is_vdebug ? "2" : "0";
    EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 3 CRAM bits for 1 - " + overlaps + " overlaps\n"));
  }
}

}  // namespace
