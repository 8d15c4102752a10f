/*
 * Compares the descriptions of the sample devices with the database loaded from them, checks that
 * the devices with files are registered, and tests the hex writer on its own. The two helpers take
 * one section of a description and the loaded sector type of the same name, so a disagreement
 * between the two fails with the uid of the block concerned.
 */
#include "database_fixture.h"
#include "pcf/sample_firmware_pcf.h"
#include "sample_devices.h"

namespace {

using testing::ElementsAre;

void expect_no_block_in_spare_frames(const SAMPLE_SECTION& section, const ASMMDB_ITYPE_SECTOR& type) {
  for (const ASMMDB_ITYPE_PBLOCK& pblock : type.get_pblocks()) {
    const ASMMDB_TYPE_AREA area = pblock.get_area(section.m_kind);
    for (const SAMPLE_RANGE& spare : section.m_spare_frames) {
      // Both ends of a spare range belong to it, so a block passes if it ends before m_first or
      // starts after m_last. A block 2 wide at 3 covers 3 and 4, and clears a range that starts at
      // 5 because 3 + 2 <= 5.
      EXPECT_TRUE(area.m_x + area.m_width <= spare.m_first || area.m_x > spare.m_last) << pblock.get_uid();
    }
  }
}

void expect_blocks_own_their_corners(const SAMPLE_SECTION& section, const ASMMDB_ITYPE_SECTOR& type) {
  for (int index = 0; index < type.get_pblocks().size(); ++index) {
    const ASMMDB_ITYPE_PBLOCK& pblock = type.get_pblocks().get(index);
    // A skipped block owns no bits, and a block without this section has no corners to ask about.
    if (pblock.is_skipped() || !pblock.covers(section.m_kind)) {
      continue;
    }
    const ASMMDB_TYPE_AREA area = pblock.get_area(section.m_kind);
    // The far corner is the origin plus the size minus 1, so a block 1 wide asks about the same x
    // twice.
    for (const std::uint32_t x : {area.m_x, area.m_x + area.m_width - 1}) {
      for (const std::uint32_t y : {area.m_y, area.m_y + area.m_height - 1}) {
        EXPECT_EQ(type.get_pblocks().find_owner({section.m_kind, x * section.m_address_width + y}), index)
            << pblock.get_uid();
      }
    }
  }
}

TEST(Samples, KeepTheirBlocksApartAndOutOfSpareFrames) {
  std::vector<SAMPLE_DEVICE> devices = sample_devices();
  devices.push_back(sample_large_orvik(1, 2));
  for (const SAMPLE_DEVICE& device : devices) {
    const LOADED_DEVICE db(device);
    for (const SAMPLE_SECTOR_TYPE& type : device.m_sector_types) {
      SCOPED_TRACE(device.m_name + ' ' + type.m_name);
      for (const SAMPLE_SECTION& section : type.m_sections) {
        expect_no_block_in_spare_frames(section, db.sector_type(type.m_name));
        expect_blocks_own_their_corners(section, db.sector_type(type.m_name));
      }
    }
  }
}

TEST(Samples, AreWrittenByTheBuildAndRegisterUnderTheirBaseDevices) {
  sample_use_devices(sample_devices_directory());
  ASMMDB_ITYPE_FACTORY_REGISTRY& registry = asmmdb_get_type_factory_registry();
  EXPECT_THAT(registry.get_parts("ov7"), ElementsAre("ov7a1", "ov7-b2", "ov7b2", "ov7l1"));
  EXPECT_EQ(registry.get_pof_status("KG1A1"), ASMMDB_ITYPE_FACTORY_REGISTRY::POF_UNSUPPORTED);

  for (const SAMPLE_DEVICE& device : sample_devices()) {
    const ASMMDB_ITYPE_FACTORY* factory = registry.get_type_factory(device.m_name);
    // A device without files must be absent from the registry, so a null factory is the right
    // answer for it.
    ASSERT_EQ(factory != nullptr, device.m_has_files) << device.m_name;
    if (factory != nullptr) {
      EXPECT_EQ(factory->get_family(device.m_name).str(), device.m_family);
      const ASMMDB_ITYPE_SECTORS& sectors = factory->get_devices().get(0).get_sectors();
      EXPECT_EQ(sectors.get_sector_type(POF_SECTOR_TYPE::CORE, 0, 0)->get_name().str(), "default");
    }
  }
}

// Worked by hand: each checksum makes the sum of its record's bytes 0 modulo 256, and a record does not cross a 64 KiB
// boundary, past which an extended linear address record gives the upper half.
TEST(SampleFirmware, WritesKhexRecordsWithTheirChecksums) {
  // The three bytes split after 0xFFFF. The first record sums to 02 + FF + FE + 00 + 01 + 02 =
  // 0x202, so its checksum is 0xFE.
  EXPECT_EQ(sample_khex(0xFFFE, {1, 2, 3}), ":02FFFE000102FE\n:020000040001F9\n:0100000003FC\n:00000001FF\n");
  // Without data even a nonzero address gives the end record alone.
  EXPECT_EQ(sample_khex(0x20, {}), ":00000001FF\n");
}

}  // namespace
