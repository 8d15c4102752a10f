/*
 * Checks the ASD regions built over a bit listener's masks: reading and setting bits by region,
 * writing the map file with its id and report, and listing check points. Each test assembles a
 * sample design whose partitions become the regions, acts on the regions object, and reads the
 * outcome back from masks, files, posted messages or debug text. Code addresses a region by its
 * index, with 0 for the root, while reports and files name it by its tag. The regions work on the
 * listener's own CRAM masks, so a bit edited in a test is seen by the map, report or check point
 * call that follows.
 */
#include <regex>

#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "design.pb.h"
#include "fio_sys.h"
#include "listened_assembly.h"
#include "pb_sys.h"
#include "regions/asm2_asd_regions.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_regions_vdebug.h"
#include "sample_designs.h"
#include "sample_devices.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A random design whose regions, by tag, hold the first blocks of CORE (0, 0): the root all, the others one each.
std::string design_with_regions(const SAMPLE_DEVICE& device, const std::vector<std::string>& tags) {
  PB::DESIGN design = sample_random_design(device);
  const PB::DESIGN::SECTOR& core = design.sector(0);
  for (std::size_t region = 0; region < tags.size(); ++region) {
    PB::DESIGN::PARTITION& partition = *design.mutable_asd()->add_partition();
    partition.set_name(tags[region]);
    for (int instance = 0; instance < core.instance_size(); ++instance) {
      // With tags {"root", "4", "9"}, region 1 (tag 4) gets instance 1 and region 2 (tag 9) gets
      // instance 2, while the root gets those two as well. Regions therefore share blocks with the
      // root but not with one another. An index past the last instance leaves its partition
      // without blocks.
      if (region == 0 || static_cast<std::size_t>(instance) == region) {
        partition.add_block(core.instance(instance).uid());
      }
    }
  }
  return pb_serialize(design, PB_FORM::TEXT);
}

// Assembles a design with the given tags and builds the regions from what the listener gathered.
// The order of the members matters: they are initialised as declared, so `listened` must come
// first, because `assembly` refers into it and the regions are created from its masks and
// partitions. Destruction runs the other way, so the regions go before the masks they were given.
struct ASSEMBLED_REGIONS {
  ASSEMBLED_REGIONS(const SAMPLE_DEVICE& device, const std::vector<std::string>& tags)
      : listened(design_with_regions(device, tags)),
        assembly(listened.assembly),
        regions(vantor_create_asd_regions(assembly.device(), *listened.listener->get_asd_masks(), partitions())) {}

  const ASM2_IASD_PARTITIONS& partitions() { return listened.asd_partitions(); }
  // Takes the region's index, not its tag, and gives CORE sector (0, 0), the sector whose blocks
  // design_with_regions hands out.
  ASM2_IREGION_SECTOR& sector(int region) {
    return regions->get_region(region).get_sector(POF_SECTOR_TYPE::CORE, 0, 0);
  }
  FIO_PATH path(const std::string& name) { return FIO_PATH(assembly.folder().path(name)); }

  // The bits that a region holds over all CORE sectors.
  std::size_t bits(int region) {
    std::size_t count = 0;
    const auto size = assembly.device().get_type().get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE);
    for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
      for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
        // A sector may have no CRAM mask for a region, and then adds nothing to the count.
        if (const ASMM_IMASK* mask =
                regions->get_region(region).get_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_mask(CRAM)) {
          count += bitwise_count(asm2_bytes_of(*mask));
        }
      }
    }
    return count;
  }

  LISTENED_ASSEMBLY listened;
  TEST_ASSEMBLY& assembly;
  std::unique_ptr<ASM2_IASD_REGIONS> regions;
};

// The debug stream is opened and closed through static calls, so it outlives a test's locals.
// Closing it both before and after each test keeps one test's stream from carrying over into the
// next, even when an assertion ends the test early.
class AsdRegions : public ::testing::Test {
 protected:
  AsdRegions() { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }
  ~AsdRegions() override { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }

  SCOPED_DEVICES m_devices{{sample_orvik(), sample_velshar(), sample_maudric()}};
};

TEST_F(AsdRegions, HoldTheListenersCramMasksByTag) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "4", "9"});
  ASSERT_EQ(assembled.regions->get_nregions(), 3);
  EXPECT_EQ(assembled.regions->get_asd_region(2).get_tag(), 9);
  const auto* masks = assembled.listened.listener->get_asd_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  // Compares pointers: the region must hand out the listener's mask itself, not a copy. The
  // listener's index 1 is the region's index, whose tag is 4.
  EXPECT_EQ(assembled.sector(1).get_mask(CRAM), masks->get_mask(CRAM, 1));

  assembled.sector(1).set_bit(ASMMDB_TYPE_DPOS(CRAM, 3), true);
  EXPECT_TRUE(masks->get_mask(CRAM, 1)->get_bit(ASMMDB_TYPE_DPOS(CRAM, 3)));
  // Setting a bit of a type other than CRAM must be harmless, and an empty list of bits must
  // report 0 bits set.
  assembled.sector(1).set_bit(ASMMDB_TYPE_DPOS(HIPI, 3), true);
  EXPECT_EQ(assembled.sector(1).set_bits(assembled.assembly.symbol("CORE_0_0"), {}, true), 0U);

  // A partition's block outside the CORE sectors is the design's fault.
  EXPECT_INPUT_ERROR(assembled.regions->get_region(1).get_sector(POF_SECTOR_TYPE::IO, 0, 0),
                     "Unsupported sector type = ");
}

// On Velshar a routing bit is the CRAM bit of that number in the one sector: bit b of byte b / 8 of the region's mask.
TEST_F(AsdRegions, VelsharRoutingBitsAreTheCramBitsOfTheirNumber) {
  ASSEMBLED_REGIONS assembled(sample_velshar(), {"root", "2"});
  // Copies the bytes out of the mask, so that `before` and `root_before` remain snapshots while
  // the routing calls change the mask below.
  const auto bytes_of = [&](int region) {
    const ASM2_BYTES bytes = asm2_bytes_of(*assembled.sector(region).get_mask(CRAM));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // Bit 13, for example, is bit 5 of byte 1, since 13 / 8 is 1 and 13 % 8 is 5.
  const auto is_set = [](const std::vector<std::uint8_t>& bytes, std::uint32_t bit) {
    return ((bytes.at(bit / 8) >> (bit % 8)) & 1U) != 0;
  };
  const std::vector<std::uint8_t> before = bytes_of(1);
  const std::vector<std::uint8_t> root_before = bytes_of(0);
  const auto width = static_cast<std::uint32_t>(assembled.sector(1).get_mask(CRAM)->get_width());

  // The region reads the bits that the listener set, and only those.
  ASM2_IREGION_CRF_ROUTING_LISTENER& routing = assembled.regions->get_region(1).get_crf_routing_listener();
  // The width is one past the last bit and so stands for "no clear bit found". The assertion after
  // the loop stops the test in that case, before the number is used as an index.
  std::uint32_t clear_bit = width;
  for (std::uint32_t bit = 0; bit < width; ++bit) {
    EXPECT_EQ(routing.is_bit_set_routing(bit), is_set(before, bit)) << bit;
    if (clear_bit == width && !is_set(before, bit)) {
      clear_bit = bit;
    }
  }
  ASSERT_LT(clear_bit, width);

  routing.set_bit_routing(clear_bit, true);
  std::vector<std::uint8_t> expected = before;
  expected[clear_bit / 8] |= static_cast<std::uint8_t>(1U << (clear_bit % 8));
  EXPECT_EQ(bytes_of(1), expected);
  EXPECT_TRUE(routing.is_bit_set_routing(clear_bit));
  // The root covers the same block, yet its mask must not change when region 1 sets a bit.
  EXPECT_EQ(bytes_of(0), root_before);

  routing.set_bit_routing(clear_bit, false);
  EXPECT_EQ(bytes_of(1), before);
  EXPECT_FALSE(routing.is_bit_set_routing(clear_bit));
}

// Routing bits by number belong to the one sector of the first generation.
TEST_F(AsdRegions, RoutingBitsOfAGridOfSectorsAreRefused) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root"});
  EXPECT_INTERNAL_ERROR(assembled.regions->get_region(0).get_crf_routing_listener().is_bit_set_routing(0),
                        "m_region_sectors.size() == 1");
}

TEST_F(AsdRegions, WriteTheMapAndReportWhatEachRegionWatches) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "4", "9"});
  // The setting, the capture and the open stream are all in place before the map is written, since
  // the report is made during that call.
  const SCOPED_SETTING debug_regions("asm2_debug_msg", "on");
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(assembled.path("top.smh").fullpath().c_str());
  const MESSAGE_CAPTURE messages;

  ASSERT_GT(assembled.bits(1), 0U);
  // Region 9 gets one bit more, so that the report cannot swap the two.
  for (std::uint32_t offset = 0; assembled.bits(2) == assembled.bits(1); ++offset) {
    assembled.sector(2).set_bit(ASMMDB_TYPE_DPOS(CRAM, offset), true);
  }
  const std::uint32_t id = assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("top.smh"));
  EXPECT_EQ(id, assembled.assembly.image().get_checksum());
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembled.path("top.smh")));

  EXPECT_THAT(debug.text(),
              HasSubstr("   " + std::to_string(assembled.bits(1)) + " bits are sensitive for ASD region 4\n"));
  EXPECT_THAT(debug.text(),
              HasSubstr("   " + std::to_string(assembled.bits(2)) + " bits are sensitive for ASD region 9\n"));
  EXPECT_THAT(debug.text(), HasSubstr("with some bits shared across the 2 ASD regions:"));
  // One shared summary, one message for each of the two tagged regions, then the data size. The
  // root gets no message of its own, which is why the text speaks of 2 regions when there are 3.
  ASSERT_EQ(messages.records().size(), 4U);
  EXPECT_THAT(messages.texts().at(0), HasSubstr("shared across the 2 ASD regions"));
  EXPECT_THAT(messages.texts().at(1), HasSubstr("critical for ASD region 4"));
  EXPECT_THAT(messages.texts().at(3), HasSubstr("ASD data size is "));
}

// A share rounds half up, and a region that watches any bit at all watches at least 1%.
TEST_F(AsdRegions, ReportAnyWatchedBitsAsOnePercentAtLeast) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "4", "9"});
  const auto size = assembled.assembly.device().get_type().get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE);
  // Both tagged regions are emptied in every CORE sector, because the report covers the whole
  // device and not just sector (0, 0).
  for (const int region : {1, 2}) {
    for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
      for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
        if (ASMM_IMASK* mask =
                assembled.regions->get_region(region).get_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_mask(CRAM)) {
          std::ranges::fill(asm2_bytes_of(*mask), std::uint8_t{0});
        }
      }
    }
  }
  assembled.sector(2).set_bit(ASMMDB_TYPE_DPOS(CRAM, 3), true);
  ASSERT_EQ(assembled.bits(1), 0U);
  ASSERT_EQ(assembled.bits(2), 1U);

  const SCOPED_SETTING debug_regions("asm2_debug_msg", "on");
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(assembled.path("top.smh").fullpath().c_str());
  const MESSAGE_CAPTURE messages;
  ASSERT_NE(assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("top.smh")),
            ASM2_IASD_REGIONS::NO_SMH);
  // One bit is less than half a percent of the device's.
  std::smatch device_bits;
  // The match results keep iterators into the searched string, so the text needs a named copy that
  // outlives them.
  const std::string text = debug.text();
  ASSERT_TRUE(std::regex_search(text, device_bits, std::regex(R"(out of (\d+) device CRAM bits)")));
  // With 201 bits, one bit is about 0.498% and would round to 0%, so a reported 1% can only come
  // from the minimum. With 200 bits it would be exactly 0.5% and round up to 1% anyway, proving
  // nothing.
  ASSERT_GT(std::stoul(device_bits[1]), 200U);
  ASSERT_GE(messages.texts().size(), 3U);
  EXPECT_THAT(messages.texts().at(0),
              HasSubstr("1% device bits are design critical bits, with some bits shared across the 2 ASD regions."));
  EXPECT_THAT(messages.texts().at(1), HasSubstr("0% device bits are critical for ASD region 4"));
  EXPECT_THAT(messages.texts().at(2), HasSubstr("1% device bits are critical for ASD region 9"));
}

TEST_F(AsdRegions, RefuseATagBeyondThirtyTwoAndAFamilyWithoutMaps) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "33"});
  const MESSAGE_CAPTURE messages;
  EXPECT_EQ(assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("top.smh")),
            ASM2_IASD_REGIONS::NO_SMH);
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(assembled.path("top.smh")));
  // Exactly one message is expected. The capture starts after the assembly, so only messages from
  // the refused call count.
  EXPECT_THAT(messages.texts(), ElementsAre(HasSubstr("33")));

  // Its device files say that the family has no maps.
  ASSEMBLED_REGIONS maudric(sample_maudric(), {"root"});
  // Unlike the tag, which is refused with a posted message and NO_SMH, the family is refused by
  // raising an input error.
  EXPECT_INPUT_ERROR(maudric.regions->generate_smh(maudric.assembly.image(), maudric.path("top.smh")),
                     "Invalid family maudric");
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(maudric.path("top.smh")));
}

TEST_F(AsdRegions, AFailedWriteIsPostedAndGivesNoId) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root"});
  const MESSAGE_CAPTURE messages;
  EXPECT_EQ(assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("missing/top.smh")),
            ASM2_IASD_REGIONS::NO_SMH);
  // The folder "missing" is never created, so the file cannot be opened. Other messages may be
  // posted along with the one that names the path.
  EXPECT_THAT(messages.texts(), ::testing::Contains(HasSubstr("missing/top.smh")));

  ASSEMBLED_REGIONS velshar(sample_velshar(), {"root", "2"});
  EXPECT_EQ(velshar.regions->generate_smh(velshar.assembly.image(), velshar.path("missing/top.smh")),
            ASM2_IASD_REGIONS::NO_SMH);
}

TEST_F(AsdRegions, VelsharWritesTheMapOfTheFirstGeneration) {
  ASSEMBLED_REGIONS assembled(sample_velshar(), {"root", "2"});
  const std::uint32_t id = assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("top.smh"));
  EXPECT_NE(id, ASM2_IASD_REGIONS::NO_SMH);
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembled.path("top.smh")));
  // Inverting the bit guarantees a change whatever its first value. The image is the same in both
  // calls, so the new id must come from the region's mask, whereas the Orvik test expects the
  // image's checksum as the id.
  assembled.sector(1).set_bit(ASMMDB_TYPE_DPOS(CRAM, 1), !assembled.sector(1).get_bit(ASMMDB_TYPE_DPOS(CRAM, 1)));
  EXPECT_NE(assembled.regions->generate_smh(assembled.assembly.image(), assembled.path("other.smh")), id);
}

TEST_F(AsdRegions, CheckPointsAreSetBitsOfEachRegion) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "4"});
  // The call takes no output path and writes asd_check_points.txt to the working directory, so
  // that is moved to the test's own folder first.
  const SCOPED_WORKING_DIRECTORY here(assembled.assembly.folder().path());
  assembled.regions->generate_smh_validation_data(assembled.assembly.image().get_asm2_itype_device(),
                                                  assembled.partitions(), 3);
  const std::string text = read_file(assembled.assembly.folder().path("asd_check_points.txt"));
  // A line such as "(1,2,3) 4" holds three numbers and then the region's tag, which is the fourth
  // group. The root appears as tag 0.
  const std::regex line(R"(\((\d+),(\d+),(\d+)\) (\d+)\n)");
  std::map<std::string, int> per_tag;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), line); match != std::sregex_iterator(); ++match) {
    ++per_tag[(*match)[4]];
  }
  // A tag that never occurred reads as 0 here, so a region without points fails the check instead
  // of throwing.
  EXPECT_GE(per_tag["0"], 3);
  EXPECT_GE(per_tag["4"], 3);
}

TEST_F(AsdRegions, ARegionWithoutSetBitsGetsNoCheckPoints) {
  ASSEMBLED_REGIONS assembled(sample_orvik(), {"root", "4"});
  // Clears sector (0, 0) only. The assertion that follows confirms that region 4 had no bits in
  // other CORE sectors.
  std::ranges::fill(asm2_bytes_of(*assembled.sector(1).get_mask(CRAM)), std::uint8_t{0});
  ASSERT_EQ(assembled.bits(1), 0U);
  const SCOPED_WORKING_DIRECTORY here(assembled.assembly.folder().path());
  const SCOPED_SETTING debug_regions("asm2_debug_msg", "on");
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(assembled.path("top.smh").fullpath().c_str());
  assembled.regions->generate_smh_validation_data(assembled.assembly.image().get_asm2_itype_device(),
                                                  assembled.partitions(), 3);
  const std::string text = read_file(assembled.assembly.folder().path("asd_check_points.txt"));
  // The closing bracket and the line end pin down the whole tag, so a tag such as 14 would not
  // pass for 4. The root must still get its points when another region has none.
  EXPECT_THAT(text, HasSubstr(") 0\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr(") 4\n")));
  EXPECT_THAT(debug.text(), HasSubstr("No set CRAM bit found for the check points of ASD region 4\n"));
}

}  // namespace
