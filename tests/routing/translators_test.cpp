#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "routing/asm2_cvdl_names.h"
#include "routing/asm2_cvdl_translate.h"
#include "test_support.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char GRAPH[] = R"(
  nodes {} nodes {} nodes {} nodes {} nodes {} nodes {} nodes {}
  modules { name: "nameless" paths { name: "" } multiplexers { paths: 0 } }
  modules {
    name: "switch"
    paths { name: "x" } paths { name: "x/y" } paths { name: "a/b[3]" } paths { name: "a/b_br3_rb" }
    paths { name: "shared" } paths { name: "loose" dangling: true } paths { name: "inner" }
    multiplexers { name: "m0" paths: [0, 4] }
    multiplexers { name: "m1" paths: [1, 2, 5] }
    multiplexers { name: "m2" paths: [3, 4] }
    multiplexers { name: "m3" paths: 6 }
    top_level_block {
      attributes {
        name: "x"
        ports { names { components: "p" } }
        ports { names { components: "q" } names { components: ["y", "r"] } }
      }
      attributes { name: ["u", "v.w"] ports { names {} } }
      attributes { name: "u" ports { names { components: "p" } } ports { names { components: ["t", "p"] } }
                             ports { names { components: ["t", "q"] } names { components: ["open", "q"] } } }
    }
  }
  instances {
    uid: "s0" module: 1
    multiplexer_nodes { multiplexer: 0 node: 0 } multiplexer_nodes { multiplexer: 1 node: 1 }
    multiplexer_nodes { multiplexer: 2 node: 2 } multiplexer_nodes { multiplexer: 3 }
    port_nodes { attribute: 0 port: 0 node: 0 } port_nodes { attribute: 0 port: 1 node: 1 }
    port_nodes { attribute: 1 port: 0 node: 2 } port_nodes { attribute: 2 port: 0 node: 3 }
    port_nodes { attribute: 2 port: 1 node: 4 }
  }
  instances { uid: "n0" module: 0 }
  instances {
    uid: "s1" module: 1
    multiplexer_nodes { multiplexer: 1 node: 5 }
    port_nodes { attribute: 0 port: 1 node: 6 }
  }
)";

long count_lines(const DEBUG_CAPTURE& debug, std::string_view start) {
  return std::ranges::count_if(debug.lines(), [start](const std::string& line) { return line.starts_with(start); });
}

class Translators : public ::testing::Test {
 protected:
  std::unique_ptr<ASM2_ICVDL_TRANSLATOR> emulated() const {
    return std::unique_ptr<ASM2_ICVDL_TRANSLATOR>(
        vantor_create_cvdl_translator(std::make_shared<DYGR_CVDL::EMULATOR>(m_path)));
  }
  std::unique_ptr<ASM2_ICVDL_NATIVE_TRANSLATOR> native() const {
    return std::unique_ptr<ASM2_ICVDL_NATIVE_TRANSLATOR>(vantor_create_cvdl_native_translator(m_view.get_translate()));
  }

  TEMP_FOLDER m_folder;
  std::string m_path = m_folder.write("graph", GRAPH);
  DYGR_CVDL_TRANSLATOR m_view{m_path};
};

TEST(RoutingNames, EscapesBracketsAndDots) {
  EXPECT_EQ(ASM2_CVDL::escape_name("a/b[3].c"), "a/b_br3_rb_dot_c");
  EXPECT_EQ(ASM2_CVDL::escape_name("[a.b]"), "_bra_dot_b_rb");
}

TEST(RoutingNames, HashesCombineTheWordsAndThenTheModule) {
  const auto combine = [](std::uint64_t seed, std::uint64_t value) {
    std::uint64_t x = seed + 0x9E3779B9 + value;
    x = (x ^ x >> 32) * 0x0E9846AF9B1A615D;
    x = (x ^ x >> 32) * 0x0E9846AF9B1A615D;
    return x ^ x >> 28;
  };
  const auto* module = reinterpret_cast<const DYGR_CVDL::MODULE*>(0x1000);
  const std::uint64_t expected = combine(combine(combine(combine(combine(0, 1), 2), 3), 0xFFFFFFFF), 0x1200);
  EXPECT_EQ(std::hash<DYGR_CVDL::EM_HIER_PATH>{}({module, {1, 2, 3, 0xFFFFFFFF}}), expected);
  EXPECT_EQ(std::hash<DYGR_CVDL::EM_HIER_ROUTING_MUX>{}({{1, 2, 3, 0xFFFFFFFF}, module}), expected);
}

TEST_F(Translators, EmulatorMatchesTheLongestOfThreePrefixes) {
  const struct {
    std::string uid, module, attribute;
    std::vector<std::uint32_t> gids;
  } cases[] = {
      {"s0", "switch", "x/y/z", {0x80000001}},
      {"s0", "switch", "x/y", {0x80000000}},
      {"s0", "switch", "x/1/2/3", {0x80000000}},
      {"s0", "switch", "x/1/2/3/4", {}},
      {"s0", "switch", "x", {}},
      {"s0", "switch", "", {}},
      {"s0", "switch", "a/b_br3_rb/c", {0x80000001, 0x80000002}},
      {"s0", "switch", "a/b[3]/c", {}},
      // Listed twice, and both times the later multiplexer counts.
      {"s0", "switch", "shared/c", {0x80000002, 0x80000002}},
      {"s0", "switch", "loose/c", {}},
      {"s0", "switch", "inner/c", {}},
      {"s1", "switch", "a/b_br3_rb/c", {0x80000005}},
      {"n0", "switch", "x/y", {}},
      {"unknown", "switch", "x/y", {}},
      {"s0", "unknown", "x/y", {}},
  };
  const DEBUG_CAPTURE debug;
  const auto translator = emulated();
  for (const auto& [uid, module, attribute, gids] : cases) {
    EXPECT_EQ(translator->find_dygr_gids(uid, module, attribute), gids) << uid << ' ' << attribute;
  }
  EXPECT_EQ(translator->find_cvdl_nodes("s0", "switch", "inner/c").size(), 1);
  EXPECT_THAT(debug.lines(), IsEmpty());
}

TEST_F(Translators, EmulatorBuildsEachModuleOnceAndTellsWhatFailed) {
  const SCOPED_SETTING tracing("debug_regions_routing_translation", "on");
  const DEBUG_CAPTURE debug;
  const auto translator = emulated();
  for (const char* attribute : {"x/y/z", "loose/c", "none/c", "x/y"}) {
    translator->find_dygr_gids("n0", "nameless", attribute);
    translator->find_dygr_gids("s1", "switch", attribute);
  }
  EXPECT_EQ(count_lines(debug, "HIERARCHY_RE_CACHE::create "), 2);
  EXPECT_EQ(count_lines(debug, "  has no hierarchical muxes"), 1);
  EXPECT_EQ(count_lines(debug, "find_cvdl_node: The module nameless has no routing muxes"), 4);
  EXPECT_EQ(count_lines(debug, "  hmux, hpath   <"), 10);
  for (const char* line :
       {"  has 8 hierarchical paths for 4 hierarchical muxes:", "find_cvdl_node: prefix_index = 2",
        "find_cvdl_node: cvdl_node_str = s1:m1", "find_cvdl_node: Unable to map path loose to a routing hpath",
        "find_cvdl_node: Unable to find prefix for attribute none/c",
        "find_cvdl_node: Unable to get hierarchy node for hmux "}) {
    EXPECT_THAT(debug.lines(), Contains(StartsWith(line)));
  }
}

TEST_F(Translators, NativeMatchesTheLongestUnambiguousOfTwoPrefixes) {
  const struct {
    std::string uid, attribute;
    UTIL::GID64 gid;
  } cases[] = {
      {"s0", "x/y/z", 1},
      {"s1", "x/y/z", 6},
      {"s0", "x/y/1/2", 1},
      {"s0", "x/y/1/2/3", UTIL::GID64_NONE},
      {"s0", "x/w", UTIL::GID64_NONE},
      {"s0", "u/v_dot_w/c", 2},
      {"s0", "u/t/c", 3},
      {"s0", "u/open/c", UTIL::GID64_NONE},
      {"s0", "u", UTIL::GID64_NONE},
      {"unknown", "x/y/z", UTIL::GID64_NONE},
  };
  const DEBUG_CAPTURE debug;
  const auto translator = native();
  for (const auto& [uid, attribute, gid] : cases) {
    EXPECT_EQ(translator->find_cvdl_gid(uid, attribute), gid) << uid << ' ' << attribute;
  }
  EXPECT_THAT(debug.lines(), IsEmpty());
}

TEST_F(Translators, NativeBuildsOneTableForAllBlocksOfAModule) {
  const SCOPED_SETTING tracing("debug_back_routing_translation", "on");
  const DEBUG_CAPTURE debug;
  const auto translator = native();
  translator->find_cvdl_gid("s0", "u/c");
  translator->find_cvdl_gid("s1", "x/y/z");
  EXPECT_EQ(count_lines(debug, "BLOCKS_CACHE::create switch "), 1);
  EXPECT_THAT(debug.lines(), Contains(" tl_index, port_index   <2, 1> = u/t"));
  EXPECT_THAT(debug.text(), HasSubstr("find_cvdl_gid: cvdl_node_str = s1\nfind_cvdl_gid: module = switch\n"));
  EXPECT_THAT(debug.text(), HasSubstr("find_cvdl_gid: cvdl_port_node_str = s1/x:1\nfind_cvdl_gid: cvdl_gid = 6\n"));
}

TEST_F(Translators, StopOnWhatTheDescriptionMustProvide) {
  EXPECT_INTERNAL_ERROR(native()->find_cvdl_gid("n0", "x/y"), "tlblock_index != ITLBLOCKS::TLBLOCK_INDEX_INVALID");
  EXPECT_INTERNAL_ERROR(vantor_create_cvdl_translator(nullptr), "cvdl_emulator");
  EXPECT_INTERNAL_ERROR(vantor_create_cvdl_native_translator(nullptr), "cvdl_translator");
}

}  // namespace
