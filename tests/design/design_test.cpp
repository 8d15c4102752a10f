/*
 * Loads small design files and checks what the loaded design gives back, or the message with which
 * a design that does not fit its part is refused. The fixture registers a sample device with RPI
 * keys, a lender and a derived part before a design is read, since a design names its part and is
 * checked against it. load() writes a text to a temporary folder and reads it as a design, and
 * view() then looks at one lut instance through the part's intent and the design's chip.
 */
#include <sstream>

#include "dbcm_design.h"
#include "design.pb.h"
#include "pb_sys.h"
#include "scoped_devices.h"
#include "tiny_device.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

SAMPLE_DEVICE device_with_rpi_keys() {
  SAMPLE_DEVICE device = tiny_device();
  // The keys are out of order on purpose of the tests below: lut0 has 7 and -3, and lut1 has 5.
  // The uid and signal in an entry belong to the pin or block the key is about, not to the
  // instance that owns it.
  device.m_rpi_keys = {{7, "lut0", "pin0", "drive_1"}, {-3, "lut0", "pin0", "drive_0"}, {5, "lut1", "css0", "first_0"}};
  device.m_lenders = {{"lut1", "twin"}};
  // A second part whose device has no intents of its own in the test, and uses those of its base.
  device.m_parts.push_back({"TINY-2", "tiny2_debug", "tiny2"});
  return device;
}

std::string text_of(const CVTL_BOOL_VECTOR& bits) {
  std::string text;
  // Position 0 comes first in the text, the same order in which a design file writes its bits.
  for (std::size_t position = 0; position < bits.size(); ++position) {
    text += bits[position] ? '1' : '0';
  }
  return text;
}

class Design : public ::testing::Test {
 protected:
  // The file name is the same for each load, so a later load overwrites the file of an earlier
  // one, and error messages begin their place with a.design.
  DBCM_DESIGN load(const std::string& text) const { return DBCM_DESIGN(m_folder.write("a.design", text)); }

  // The view holds a pointer to the design's chip, so the design must outlive it. The intent is
  // that of lut, so uid must name an instance of that type.
  static DBCM_FLAT_INSTANCE view(const DBCM_DESIGN& design, const char* uid) {
    return {*design.get_bundle().get_asm_data().get_flat_intent(DBCM_SYMBOL("lut")), &design.get_chip(),
            DBCM_SYMBOL(uid)};
  }

  SCOPED_DEVICES m_devices{{device_with_rpi_keys()}};
  TEMP_FOLDER m_folder;
};

TEST_F(Design, GivesWhatIsSetAndDefaultsOnlyOnRequest) {
  const DBCM_DESIGN design = load(core_design_text(instance_text("lut0", "lut", {"mask=1101", "mux/select=RIGHT"}) +
                                                   instance_text("lut1", "lut", {"keep=HIGH"})));
  DBCM_FLAT_INSTANCE instance = view(design, "lut0");
  // The file writes the attribute as mux/select, while the intent knows it by its flat name, with
  // two underscores for the slash.
  const int mask = instance.get_intent().get_attribute_index("mask");
  const int select = instance.get_intent().get_attribute_index("mux__select");
  EXPECT_EQ(text_of(instance.get_direct_attribute_value(mask)), "1101");
  EXPECT_EQ(instance.get_custom_attribute_value(select).name(), "RIGHT");
  // The indexes follow the order in which write() lists the attributes below: mask is 0 and
  // mux__select is 5, so the four between them are the ones not set.
  EXPECT_THAT(instance.get_missing_attributes(), ElementsAre(1, 2, 3, 4));

  // The same view moves to another instance of the type; the attribute indexes stay valid because
  // they belong to the intent.
  instance.set_uid(DBCM_SYMBOL("lut1"));
  // Without defaults an unset bit vector is empty and an unset symbol is null, which a caller can
  // tell from a value that was set to zeros.
  EXPECT_TRUE(instance.get_direct_attribute_value(mask).empty());
  EXPECT_TRUE(instance.get_custom_attribute_value(select).is_null());

  instance.set_use_default_values(true);
  // Turning defaults on changes the values that are read, not whether an attribute counts as set.
  EXPECT_FALSE(instance.is_attribute_defined(select));
  std::ostringstream text;
  instance.write(text);
  // Only keep comes from the design; the rest are defaults, and the mask is filled to its full
  // width of 4.
  EXPECT_EQ(text.str(), "lut1 { mask=0000 keep=HIGH pull=NONE force=NONE loan__mode=PLAIN mux__select=OFF }");
}

TEST_F(Design, EverythingIsUsedUnlessItSaysOtherwise) {
  const DBCM_DESIGN design = load(core_design_text(R"(
      instance { uid: "lut0" type: "lut" attribute { name: "mask" bits: "0000" used_mask: "0110" }
                                         attribute { name: "keep" value: "LOW" used: false } }
      instance { uid: "lut1" type: "lut" attribute { name: "mask" bits: "1111" used: false } }
      instance { uid: "twin" type: "lut" attribute { name: "mask" bits: "1111" }
                                         attribute { name: "keep" value: "LOW" } })"));
  // The used mask is independent of the bits, so it can mark places whose value is 0.
  EXPECT_EQ(text_of(view(design, "lut0").get_bitvec_used_mask(0)), "0110");
  // An attribute marked unused as a whole gets a mask of zeros as wide as its value. An empty
  // mask, as for twin below, means that nothing was said and the value counts as used, so a caller
  // must not read it as "no bit used".
  EXPECT_EQ(text_of(view(design, "lut1").get_bitvec_used_mask(0)), "0000");
  EXPECT_EQ(text_of(view(design, "twin").get_bitvec_used_mask(0)), "");
  EXPECT_FALSE(view(design, "lut0").is_symbol_used(1));
  EXPECT_TRUE(view(design, "twin").is_symbol_used(1));
}

TEST_F(Design, FlattenedInstanceIsACopy) {
  const DBCM_DESIGN design = load(core_design_text(instance_text("lut0", "lut", {"keep=HIGH"})));
  const DBCM_INSTANCE instance = design.get_chip().get_instance(DBCM_SYMBOL("lut0"));
  const DBCM_SYMBOL keep("keep");

  // The copy has values of its own, so the set_symbol() below must not reach the instance it was
  // made from.
  DBCM_FLATTENED_INSTANCE copy = design.get_chip().flatten(instance);
  EXPECT_TRUE(copy.custom_attr_exists_and_set(keep));
  // Both an attribute left unset and a name the type does not have give false, without an error.
  EXPECT_FALSE(copy.direct_attr_exists_and_set(DBCM_SYMBOL("mask")));
  EXPECT_FALSE(copy.custom_attr_exists_and_set(DBCM_SYMBOL("no_such_attribute")));
  copy.set_symbol(keep, DBCM_SYMBOL("LOW"));
  EXPECT_EQ(copy.get_symbol(keep).name(), "LOW");
  EXPECT_EQ(instance.get_symbol(keep).name(), "HIGH");
}

TEST_F(Design, KeepsTheFileOrderWhateverWasInternedBefore) {
  // The device's lenders and RPI keys have interned these uids, in another order.
  const DBCM_DESIGN design = load(core_design_text(instance_text("twin", "lut") + instance_text("lut1", "lut") +
                                                   instance_text("lut0", "lut") + instance_text("pin0", "pin")));
  std::string uids;
  // The order must come from the file and not from the order of the symbols, which depends on what
  // was interned first.
  for (const DBCM_SYMBOL uid : design.get_device().get_sector(0).uids) {
    uids += std::string(uid.name()) + ' ';
  }
  EXPECT_EQ(uids, "twin lut1 lut0 pin0 ");

  const DBCM_TREE& tree = design.get_device().get_tree();
  // The nodes are numbered in file order, so a node index is also the place of the instance in the
  // sector, and pin0 is node 3.
  EXPECT_THAT(tree.get_children(), ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(CVSYM_PATH::to_string(tree.get_path(3, false), "", true), "pin0");
  EXPECT_EQ(tree.name(3).name(), "pin");  // which has no intent, and is kept all the same
  // css0 is a block of the part's sector, but this design has no instance of it, so the lookup
  // gives an invalid instance.
  EXPECT_FALSE(design.get_chip().get_instance(DBCM_SYMBOL("css0")).is_valid());
}

TEST_F(Design, ListsOnlyTheRpiKeysOfItsInstances) {
  const DBCM_DESIGN design = load(core_design_text(instance_text("twin", "lut") +
                                                   "instance { uid: 'lut0' type: 'lut' rpi { key: 7 value: true } }"));
  const DBCM_DEVICE& device = design.get_device();
  // The keys come sorted, not in the order of the device's table. Key -3 is listed though the
  // design does not set it, because its owner lut0 is in the design, while 5 is left out because
  // lut1 is not.
  EXPECT_THAT(device.get_rpi_keys(), ElementsAre(-3, 7));
  // lut0 is the second instance in the file and so node 1; a key without an instance gives
  // INVALID.
  EXPECT_EQ(device.get_rpi_instance(7), 1);
  EXPECT_EQ(device.get_rpi_instance(5), DBCM_TREE::INVALID);
  // The uid is that of the pin named in the key's entry, although the key belongs to lut0.
  EXPECT_EQ(device.get_rpi_uid(7) + ':' + device.get_rpi_signal(7), "pin0:drive_1");
  EXPECT_TRUE(design.get_chip().get_rpi(1).get_rpi_bit(7));
  // A key that can be set but was not has no setting, which differs from one set to false.
  EXPECT_FALSE(design.get_chip().get_rpi(1).has_rpi_setting(-3));

  // Lenders are data of the part, so lut1 is found although the design has no such instance. The
  // relation goes one way: twin lends to lut1 and has no lender itself.
  EXPECT_EQ(device.get_asm_data().lookup_lender_uid(DBCM_SYMBOL("lut1")).name(), "twin");
  EXPECT_TRUE(device.get_asm_data().lookup_lender_uid(DBCM_SYMBOL("twin")).is_null());
}

TEST_F(Design, LinksTheRoutingForestInListOrder) {
  DBCM_DESIGN design = load(design_text(R"(
      routing_node { element: 10 }  routing_node { element: 11 parent: 0 }  routing_node { element: 12 }
      routing_node { element: 13 parent: 0 }  routing_node { element: 14 parent: 1 })"));
  const CVGL::FOREST<int, int>& forest = design.get_routing_forest();
  std::vector<std::vector<int>> nodes;
  nodes.reserve(5);
  for (int node = 0; node < 5; ++node) {
    // Each row holds the value, parent, first child and next sibling of a node, with -1 for none.
    // Node 0 has the children 1 and 3, so its first child is 1 and the next sibling of 1 is 3.
    // Roots are linked as siblings too, which is why the next sibling of node 0 is node 2.
    nodes.push_back(
        {forest.get_value(node), forest.get_parent(node), forest.get_first_child(node), forest.get_next_sibling(node)});
  }
  EXPECT_EQ(forest.get_first_root(), 0);
  EXPECT_EQ(nodes, (std::vector<std::vector<int>>{
                       {10, -1, 1, 2}, {11, 0, 4, 3}, {12, -1, -1, -1}, {13, 0, -1, -1}, {14, 1, -1, -1}}));
  // A design without routing nodes has no first root, and the forest must still be there to ask.
  EXPECT_EQ(load(design_text("")).get_routing_forest().get_first_root(), -1);
}

TEST_F(Design, AddingAVsectionAgainReplacesItInPlace) {
  const DBCM_DESIGN design =
      load(design_text("vsection { name: 'A' type: 1 data: 'x' } vsection { name: 'A' type: 1 }"));
  DBCM_VSECTIONS& vsections = *design.get_chip().get_vsections();
  // This pointer has to stay valid through the hundred additions below, so the sections must not
  // move in memory as their number grows.
  const std::string* first_data = &vsections.get_sections()[0].data;
  for (std::uint32_t subtype = 1; subtype <= 100; ++subtype) {
    vsections.add_vsection("A", 1, subtype, "other", true);
  }
  // The same name, type and subtype as the first section, so it is replaced where it stands, with
  // new data and a new in_sof flag, and the list does not grow.
  vsections.add_vsection("A", 1, 0, "new", false);

  // The file gives 2 sections, both kept on loading although they share a name and type, and the
  // loop adds 100. The last call adds none.
  EXPECT_EQ(vsections.get_sections().size(), 102U);
  EXPECT_EQ(&vsections.get_sections()[0].data, first_data);
  EXPECT_EQ(*first_data, "new");
  EXPECT_FALSE(vsections.get_sections()[0].in_sof);
}

// The tiny part has no IO sectors, so its HPIO places are taken as given; the hosts' refusals check them against a
// part.
TEST_F(Design, ReadsTheProjectOptions) {
  const DBCM_DESIGN design(m_folder.write("a.design", design_text(R"(project {
      hpio_sector { x0: 2 x1: 3 tiles: 1 }  hpio_sector { x1: 1 }  acr_configuration_file: "regs/acr.xml" })")),
                           DBCM_DESIGN::NAMES::AS_GIVEN);
  // The key holds x0 in the upper 16 bits and x1 in the lower, so (2, 3) gives 0x20003. A missing
  // x0 counts as 0, and missing tiles give a value with all bits set. A coordinate has to fit in
  // 16 bits for this packing, and 65536 is refused in the table of errors below.
  EXPECT_THAT(design.get_options().hpio_sectors, ElementsAre(Pair(0x20003U, 1U), Pair(1U, 0xFFFFFFFFU)));
  // A relative path is taken from the folder of the design file, not from the working folder; an
  // absolute one is kept as it stands.
  EXPECT_EQ(design.get_options().acr_configuration_file, m_folder.path("regs/acr.xml"));
  // An option that the project does not set reads as all bits set here, so that 0 remains a value
  // of its own.
  EXPECT_EQ(design.get_options().configuration_scheme, 0xFFFFFFFFU);
  EXPECT_FALSE(design.get_options().tracelet_crc);
  EXPECT_EQ(load(design_text("project { acr_configuration_file: '/a.xml' }")).get_options().acr_configuration_file,
            "/a.xml");
}

TEST_F(Design, ADerivedDeviceUsesTheIntentsOfItsBaseAlsoInBinaryForm) {
  PB::DESIGN stored;
  pb_parse(core_design_text(instance_text("lut0", "lut", {"mask=1000"})), "text", stored);
  // The part is registered as TINY-2, so this also shows that the case of a part name does not
  // matter.
  stored.set_part("tiny-2");
  // The binary form goes into the same file name as the text form, so the loader has to tell the
  // two apart by content.
  const DBCM_DESIGN design = load(pb_serialize(stored));
  EXPECT_THAT(design.get_device().get_name().cname(), ::testing::StrCaseEq("tiny2"));
  // The lookup of the intent for lut succeeds only because the derived device shares the intents
  // of its base.
  EXPECT_EQ(text_of(view(design, "lut0").get_direct_attribute_value(0)), "1000");
}

TEST_F(Design, RefusesWhatDoesNotFitAndSaysWhere) {
  // Puts a body into one valid lut instance, so that the body is the only thing wrong with the
  // design.
  const auto lut0 = [](const std::string& body) {
    return core_design_text("instance { uid: 'lut0' type: 'lut' " + body + " }");
  };
  // Line 8 follows the two instances.
  const auto two_luts = [](const std::string& regions) {
    // Adds regions after a complete core sector, so blocks lut0 and lut1 exist for them to name.
    return core_design_text(instance_text("lut0", "lut") + instance_text("lut1", "lut")) + regions;
  };
  const std::pair<std::string, std::string> cases[]{
      {"part: 'tiny_part'\nsectro {}", "a.design:2:"},
      {"", "the design names no part"},
      // Slips of the text form, each at its own place.
      {"part: 'tiny_part'\nsector {\n  name: 'CORE_0_0'\n",
       "a.design:4:1: Expected identifier, got the end of the file (a } is missing)"},
      {"part: tiny_part",
       "a.design:1:7: Expected string, got: tiny_part (a text goes in double quotes: \"tiny_part\")"},
      {core_design_text(instance_text("lut0", "lut", {"keep=LOW", "hue=RED"})),
       "a.design:5:3: sector CORE_0_0: instance lut0: block type lut has no attribute \"hue\""},
      {core_design_text(instance_text("lut0", "lut", {"keep=LOW", "keep=HIGH"})),
       "a.design:5:3: sector CORE_0_0: instance lut0: attribute keep: it is set twice"},
      {core_design_text(
           "instance { uid: 'lut0' type: 'lut'\n  attribute { name: 'keep' value: 'LOW' }\n  rpi { key: 5 }\n}"),
       "a.design:3:1: sector CORE_0_0: instance lut0: the RPI key 5 is not one of its own"},
      {"part: 'nonesuch'", "unknown part \"nonesuch\""},
      {design_text("sector {}"), "a sector has no name"},
      {core_design_text("instance { type: 'lut' }"), "a.design:3:1: sector CORE_0_0: an instance has no uid"},
      {core_design_text("instance { uid: 'lut0' }"), "instance lut0: it has no type"},
      {design_text(sector_text("CORE_0_0", instance_text("lut0", "lut")) +
                   sector_text("CORE_0_0", instance_text("lut0", "lut"))),
       "a.design:7:1: sector CORE_0_0: instance lut0: its uid is used twice"},
      {design_text(sector_text("A", instance_text("lut0", "lut"))),
       "a.design:2:1: sector A: part tiny_part has no such sector, only CORE_0_0, CORE_0_1"},
      {design_text(sector_text("CB_0_0", "")), "sector CB_0_0: part tiny_part has no such sector"},
      {design_text(sector_text("lut0", "")), "sector lut0: part tiny_part has no such sector"},
      {core_design_text(instance_text("lut2", "lut")),
       "instance lut2: its uid is no block of the sector, the nearest are lut0, lut1, css0, pin0, twin"},
      {core_design_text(instance_text("core_0_1_lut0", "lut")),
       "instance core_0_1_lut0: its uid is no block of the sector, the nearest are "},
      {design_text(sector_text("CORE_0_1", instance_text("lut0", "lut"))),
       "sector CORE_0_1: instance lut0: its uid is no block of the sector; in this sector it is core_0_1_lut0"},
      {core_design_text(instance_text("lut0", "lutt")),
       "instance lut0: its type lutt is no block type of part tiny_part, only lut, blank, pin, cs_css"},
      {core_design_text(instance_text("lut0", "pin")), "instance lut0: its uid is a block of type lut, not pin"},
      {lut0("attribute { name: 'hue' value: 'RED' }"), "instance lut0: block type lut has no attribute \"hue\""},
      {core_design_text(instance_text("pin0", "pin", {"drive=01"})),
       "instance pin0: its type pin has no attributes that a design can set"},
      {lut0("attribute { name: 'keep' value: 'OFF' }"),
       "lut0: attribute keep: it has no value \"OFF\", only LOW, HIGH"},
      {lut0("attribute { name: 'keep' bits: '1' }"),
       "attribute keep: it is no bit vector, and needs a value, only HIGH, LOW"},
      {lut0("attribute { name: 'keep' value: 'LOW' used_mask: '1' }"),
       "attribute keep: it is no bit vector, and takes no used mask"},
      {lut0("attribute { name: 'mask' value: 'LOW' }"), "attribute mask: it is a bit vector, and needs 4 bits"},
      {lut0("attribute { name: 'mask' bits: '101' }"), "attribute mask: it is 4 bits wide, but its setting has 3"},
      {lut0("attribute { name: 'mask' bits: '10101' }"), "it is 4 bits wide, but its setting has 5"},
      {lut0("attribute { name: 'mask' bits: '10x1' }"), "its setting may hold only 0 and 1"},
      {lut0("attribute { name: 'mask' bits: '1001' used_mask: '1' }"), "but its used mask has 1"},
      {lut0("attribute { name: 'keep' value: 'LOW' } attribute { name: 'keep' value: 'LOW' }"), "it is set twice"},
      {lut0("rpi { key: 5 }"), "instance lut0: the RPI key 5 is not one of its own"},
      {lut0("rpi { key: 6 }"), "the RPI key 6 is not one of its own"},
      {lut0("rpi { key: 7 } rpi { key: 7 }"), "the RPI key 7 is set twice"},
      {design_text("routing_node { element: 1 parent: 0 }"), "the parent 0 of routing node 0 does not come before it"},
      {design_text("routing_node {}"), "routing node 0 has no element"},
      {design_text("project { hpio_sector { x1: 65536 } }"), "there is no HPIO sector (0, 65536)"},
      {"part: 'tiny_prt'", "unknown part \"tiny_prt\", only tiny_part, TINY-2"},
      {lut0("attribute { name: 'mux/selct' value: 'OFF' }"),
       "block type lut has no attribute \"mux/selct\", the nearest are mux/select, "},
      {lut0("attribute { name: 'mux/select' value: 'RIHGT' }"),
       "attribute mux/select: it has no value \"RIHGT\", only RIGHT, LEFT, OFF"},
      // Names from the file are shown with what cannot be printed escaped, and a NUL does not end the text.
      {core_design_text("instance { uid: 'lut0\\000' type: 'lut' }"),
       "a.design:3:1: sector CORE_0_0: instance lut0\\x00: its uid is no block of the sector, the nearest are lut0, "},
      {design_text(sector_text("\\033[2J", "")), "sector \\x1b[2J: part tiny_part has no such sector, only CORE_0_0, "},
      {lut0("attribute { name: 'keep' value: 'L\\tOW' }"), "it has no value \"L\\x09OW\", only LOW, HIGH"},
      {core_design_text(instance_text(std::string(100, 'u'), "lut")),
       "instance " + std::string(64, 'u') + "... (100 bytes): its uid is no block of the sector"},
      // The blocks of a region, placed where they stand in the file.
      {two_luts("pr { partition { name: 'a' block: 'lut0' block: 'lutt1' } }"),
       "a.design:8:42: partition a: block lutt1 is no instance of the design, only lut1, lut0"},
      {two_luts("asd { partition { name: 'root' block: 'css0' } }"),
       "a.design:8:32: partition root: block css0 of sector CORE_0_0 has no instance in the design"},
      {two_luts("pr { partition { name: 'static' } partition { name: 'a' block: 'CORE_0_0' } }"),
       "a.design:8:57: partition a: block CORE_0_0 is no instance of the design, only lut0, lut1"},
      {two_luts("pr { partition { name: 'a\\200' block: 'lut2' } }"),
       "partition a\\x80: block lut2 is no instance of the design, only lut0, lut1"},
      {two_luts("pr { partition { name: '" + std::string(255, 'n') + "' block: 'lut2' } }"),
       "... (255 bytes): block lut2 is no instance of the design"},
      // A region's name names its files beside the SOF: it is one plain file name.
      {two_luts("pr { partition { name: 'static' } partition { name: 'a/b' } }"),
       "a.design:8:35: partition a/b: its name is no plain file name: it holds a /"},
      {two_luts("asd { partition { name: '../../evil' } }"),
       "a.design:8:7: partition ../../evil: its name is no plain file name: it holds a /"},
      {two_luts("pr { partition { name: '.' } }"), "partition .: its name is no plain file name: it names a folder"},
      {two_luts("pr { partition { name: '..' } }"), "partition ..: its name is no plain file name: it names a folder"},
      {two_luts("pr { partition { name: 'a\\000b' } }"),
       "partition a\\x00b: its name is no plain file name: it holds a control byte"},
      {two_luts("pr { partition { name: 'a\\033[2J' block: 'lut2' } }"),
       "partition a\\x1b[2J: its name is no plain file name: it holds a control byte"},
      {two_luts("asd { partition { name: 'a\\177' } }"), "it holds a control byte"},
      {two_luts("pr { partition { name: '" + std::string(256, 'n') + "' } }"),
       "partition " + std::string(64, 'n') +
           "... (256 bytes): its name is no plain file name: it is longer than a file name may be, 255 bytes"},
      {two_luts("pr { partition { } }"), "partition 0 has no name"},
      // So does a revision's name, which names the files of all its regions; its extension is its own.
      {two_luts("pr { revision_name: '../up.pmsf' partition { name: 'static' } }"),
       "a.design:8:6: revision name ../up.pmsf is no plain file name: it holds a /"},
      {two_luts("asd { revision_name: '..' }"), "revision name .. is no plain file name: it names a folder"},
      // A block lies in at most one PR region, and in any number of ASD regions.
      {two_luts(
           "pr { partition { name: 'static' block: 'lut0' } partition { name: 'a' block: 'lut1' block: 'lut0' } }"),
       "a.design:8:85: partition a: block lut0 lies in partition static already, and a block lies in at most one PR "
       "region"},
      {two_luts("pr { partition { name: 'a' block: 'lut0' block: 'lut0' } }"),
       "a.design:8:42: partition a: block lut0 is listed twice"},
      {two_luts("pr { partition { name: 'a' restricted_block { uid: 'lut2' } } }"),
       "a.design:8:6: partition a: the design has no instance lut2, only lut0, lut1"},
      // Power tiles are blocks of the part's core sectors, which the design need not set; initialized RAMs are its
      // instances.
      {two_luts("pr { partition { name: 'static' } partition { name: 'a' power_tile: 'lut2' } }"),
       "a.design:8:57: partition a: power tile lut2 is no block of part tiny_part, the nearest are lut0, lut1, css0, "
       "pin0, twin"},
      {two_luts("asd { partition { name: 'root' power_tile: 'CORE_0_1' } }"),
       "a.design:8:32: partition root: power tile CORE_0_1 is no block of part tiny_part"},
      // No block type of the tiny part makes HSLP bits, which are what a region takes from its power tiles.
      {two_luts("asd { partition { name: 'root' power_tile: 'css0' } }"),
       "a.design:8:32: partition root: power tile css0 is no power tile: part tiny_part has none, as no block type of "
       "it makes HSLP bits"},
      {two_luts("pr { initialized_ram: 'lut9' partition { name: 'static' } }"),
       "a.design:8:6: initialized RAM: block lut9 is no instance of the design, only lut0, lut1"},
      {two_luts("pr { initialized_ram: 'css0' }"),
       "initialized RAM: block css0 of sector CORE_0_0 has no instance in the design"},
  };
  for (const auto& refused : cases) {
    // The file name is asked for as well, because some of the pieces do not include it and a
    // message must say which file it is about.
    EXPECT_THAT(input_error_of([&] { load(refused.first); }), AllOf(HasSubstr("a.design"), HasSubstr(refused.second)));
  }
}

// The sector has seven uids, none near a name of 8 MiB, which is cut in the message and compared with none of them.
TEST_F(Design, AFarLongerNameIsCutAndGetsNoNearestNames) {
  const std::string uid(8 << 20, 'u');
  // The match is at the end of the message, so it fails if a list of nearest names follows the
  // word sector.
  EXPECT_THAT(
      input_error_of([&] { load(core_design_text(instance_text(uid, "lut"))); }),
      ::testing::EndsWith("instance " + uid.substr(0, 64) + "... (8388608 bytes): its uid is no block of the sector"));
}

TEST_F(Design, AnErrorInBinaryFormHasNoLine) {
  PB::DESIGN stored;
  // The text is parsed here and not by load(), so the places of its parts are lost when the
  // message is serialized.
  pb_parse(core_design_text(instance_text("lut0", "pin")), "text", stored);
  // The sector follows directly after the file name, with no line or column between them; the rest
  // of the message is as in the text form.
  EXPECT_THAT(input_error_of([&] { load(pb_serialize(stored)); }),
              ::testing::EndsWith("a.design: sector CORE_0_0: instance lut0: its uid is a block of type lut, not pin"));
}

TEST(DesignNames, TheCoreSectorOfFamily44MayBeCalledCb) {
  // Two devices with the same contents but different families, so that the family alone decides
  // whether the name CB is accepted.
  const SCOPED_DEVICES devices({tiny_device("tiny", "orvik"), tiny_device("small", "maudric")});
  const TEMP_FOLDER folder;
  const DBCM_DESIGN design(folder.write(
      "a.design",
      design_text(sector_text("CB_0_0", instance_text("lut0", "lut")) + sector_text("CORE_0_1", ""), "small")));
  // The sector keeps the name the file gave it and is not renamed to CORE_0_0.
  EXPECT_EQ(design.get_device().get_sector(0).name.name(), "CB_0_0");

  for (const char* device : {"tiny", "small"}) {
    // The orvik device refuses CB_0_0 itself. The maudric one takes that name, but refuses CB_0_1
    // although it has a sector CORE_0_1, so the other name holds for one sector only. The
    // string_view makes this a comparison of texts, where two plain char pointers would be
    // compared by address.
    const std::string refused =
        design_text(sector_text(device == std::string_view("tiny") ? "CB_0_0" : "CB_0_1", ""), device);
    EXPECT_INPUT_ERROR(DBCM_DESIGN(folder.write("b.design", refused)), "has no such sector") << device;
  }
}

}  // namespace
