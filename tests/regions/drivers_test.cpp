#include <regex>

#include "asm2_ipartitions.h"
#include "asm2_itype_device.h"
#include "assembly_fixture.h"
#include "design.pb.h"
#include "dygr_route_info_sys.h"
#include "fio_sys.h"
#include "pb_sys.h"
#include "region_designs.h"
#include "regions/asm2_pr_assemble.h"
#include "regions/asm2_regions_vdebug.h"
#include "sample_designs.h"
#include "sample_devices.h"
#include "test_support.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using REGION_REVISION = ASM2_IPROJECT_REVISION_INFO::REGION_REVISION;

// A random design of the Orvik sample whose first blocks of CORE (0, 0) lie in the static region and in "a".
PB::DESIGN design_with_regions() {
  PB::DESIGN design = design_with_static_and(sample_orvik(), "a");
  PB::DESIGN::PARTITION& region = *design.mutable_pr()->mutable_partition(1);
  region.mutable_revision()->add_pr_bitstream_id(0x10);
  region.mutable_revision()->add_pr_bitstream_id(0x200);
  region.mutable_revision()->set_design_hash("\x0a\xff");
  return design;
}

// A random design of the Orvik sample with an ASD root partition of its first block.
std::string design_with_asd_root() {
  PB::DESIGN design = sample_random_design(sample_orvik());
  PB::DESIGN::PARTITION& root = *design.mutable_asd()->add_partition();
  root.set_name("root");
  root.add_block(design.sector(0).instance(0).uid());
  return pb_serialize(design, PB_FORM::TEXT);
}

class Drivers : public ::testing::Test {
 protected:
  SCOPED_DEVICES m_devices{{sample_orvik()}};
};

TEST(RevisionReport, GivesTheIdsAndTheDesignHashAsAsked) {
  REGION_REVISION revision;
  revision.pr_bitstream_ids = {0x10, 0x200};
  revision.design_hash = "\x0a\xff";
  EXPECT_EQ(asm2_create_revision_report(revision, true), "PR bitstream ID = 0x10 0x200,Design hash = 0AFF");
  EXPECT_EQ(asm2_create_revision_report(revision, false), "PR bitstream ID = 0x10 0x200");
  revision.pr_bitstream_ids = {0xFFFFFFFF0000001FULL, 0xFFFFFFFF00000001ULL};
  EXPECT_EQ(asm2_create_revision_report(revision, false), "PR bitstream ID = 0x1f 0xffffffff00000001");
  revision.pr_bitstream_ids.clear();
  revision.pr_bitstream_id = "12ab";
  EXPECT_EQ(asm2_create_revision_report(revision, false), "PR bitstream ID = 12ab");
  EXPECT_EQ(asm2_byte_array_to_hex_string(""), "");
}

TEST_F(Drivers, AnAssemblyWritesTheRegionFilesAndTheirReport) {
  TEST_ASSEMBLY assembly(pb_serialize(design_with_regions(), PB_FORM::TEXT));
  assembly.assemble();
  const std::vector<std::string> report = assembly.project().get_revisions_report();
  EXPECT_THAT(report,
              ElementsAre("; " + assembly.folder().path("out.static.msf"),
                          "PR bitstream ID = 0x10 0x200,Design hash = 0AFF ; " + assembly.folder().path("a.pmsf")));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembly.folder().path("out.static.msf")));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembly.folder().path("a.pmsf")));
}

TEST_F(Drivers, FilesAreSkippedOrRenamedAsTheRevisionsSay) {
  PB::DESIGN design = design_with_regions();
  design.mutable_pr()->mutable_partition(0)->mutable_revision()->set_skip_file_generation(true);
  design.mutable_pr()->mutable_partition(1)->mutable_revision()->set_use_cmsf(true);

  TEST_ASSEMBLY assembly(pb_serialize(design, PB_FORM::TEXT));
  assembly.assemble();
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(assembly.folder().path("out.static.msf")));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembly.folder().path("a.cmsf")));
  EXPECT_THAT(assembly.project().get_revisions_report(),
              ElementsAre("PR bitstream ID = 0x10 0x200,Design hash = 0AFF ; " + assembly.folder().path("a.cmsf")));
}

TEST_F(Drivers, OnlyAWrittenFileGetsItsLineAndAFailureSparesTheOtherFiles) {
  PB::DESIGN design = design_with_regions();
  PB::DESIGN::PARTITION& blocked = *design.mutable_pr()->add_partition();
  blocked.set_name("c");
  blocked.add_block(design.sector(0).instance(2).uid());

  TEST_ASSEMBLY assembly(pb_serialize(design, PB_FORM::TEXT));
  // A folder in the place of a file cannot be replaced by it.
  ASSERT_EQ(FIO_FILE_SYSTEM::mkdir(assembly.folder().path("out.static.msf")), 0);
  ASSERT_EQ(FIO_FILE_SYSTEM::mkdir(assembly.folder().path("c.pmsf")), 0);
  const MESSAGE_CAPTURE messages;
  assembly.assemble();
  EXPECT_THAT(messages.texts(), Contains("The output " + assembly.folder().path("out.static.msf") + " is a folder"));
  EXPECT_THAT(messages.texts(), Contains("The output " + assembly.folder().path("c.pmsf") + " is a folder"));
  EXPECT_THAT(assembly.project().get_revisions_report(),
              ElementsAre("PR bitstream ID = 0x10 0x200,Design hash = 0AFF ; " + assembly.folder().path("a.pmsf")));
}

// A Velshar revision that names MSFs writes no PMSF, so a name that is no file name fails the MSF.
// Even a design whose names are taken as given may not lead a region's file out of the SOF's folder.
TEST(VelsharDrivers, ARegionNamedOutsideTheFolderIsRefused) {
  const SCOPED_DEVICES devices{{sample_velshar()}};
  PB::DESIGN design = design_with_static_and(sample_velshar(), "../b");
  design.mutable_pr()->set_revision_name("top.msf");
  EXPECT_INPUT_ERROR(TEST_ASSEMBLY(pb_serialize(design, PB_FORM::TEXT), DBCM_DESIGN::NAMES::AS_GIVEN),
                     "partition ../b: its name is no plain file name: it holds a /");
}

// The map's line is the one of a written map. Check points are drawn either way.
// On Velshar the routing elements of an ASD partition put their bits into its region, and so into the map: the same
// design gives another map, since the map's ID depends on its content alone.
TEST(VelsharDrivers, TheRoutingOfAnAsdPartitionGoesIntoItsMap) {
  const SCOPED_DEVICES devices{{sample_velshar()}};
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  const SCOPED_SETTING debug_regions("asm2_debug_msg", "on");
  const auto assemble = [](const std::vector<std::uint32_t>& routing) {
    PB::DESIGN design = sample_random_design(sample_velshar());
    PB::DESIGN::PARTITION& root = *design.mutable_asd()->add_partition();
    root.set_name("root");
    root.add_block(design.sector(0).instance(0).uid());
    PB::DESIGN::PARTITION& region = *design.mutable_asd()->add_partition();
    region.set_name("2");
    region.add_block(design.sector(0).instance(0).uid());
    for (const std::uint32_t element : routing) {
      region.add_routing(dygr_get_global_id(element));
    }
    TEST_ASSEMBLY assembly(pb_serialize(design, PB_FORM::TEXT));
    const DEBUG_CAPTURE debug(MSG_D_MIN);
    assembly.assemble();
    const std::vector<std::string>& report = assembly.project().get_revisions_report();
    std::smatch id;
    EXPECT_TRUE(report.size() == 1 &&
                std::regex_search(report.front(), id, std::regex("^SEU sensitivity ID = (0x[0-9A-F]{8}) ; ")));
    return std::pair(id.size() > 1 ? id[1].str() : std::string(), debug.text());
  };

  // The sample's elements 3 and 5 hold two routing bits each, one of them shared.
  const auto [plain_id, plain_debug] = assemble({});
  const auto [routed_id, routed_debug] = assemble({3, 5});
  EXPECT_THAT(plain_debug, HasSubstr("Regions CRF assemble sets 0 bits for 2 - 0 overlaps\n"));
  EXPECT_THAT(routed_debug, HasSubstr("Regions CRF assemble sets 4 bits for 2 - 1 overlaps\n"));
  EXPECT_NE(routed_id, plain_id);
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
}

TEST_F(Drivers, AnAsdAssemblyReportsTheMapThatItWroteAndDrawsCheckPointsAsAsked) {
  const std::string text = design_with_asd_root();

  TEST_ASSEMBLY written(text);
  written.assemble();
  EXPECT_THAT(
      written.project().get_revisions_report(),
      ElementsAre(::testing::MatchesRegex("SEU sensitivity ID = 0x[0-9A-F]{8} ; " + written.folder().path("out.smh"))));

  TEST_ASSEMBLY blocked(text);
  ASSERT_EQ(FIO_FILE_SYSTEM::mkdir(blocked.folder().path("out.smh")), 0);
  const SCOPED_WORKING_DIRECTORY here(blocked.folder().path());
  const SCOPED_SETTING check_points("asm2_asd_generate_test_data", "2");
  const MESSAGE_CAPTURE messages;
  blocked.assemble();
  EXPECT_THAT(messages.texts(), Contains("The output " + blocked.folder().path("out.smh") + " is a folder"));
  EXPECT_TRUE(blocked.project().get_revisions_report().empty());
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(blocked.folder().path("asd_check_points.txt")));
}

// Any text asks for the check points, and the number that it begins with says how many for each region: a text that
// begins with none, or with a negative one, gives the file without points.
TEST_F(Drivers, AnAsdAssemblyDrawsAsManyCheckPointsAsTheSettingsLeadingNumber) {
  const std::string text = design_with_asd_root();
  const std::tuple<const char*, bool, std::size_t> cases[]{
      {"", false, 0}, {"abc", true, 0}, {"-3", true, 0}, {"2 points", true, 2}, {" 3", true, 3}, {"0x5", true, 0},
  };
  for (const auto& [value, written, fewest] : cases) {
    TEST_ASSEMBLY assembly(text);
    const SCOPED_WORKING_DIRECTORY here(assembly.folder().path());
    const SCOPED_SETTING check_points("asm2_asd_generate_test_data", value);
    assembly.assemble();
    const std::string path = assembly.folder().path("asd_check_points.txt");
    ASSERT_EQ(FIO_FILE_SYSTEM::exists(path), written) << '"' << value << '"';
    if (written) {
      const std::vector<std::string> points = lines_of(read_file(path));
      EXPECT_GE(points.size(), fewest) << '"' << value << '"';
      EXPECT_EQ(points.empty(), fewest == 0) << '"' << value << '"';
    }
  }
}

TEST_F(Drivers, OneInstanceAssemblesADesignWithPartitionsAndThenOneWithout) {
  TEST_ASSEMBLY with(pb_serialize(design_with_regions(), PB_FORM::TEXT));
  with.assemble();
  const TEMP_FOLDER folder;
  HOST_PROJECT without(folder.write("plain.design", pb_serialize(sample_random_design(sample_orvik()), PB_FORM::TEXT)),
                       folder.path("plain.sof"));
  const std::unique_ptr<ASM2_IDEVICE> image(with.image().get_asm2_itype_device().create_idevice());
  image->set_project(without);
  ASSERT_TRUE(with.instance().assemble_to_bits(without, *image)) << msg_last_error();
  EXPECT_TRUE(without.get_revisions_report().empty());
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(folder.path("plain.static.msf")));
}

}  // namespace

namespace {

// The Orvik example with a nested region, routing, and settings that a persona must not take.
std::string nested_design() {
  const std::string example = read_file(source_path("examples/orvik.design"));
  return example.substr(example.find("part:")) + R"(
    pr {
      partition { name: "static" block: "x0y0_lab0" }
      partition {
        name: "a"
        block: "x0y0_lab1"
        routing_block { uid: "x0y0_router0" path: "mux0" path: "mux2" }
        restricted_block { uid: "x0y0_lab1" attribute { name: "mode" value: "ARITHMETIC" value: "NORMAL" } }
        revision { pr_bitstream_id: 5 prpof_hash: "a's hash" }
      }
      partition { name: "a.b" block: "x1y0_ram0" revision { pr_bitstream_id: 3 } }
    })";
}

TEST_F(Drivers, NestedRegionsWithRoutingAndSecurityWriteTheirFilesFromEndToEnd) {
  TEST_ASSEMBLY assembly(nested_design());
  assembly.assemble();
  const std::string folder = assembly.folder().path();
  EXPECT_THAT(assembly.project().get_revisions_report(),
              ElementsAre("; " + folder + "/out.static.msf", "PR bitstream ID = 0x3 0x5 ; " + folder + "/a.pmsf",
                          "PR bitstream ID = 0x3 0x5 ; " + folder + "/a.smsf",
                          "PR bitstream ID = 0x3 ; " + folder + "/a.b.pmsf"));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(folder + "/a.smsf"));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(folder + "/a.b.smsf"));
}

}  // namespace
