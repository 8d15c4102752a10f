/*
 * Loads small routing graphs and checks what the route info answers about them, which bits a
 * connection sets, and which translator a device gets. The info is created for a die, a family
 * name and optionally a device, and must load its data before the graph can be queried. Global ids
 * in these tests are a node's index plus 0x80000000. The first tests use a graph written as text,
 * while DeviceTranslator installs sample devices and opens the graph file of the current one. That
 * fixture replaces its die on each open(), so an info is used only until the next call.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asm2_crf_irouting.h"
#include "asm2_idevice.h"
#include "asm2_iroute_info.h"
#include "dev_sys.h"
#include "msg_check.h"
#include "sample_writer.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Nodes are numbered by position: out 0, in 1, wire 2, tie 3. Bit groups are numbered the same way
// within a node, so out reaches in through its group 1 with three bits, and wire through its empty
// group 0.
constexpr char GRAPH[] = R"(
  nodes {
    name: "out"
    groups {}
    groups { bits { flat_address: 7 } bits { flat_address: 8 encoded: true } bits { flat_address: 0x0FFFFFFA } }
    destinations { node: 1 group: 1 } destinations { node: 2 group: 0 }
  }
  nodes { name: "in" element_kind: 1638 groups {} groups { bits { flat_address: 9 encoded: true high: true } }
          exclusion_groups: 1 }
  nodes { name: "wire" element_kind: 5 }
  nodes { name: "tie" element_kind: 1638 }
)";

// The factory returns a raw pointer, which the caller owns. Without a device there is no
// translator to get.
std::unique_ptr<ASM2_IROUTE_INFO> create(DYGR_DIE_INFO& die, const char* family, const DEV_DEVICE* device = nullptr) {
  return std::unique_ptr<ASM2_IROUTE_INFO>(vantor_create_iroute_info(die, family, device));
}

class RouteInfo : public ::testing::Test {
 protected:
  TEMP_FOLDER m_folder;
  // The initializer writes the graph file, so m_folder has to be declared first.
  DYGR_DIE_INFO m_die{m_folder.write("graph", GRAPH)};
};

TEST_F(RouteInfo, VelsharAnswersFromTheLoadedGraph) {
  const auto info = create(m_die, "velshar");
  EXPECT_FALSE(info->is_data_loaded());
  EXPECT_INTERNAL_ERROR(info->has_default_settings(0x80000001), "m_active.is_valid()");
  ASSERT_TRUE(info->load_data());
  EXPECT_TRUE(info->is_data_loaded());

  EXPECT_EQ(info->get_num_nodes(DYGR_FULL_GRAPH), 4);
  // The graph ends at index 3, so this shows that the id is computed without a range check; an id
  // past the end is refused only when it is looked up, as with 0x80000004 below.
  EXPECT_EQ(info->get_global_id(DYGR_FULL_GRAPH, 5), 0x80000005);
  EXPECT_EQ(info->get_string_representation(info->get_node_global_id(DYGR_FULL_GRAPH, 2)), "wire");
  EXPECT_EQ(info->get_destination_bit_group(0x80000000, 0x80000001), 1);
  // Connections have a direction: in does not lead to out, which is told by a negative group and
  // not by an error.
  EXPECT_LT(info->get_destination_bit_group(0x80000001, 0x80000000), 0);
  EXPECT_EQ(info->get_num_exclusion_groups(0x80000001), 1);
  // The second argument counts the node's exclusion groups, and the answer is an index among its
  // bit groups: entry 0 names group 1.
  EXPECT_EQ(info->get_exclusion_bit_group(0x80000001, 0), 1);
  EXPECT_TRUE(info->has_default_settings(0x80000001));
  EXPECT_FALSE(info->has_default_settings(0x80000002));
  const auto [first, last] = info->get_gid_range_for_nodes_with_defaults();
  EXPECT_THAT(std::vector(first, last), ElementsAre(0x80000001, 0x80000003));
  EXPECT_EQ(info->get_cvdl_translator(), nullptr);

  EXPECT_INTERNAL_ERROR(info->get_string_representation(0x80000004), "Unknown global id 0x80000004");
  // Group 1 of in has one bit, so bit 1 is the first past its end.
  EXPECT_INTERNAL_ERROR(info->get_single_bit_flat_address(0x80000001, 1, 1), "Unknown bit 1");
  EXPECT_INTERNAL_ERROR(info->get_global_id(DYGR_GRAPH_TYPE{1}, 0), "graph_type == DYGR_FULL_GRAPH");
  EXPECT_INTERNAL_ERROR(info->get_num_nodes(DYGR_GRAPH_TYPE{1}), "API only available for full graph for now");
}

// The family name is matched exactly, upper and lower case included. For other names loading still
// succeeds and node names work, but a question about bit groups is an internal error.
TEST_F(RouteInfo, AnyOtherFamilyNameHasTheGraphWithoutItsBits) {
  for (const char* family : {"Velshar", "velshar5", ""}) {
    const auto info = create(m_die, family);
    ASSERT_TRUE(info->load_data());
    EXPECT_EQ(info->get_string_representation(info->get_node_global_id(DYGR_FULL_GRAPH, 0)), "out");
    EXPECT_EQ(info->get_cvdl_translator(), nullptr);
    EXPECT_INTERNAL_ERROR(info->get_num_exclusion_groups(0x80000001), "Should not reach here");
  }
}

TEST_F(RouteInfo, LoaderChecksEveryIndex) {
  // A valid base with one node and one module that has one multiplexer and one port. The cases add
  // instances to it, so that the fault under test is the only one.
  const std::string block = "nodes {} modules { multiplexers {} top_level_block { attributes { ports {} } } } ";
  // A field left out reads as 0. Thus "destinations {}" means node 0 and bit group 0, and it fails
  // because that node has no groups; two empty instances fail because their uids are equal.
  const std::pair<std::string, const char*> cases[] = {
      {"nodes { groups {} destinations { node: 1 } }", "refers to node 1"},
      {"nodes { destinations {} }", "refers to bit group 0"},
      {"nodes { groups {} exclusion_groups: 4294967295 }", "refers to bit group 4294967295"},
      {"nodes { groups {} destinations {} destinations {} }", "repeated destination"},
      {"modules { multiplexers { paths: 0 } }", "refers to path 0"},
      {"modules {} modules {}", "repeated module"},
      {"instances {}", "refers to module 0"},
      {block + "instances {} instances {}", "repeated uid"},
      {block + "instances { multiplexer_nodes { multiplexer: 1 } }", "refers to multiplexer 1"},
      {block + "instances { multiplexer_nodes { node: 1 } }", "refers to node 1"},
      {block + "instances { multiplexer_nodes {} multiplexer_nodes {} }", "repeated multiplexer"},
      {block + "instances { port_nodes { attribute: 1 } }", "refers to attribute 1"},
      {block + "instances { port_nodes { port: 1 } }", "refers to port 1"},
      {block + "instances { port_nodes { node: 1 } }", "refers to node 1"},
      {block + "instances { port_nodes {} port_nodes {} }", "repeated port"},
      {"nodes {", "bad:1:"},
  };
  for (const auto& [text, reason] : cases) {
    DYGR_DIE_INFO die(m_folder.write("bad", text));
    const auto info = create(die, "velshar");
    // The second call is reached only if loading failed, so this also checks that a failed load
    // does not leave the info marked as loaded.
    EXPECT_FALSE(info->load_data() || info->is_data_loaded()) << text;
    EXPECT_THAT(msg_last_error(), ::testing::AllOf(HasSubstr(m_folder.path("bad")), HasSubstr(reason)));
  }
}

class MOCK_LISTENER : public ASM2_CRF_IROUTING_LISTENER {
 public:
  // This overload is mocked so that StrictMock fails the test if a bit is set through it.
  MOCK_METHOD(void, set_bit_routing, (std::uint32_t, bool), (override));
  MOCK_METHOD(bool, is_bit_set_routing, (std::uint32_t), (override));
  MOCK_METHOD(bool, set_bit_routing, (std::uint32_t, IASMMDB::BIT_VALUE), (override));
};

TEST_F(RouteInfo, ConnectionSetsItsGroupStrongly) {
  const auto info = create(m_die, "velshar");
  ASSERT_TRUE(info->load_data());
  const std::unique_ptr<ASM2_CRF_IROUTING> routing(vantor_create_crf_irouting(*info));
  EXPECT_INTERNAL_ERROR(routing->add_routing_element(0x80000000, 0x80000001), "m_listener != NULL");

  ::testing::StrictMock<MOCK_LISTENER> listener;
  using VALUE = ::testing::Matcher<IASMMDB::BIT_VALUE>;
  // The typed matcher picks the BIT_VALUE overload; a plain value would leave the choice between
  // the two overloads unclear.
  EXPECT_CALL(listener, set_bit_routing(7, VALUE(IASMMDB::BIT_STRONG_1)));
  EXPECT_CALL(listener, set_bit_routing(8, VALUE(IASMMDB::BIT_STRONG_0)));
  // The graph gives this address as 0x0FFFFFFA, but it reaches the listener as 0xFFFFFFFA.
  EXPECT_CALL(listener, set_bit_routing(0xFFFFFFFA, VALUE(IASMMDB::BIT_STRONG_1)));
  routing->set_routing_bit_listener(listener);
  // Only the first destination sets bits: 7 and the third address to strong 1, the encoded bit 8
  // to strong 0. Node 2 is reached through an empty group and node 3 is not connected at all; both
  // pass without a call or an error.
  for (const std::uint32_t destination : {0x80000001, 0x80000002, 0x80000003}) {
    routing->add_routing_element(0x80000000, destination);
  }
}

// Two devices with a routing prefix. Brismark is the family that has a native translator.
class DeviceTranslator : public ::testing::Test {
 protected:
  DeviceTranslator() { sample_install_devices(m_folder.path(), {describe("orvik"), describe("brismark")}); }

  static SAMPLE_DEVICE describe(const std::string& family) {
    SAMPLE_DEVICE device(family + "1", family);
    device.add_block_type("switch")
        .in_section(SAMPLE_KIND::CRAM)
        .add_vector("east/mux/select", 2)
        .add_prefix("east/mux");
    SAMPLE_SECTOR_TYPE& core = device.add_sector_type("core").add_section(SAMPLE_KIND::CRAM, 8);
    // Two blocks of one type, so a lookup has to tell them apart by instance name.
    core.place("s0", "switch", {{SAMPLE_KIND::CRAM, 0}});
    core.place("s1", "switch", {{SAMPLE_KIND::CRAM, 2}});
    device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "core");
    return device;
  }

  std::unique_ptr<ASM2_IROUTE_INFO> open(const std::string& family) {
    DMGR_UTILITY::set_current_device(dstr_get_dev_part_enum_by_string(family + "1_part"));
    m_path = dygr_get_file_path(*DMGR_UTILITY::get_current_device());
    // The die is handed on by reference and lives in the fixture, so it outlasts this call and
    // stays there while the returned info is used.
    m_die = std::make_unique<DYGR_DIE_INFO>(m_path);
    return create(*m_die, family.c_str(), DMGR_UTILITY::get_current_device());
  }

  TEMP_FOLDER m_folder;
  std::string m_path;
  std::unique_ptr<DYGR_DIE_INFO> m_die;
};

TEST_F(DeviceTranslator, NativeOneNeedsBothTheSettingAndTheFamily) {
  const struct {
    const char *family, *setting;
    bool is_native;
  } cases[] = {{"orvik", "on", false}, {"brismark", "off", false}, {"brismark", "on", true}};
  for (const auto& [family, setting, is_native] : cases) {
    const SCOPED_SETTING native("msf_use_native_cvdl", setting);
    const auto info = open(family);
    ASSERT_TRUE(info->load_data());
    ASM2_ICVDL_TRANSLATOR* translator = info->get_cvdl_translator();
    ASSERT_NE(translator, nullptr);
    // A second request returns the same object, so the translator is made once and callers must
    // not delete it.
    EXPECT_EQ(info->get_cvdl_translator(), translator);

    // The attribute path ends in "select", while the node found is named after the instance and
    // the prefix without it. An unknown path gives an empty list and no error.
    const auto gids = translator->find_dygr_gids("s1", "switch", "east/mux/select");
    ASSERT_EQ(gids.size(), 1);
    EXPECT_EQ(info->get_string_representation(gids[0]), "s1/east/mux");
    EXPECT_THAT(translator->find_dygr_gids("s1", "switch", "west/mux/select"), IsEmpty());
    // Only the native translator does without the module's name.
    EXPECT_EQ(translator->find_dygr_gids("s1", "", "east/mux/select") == gids, is_native);
    if (is_native) {
      EXPECT_INTERNAL_ERROR(translator->find_cvdl_nodes("s1", "switch", "a/b"), "Should not reach here");
    }
  }
}

// The graph file is moved away before the translator is first asked for, so creating it fails. The
// file is then put back, so the second null can only come from the remembered failure.
TEST_F(DeviceTranslator, FailureIsNotTriedAgain) {
  for (const char* setting : {"off", "on"}) {
    const SCOPED_SETTING native("msf_use_native_cvdl", setting);
    const auto info = open("brismark");
    std::filesystem::rename(m_path, m_path + ".away");
    EXPECT_EQ(info->get_cvdl_translator(), nullptr);
    // Also needed by the next pass, as the devices are installed just once, in the fixture's
    // constructor.
    std::filesystem::rename(m_path + ".away", m_path);
    EXPECT_EQ(info->get_cvdl_translator(), nullptr);
  }
}

}  // namespace
