#include <map>
#include <tuple>

#include "asm2_iroute_info.h"
#include "assembly_fixture.h"
#include "regions/asm2_regions_bit_lookup.h"
#include "tiny_device.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

constexpr std::uint32_t gid(std::uint32_t node) { return dygr_get_global_id(node); }

// A routing graph whose nodes each have groups of bits at flat CRAM addresses, and whose translator knows a few
// attributes.
class FAKE_ROUTE_INFO final : public ASM2_IROUTE_INFO, public ASM2_ICVDL_TRANSLATOR {
 public:
  using GROUPS = std::vector<std::vector<std::uint32_t>>;

  FAKE_ROUTE_INFO(std::vector<GROUPS> nodes, bool has_translator)
      : m_nodes(std::move(nodes)), m_has_translator(has_translator) {}

  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::uint32_t>> m_gids;

  std::vector<std::uint32_t> find_dygr_gids(const std::string& uid, const std::string& module,
                                            const std::string& attribute) override {
    const auto found = m_gids.find({uid, module, attribute});
    return found == m_gids.end() ? std::vector<std::uint32_t>() : found->second;
  }
  std::uint32_t get_dygr_gid(DYGR_CVDL::EM_GID /*gid*/) const override { return 0; }
  std::vector<DYGR_CVDL::EM_GID> find_cvdl_nodes(const std::string& /*uid*/, const std::string& /*module*/,
                                                 const std::string& /*attribute*/) override {
    return {};
  }

  std::uint32_t get_global_id(DYGR_GRAPH_TYPE /*type*/, std::uint32_t index) override { return gid(index); }
  int get_destination_bit_group(std::uint32_t /*gid*/, std::uint32_t /*destination*/) override { return -1; }
  int get_num_exclusion_groups(std::uint32_t gid) override { return static_cast<int>(node(gid).size()); }
  // Groups are numbered from 10 on, so that an index is never taken for a group.
  int get_exclusion_bit_group(std::uint32_t /*gid*/, int index) override { return index + 10; }
  int get_num_bits_in_group(std::uint32_t gid, int group) override {
    return static_cast<int>(node(gid).at(static_cast<std::size_t>(group - 10)).size());
  }
  std::uint32_t get_single_bit_flat_address(std::uint32_t gid, int group, int bit) override {
    return node(gid).at(static_cast<std::size_t>(group - 10)).at(static_cast<std::size_t>(bit));
  }
  bool is_encoded_bit_high(std::uint32_t /*gid*/, int /*group*/, int /*bit*/) override { return false; }
  bool use_encoded_setting(std::uint32_t /*gid*/, int /*group*/, int /*bit*/) override { return false; }
  bool is_data_loaded() override { return true; }
  bool load_data() override { return true; }
  int get_num_nodes(DYGR_GRAPH_TYPE /*type*/) const override { return static_cast<int>(m_nodes.size()); }
  std::uint32_t get_node_global_id(DYGR_GRAPH_TYPE /*type*/, int node) const override {
    return gid(static_cast<std::uint32_t>(node));
  }
  DYGR_GID_RANGE get_gid_range_for_nodes_with_defaults() const override { return {}; }
  bool has_default_settings(std::uint32_t /*gid*/) const override { return false; }
  std::string get_string_representation(std::uint32_t gid) const override {
    return "n" + std::to_string(gid & ~DYGR_GLOBAL_ID_FLAG);
  }
  ASM2_ICVDL_TRANSLATOR* get_cvdl_translator() override { return m_has_translator ? this : nullptr; }

 private:
  const GROUPS& node(std::uint32_t gid) const { return m_nodes.at(gid & ~DYGR_GLOBAL_ID_FLAG); }

  std::vector<GROUPS> m_nodes;
  bool m_has_translator;
};

// The tiny device with a ninth row, which holds a block whose one attribute lists its bit twice. Row 7 stays free.
SAMPLE_DEVICE lookup_device(const std::string& family) {
  SAMPLE_DEVICE device = tiny_device("tiny", family);
  device.add_block_type("pair").in_section(SAMPLE_KIND::CRAM, 8).add_vector("both", 2, {"dup", "dup"});
  SAMPLE_SECTOR_TYPE& core = device.sector_type("default");
  for (SAMPLE_SECTION& section : core.m_sections) {
    if (section.m_kind == SAMPLE_KIND::CRAM) {
      section.m_data_width = 9;
    }
  }
  core.place("pair0", "pair", {{SAMPLE_KIND::CRAM, 8}});
  return device;
}

const ASMMDB_TYPE_SECTOR_ID CORE_0_0(POF_SECTOR_TYPE::CORE, 0, 0);
const ASMMDB_TYPE_SECTOR_ID CORE_0_1(POF_SECTOR_TYPE::CORE, 0, 1);

// Offsets in the CRAM of a sector: each block takes one row of 8 addresses.
constexpr ASMMDB_TYPE_DPOS cram(std::uint32_t row, std::uint32_t bit) { return {CRAM, row * 8 + bit}; }

class BitLookup : public ::testing::TestWithParam<const char*> {
 protected:
  const ASMMDB_ITYPE_DEVICE& type_device() { return m_assembly.device().get_type(); }

  SCOPED_DEVICES m_devices{{lookup_device(GetParam())}};
  TEST_ASSEMBLY m_assembly{core_design_text("")};
};

TEST_P(BitLookup, NamesTheBlockTheBitAndEachAttributeThatDrivesIt) {
  FAKE_ROUTE_INFO route_info({}, true);
  route_info.m_gids[{"lut0", "lut", "pull"}] = {gid(3), gid(4)};
  route_info.m_gids[{"core_0_1_lut1", "lut", "mask"}] = {gid(5)};
  const auto lookup = vantor_create_regions_bit_lookup(type_device(), route_info);

  // keep_0 is driven by keep, pull and force, in the order of the attributes.
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(0, 6)),
            "block UID lut0 - lut, bit keep_0 of \nkeep;\npull, node: n3, node: n4;\nforce");
  // Sectors share their types, but each names its own blocks.
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_1, cram(1, 1)),
            "block UID core_0_1_lut1 - lut, bit mask_1 of \nmask, node: n5");
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(8, 0)), "block UID pair0 - pair, bit dup of \nboth;\nboth");
  // blank0 has one bit, at its first address.
  EXPECT_EQ(lookup->get_block_bit_location_string(CORE_0_0, 7, cram(6, 0)),
            "block UID blank0 - blank, bit spare of \n");
  EXPECT_EQ(lookup->get_block_bit_location_string(CORE_0_0, 7, cram(6, 3)), "block UID blank0 - blank, unknown bit");
}

TEST_P(BitLookup, CallsABitOfNoBlockAPhantomWhereTheRoutingHasATranslator) {
  FAKE_ROUTE_INFO with_translator({{{60}}}, true);
  EXPECT_EQ(
      vantor_create_regions_bit_lookup(type_device(), with_translator)->get_bit_location_string(CORE_0_0, cram(7, 4)),
      " phantom bit");
  // A place that the device lacks.
  EXPECT_EQ(vantor_create_regions_bit_lookup(type_device(), with_translator)
                ->get_bit_location_string(ASMMDB_TYPE_SECTOR_ID(POF_SECTOR_TYPE::HSSI, 0, 0), cram(0, 6)),
            "");
}

// A mask that sets a bit which the part lacks is damaged; no region can hold one.
TEST_P(BitLookup, KnowsWhichBitsThePartHas) {
  const bool is_velshar = GetParam() == std::string_view("velshar");
  // Velshar's routing has a bit at CRAM address 60 and no translator.
  FAKE_ROUTE_INFO route_info({{{60}}}, !is_velshar);
  const auto lookup = vantor_create_regions_bit_lookup(type_device(), route_info);
  const std::tuple<ASMMDB_TYPE_SECTOR_ID, ASMMDB_TYPE_DPOS, bool> cases[]{
      {CORE_0_0, cram(0, 6), true},        // keep_0 of lut0
      {CORE_0_1, cram(1, 1), true},        // mask_1 of core_0_1_lut1, in the other sector
      {CORE_0_0, cram(6, 3), false},       // in blank0's row, but no bit of it
      {CORE_0_0, cram(7, 4), is_velshar},  // of no block; on Velshar a routing bit
      {CORE_0_0, cram(7, 6), false},       // of no block and no routing node
      {CORE_0_0, {OPTION, 1}, false},      // routing is programmed in CRAM alone
      {ASMMDB_TYPE_SECTOR_ID(POF_SECTOR_TYPE::HSSI, 0, 0), cram(0, 6), true},  // a place that the device lacks
  };
  for (const auto& [sector, position, has_bit] : cases) {
    EXPECT_EQ(lookup->has_bit(sector, position), has_bit) << sector.get_x1() << ' ' << position.get_offset();
  }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, BitLookup, ::testing::Values("orvik", "velshar"));

using SecondGenerationBitLookup = BitLookup;

TEST_P(SecondGenerationBitLookup, KnowsNothingOfABitOfNoBlockWithoutATranslator) {
  FAKE_ROUTE_INFO without_translator({{{60}}}, false);
  const auto lookup = vantor_create_regions_bit_lookup(type_device(), without_translator);
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(7, 4)), "");
  // Without a translator the attributes are named alone.
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(1, 0)), "block UID lut1 - lut, bit mask_0 of \nmask");
}

INSTANTIATE_TEST_SUITE_P(Orvik, SecondGenerationBitLookup, ::testing::Values("orvik"));

using VelsharBitLookup = BitLookup;

TEST_P(VelsharBitLookup, NamesTheFirstRoutingNodeWithABitAtThatAddress) {
  // Node 1 has address 60 in its second group, node 2 in its first; node 1 comes first.
  FAKE_ROUTE_INFO route_info({{{1, 2}}, {{3}, {61, 60}}, {{60}}}, false);
  const auto lookup = vantor_create_regions_bit_lookup(type_device(), route_info);
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(7, 4)), "node GID 2147483649 - n1");
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(7, 5)), "node GID 2147483649 - n1");
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, cram(7, 6)), "");
  // Routing is programmed in CRAM alone: other bits of no block have no name.
  EXPECT_EQ(lookup->get_bit_location_string(CORE_0_0, ASMMDB_TYPE_DPOS(OPTION, 1)), "");
}

INSTANTIATE_TEST_SUITE_P(Velshar, VelsharBitLookup, ::testing::Values("velshar"));

}  // namespace
