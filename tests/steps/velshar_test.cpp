#include <filesystem>
#include <optional>
#include <string>

#include "assembly_fixture.h"
#include "dygr_route_info_sys.h"

namespace {

using ::testing::Contains;
using ::testing::ContainsRegex;
using ::testing::IsSupersetOf;
using ::testing::Not;
using enum IASMMDB_PARSE_SECTION_TYPE;

// Routing owns CRAM bits 0 to 7, and the block "flags" bits 8 and 9.
SAMPLE_DEVICE describe() {
  SAMPLE_DEVICE device("vs1", "velshar");
  device.add_block_type("cell").add_enumeration("label", {{"PLAIN", ""}});
  device.add_block_type("flags").in_section(CRAM, 2).add_bit("a").add_bit("b").m_has_intent = false;
  SAMPLE_SECTOR_TYPE& core = device.add_sector_type("default").add_section(CRAM, 4, 4).add_section(OPTION, 8);
  core.add_section(CFF, 8).add_section(ERAM, 2, 4).add_section(MCU, 8);
  core.place("cell0", "cell", {});
  core.place("flags0", "flags", {{CRAM, 2, 0}});
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");

  device.m_routing_nodes = {
      {"a", {}, {{"wire", {{0, true}, {1, false}}}, {"b", {{7, false}}}}},
      {"b", {}, {{"wire", {{0, false}, {2}}}, {"sink", {{3, false}}}, {"a", {{6, true}}}}},
      {"wire", {}, {{"sink", {{3, false}, {4, true}}}, {"a", {{6, false}, {7, true}}}}},
      {"sink", {{3, true}, {4, false}, {5}}, {}, true},
  };
  device.m_rpi_keys = {{-5, "cell0", "flags0", "a"},
                       {9, "cell0", "flags0", "a"},
                       {10, "cell0", "flags0", "b"},
                       {20, "cell0", "nobody", "a"},
                       {21, "cell0", "flags0", "nothing"}};
  return device;
}

enum ELEMENT { A, B, WIRE, SINK };

std::string node(int element, std::optional<int> parent = std::nullopt) {
  return "routing_node { element: " + std::to_string(element) + (parent ? " parent: " + std::to_string(*parent) : "") +
         " } ";
}

std::string cell(const std::string& rpi) {
  return "sector { name: 'CORE_0_0' instance { uid: 'cell0' type: 'cell' " + rpi + " } } ";
}

class Velshar : public ::testing::Test {
 protected:
  std::string assemble(const std::string& design) {
    TEST_ASSEMBLY assembly("part: 'vs1_part' " + design);
    assembly.assemble();
    return assembly.bits(CRAM, 0, 10);
  }

  SCOPED_DEVICES m_devices{{describe()}};
};

TEST_F(Velshar, ConnectionsComeFirstAndDefaultsFillIn) {
  const std::pair<std::string, const char*> cases[] = {
      {node(A), "xxx10xxxxx"},
      {node(A) + node(SINK), "xxx10xxxxx"},
      {node(SINK) + node(A, 0), "xxx10xxxxx"},
      {node(A) + node(WIRE, 0) + node(SINK, 1), "10x01xxxxx"},
      // Where connections disagree, the one met first stays.
      {node(B) + node(A) + node(WIRE, 1) + node(WIRE, 0), "00110xxxxx"},
      // The subtree of the first child comes before the second child, whatever the order of the list.
      {node(A) + node(WIRE, 0) + node(B, 0) + node(A, 2) + node(A, 1), "10x10x01xx"},
  };
  for (const auto& [forest, bits] : cases) {
    EXPECT_EQ(assemble(forest), bits) << forest;
  }
}

TEST_F(Velshar, RefusesAForestThatDoesNotFitTheGraph) {
  for (const int element : {-1, 4, -2147483647}) {
    EXPECT_INPUT_ERROR(assemble(node(A) + node(element, 0)), "dest_gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_INPUT_ERROR(assemble(node(element) + node(A, 0)), "src_gid != DEV_ILLEGAL_GLOBAL_ID");
  }
  // B drives the sink's bit 3 only, and the sink's defaults hold bit 4 too.
  EXPECT_INPUT_ERROR(assemble(node(B) + node(SINK, 0)),
                     "routing node 1 of the design, element 3 driven by node 0, element 1: the connection leaves the "
                     "element's default bit at flat address 4 without a value, and an element in use takes nothing "
                     "from its defaults: m_listener->is_bit_set_routing(flat_bit_address)");
  EXPECT_INPUT_ERROR(assemble(node(A) + node(4, 0)),
                     "routing node 1 of the design, element 4 driven by node 0, element 0: dest_gid");
}

TEST_F(Velshar, GraphIsLoadedOnceAndOnlyForAForest) {
  TEST_ASSEMBLY assembly("part: 'vs1_part' " + node(A));
  {
    const PROFILE_CAPTURE profile;
    assembly.assemble();
    EXPECT_THAT(profile.steps(), IsSupersetOf({"assemble_crf_bits", "load_crf_bits", "assemble_rpi_bits"}));
  }
  const std::string graph = m_devices.folder().path(std::string("velshar/vs1/") + DYGR_FILE_NAME);
  ASSERT_TRUE(std::filesystem::remove(graph));
  const PROFILE_CAPTURE profile;
  assembly.assemble();

  const DEBUG_CAPTURE debug(MSG_D_MIN);
  EXPECT_EQ(assemble(cell("rpi { key: 10 value: true }")), "xxxxxxxxx1");
  EXPECT_THAT(debug.lines(), Contains("WARNING: No CRF RE NETWORK in the design"));
  EXPECT_THAT(profile.steps(), Not(Contains("load_crf_bits")));
  EXPECT_INPUT_ERROR(assemble(node(A)), graph);
}

TEST_F(Velshar, GreaterRpiKeyIsWrittenLast) {
  EXPECT_EQ(assemble(cell("rpi { key: 9 value: false } rpi { key: -5 value: true }")), "xxxxxxxx0x");
  EXPECT_INTERNAL_ERROR(assemble(cell("rpi { key: 20 }")), "Unknown re_uid=nobody");
  EXPECT_INTERNAL_ERROR(assemble(cell("rpi { key: 21 }")), "Unknown re_signal=nothing");
}

TEST_F(Velshar, StatisticsCountEveryBitThatIsWalked) {
  const SCOPED_WORKING_DIRECTORY here(m_devices.folder().path());
  const SCOPED_SETTING statistics("asm2_print_statistics", "on");
  // Two bits of the connection, and three of the node with defaults, of which one is not encoded.
  assemble(node(A) + node(WIRE, 0) + cell("rpi { key: 10 }"));
  const std::string log = read_file("asm2_statistics.log");
  EXPECT_THAT(log, ContainsRegex("crf[^0-9]+0[^0-9]+0[^0-9]+5[^0-9]"));
  EXPECT_THAT(log, ContainsRegex("rpi[^0-9]+0[^0-9]+0[^0-9]+1[^0-9]"));
}

}  // namespace
