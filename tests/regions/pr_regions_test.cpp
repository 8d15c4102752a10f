/*
 * Builds a two-partition design on the tiny device, has a bit listener make masks for it and lays
 * a region set over those masks. The tests write through a region's sector and read the result
 * back through the listener, the other region or the region's auxiliary masks. Regions are
 * numbered in the order of the partitions, so 0 is the static one with lut1 and 1 is "a" with
 * lut0.
 */
#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_regions.h"
#include "tiny_device.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using enum ASM2_PRMASK_KIND;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The design sets no twin, which the loader refuses in a region: the names are taken as they are.
const std::string PARTITIONS =
    R"(pr { partition { name: "static" block: "lut1" } partition { name: "a" block: "lut0" block: "twin" } })";

std::string design(const std::string& partitions) {
  return design_text(sector_text("CORE_0_0", instance_text("lut0", "lut") + instance_text("lut1", "lut")) + partitions);
}

// A region set over the listener's masks of an assembly.
class PrRegions : public ::testing::Test {
 protected:
  explicit PrRegions(const std::string& family = "orvik")
      : m_devices({tiny_device("tiny", family)}),
        m_assembly(design(PARTITIONS), DBCM_DESIGN::NAMES::AS_GIVEN),
        m_listener(vantor_create_bit_listener(m_assembly.image(), *m_assembly.instance().get_asmm_iinstance(),
                                              m_assembly.project().get_pr_partitions(),
                                              m_assembly.project().get_asd_partitions())),
        m_regions(vantor_create_pr_regions(m_assembly.device(), *m_listener->get_pr_masks(),
                                           m_assembly.project().get_pr_partitions())) {}

  // The members build on one another in this order: the assembly needs the device, the listener
  // reads the assembly's image, and the regions borrow the listener's masks. They are destroyed in
  // reverse, so the borrowed masks outlive the regions.
  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
  std::unique_ptr<ASM2_IBIT_LISTENER> m_listener;
  std::unique_ptr<ASM2_IPR_REGIONS> m_regions;
};

TEST_F(PrRegions, BorrowTheListenersMasksOfTheirPartition) {
  ASSERT_EQ(m_regions->get_nregions(), 2);
  EXPECT_EQ(m_regions->get_pr_region(1).get_name(), "a");
  const auto* listened = m_listener->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 1);
  ASM2_IPR_REGION_SECTOR& sector = m_regions->get_pr_region(1).get_pr_sector(POF_SECTOR_TYPE::CORE, 0, 1);
  // Equal pointers prove that the mask is shared and not copied; the 1 passed to the listener is
  // the region's index.
  EXPECT_EQ(sector.get_mask(CRAM), listened->get_mask(CRAM, 1));

  sector.set_bit(ASMMDB_TYPE_DPOS(CRAM, 9), true);
  EXPECT_TRUE(listened->get_mask(CRAM, 1)->get_bit(ASMMDB_TYPE_DPOS(CRAM, 9)));
  EXPECT_FALSE(m_regions->get_pr_region(0).get_sector(POF_SECTOR_TYPE::CORE, 0, 1).get_bit(ASMMDB_TYPE_DPOS(CRAM, 9)));

  // Bus bits belong to no region.
  sector.set_bit(ASMMDB_TYPE_DPOS(BEADBUS, 3), true);
  EXPECT_FALSE(sector.get_bit(ASMMDB_TYPE_DPOS(BEADBUS, 3)));
  EXPECT_INPUT_ERROR(m_regions->get_pr_region(1).get_sector(POF_SECTOR_TYPE::HSSI, 0, 0), "Unsupported sector type = ");
}

TEST_F(PrRegions, HoldTheMasksOfTheirFamily) {
  EXPECT_THAT(m_regions->get_pr_region(0).get_pr_masks(), IsEmpty());
  EXPECT_THAT(m_regions->get_pr_region(1).get_pr_masks(),
              ElementsAre(INIT_RAM, FREEZE, FREEZE_RAM, LUTRAM, FREEZE_ROWCLK, RAM_POWER, LATCHOFF, PRECFG, BYPASS,
                          BYPASS_HIGH));
  const ASM2_IPR_REGION_SECTOR& sector = m_regions->get_pr_region(1).get_pr_sector(0, 0);
  EXPECT_NE(sector.get_pr_mask(FREEZE), nullptr);
  // A kind that the family does not list yields null, whereas a region without auxiliary masks,
  // like the static one below, throws even for a listed kind.
  EXPECT_EQ(sector.get_pr_mask(LUTRAM_PREV), nullptr);
  // The tiny device has no ERAM.
  EXPECT_EQ(sector.get_pr_mask(INIT_RAM), nullptr);
  EXPECT_THROW(m_regions->get_pr_region(0).get_pr_sector(0, 0).get_pr_mask(FREEZE), std::out_of_range);

  // A region created alone, with no listener behind it, gets as many kinds as the ten listed
  // above.
  const auto other = vantor_create_pr_region(m_assembly.device().get_type(), "b", false);
  EXPECT_EQ(other->get_pr_masks().size(), 10U);
}

TEST_F(PrRegions, WriteAuxiliaryBitsOfTheRegionsOwnBitsOrOfABlocksArea) {
  ASM2_IPR_REGION_SECTOR& sector = m_regions->get_pr_region(1).get_pr_sector(0, 0);
  const ASMMDB_SYMBOL lut0 = m_assembly.symbol("lut0");
  const ASMMDB_SYMBOL mask_0 = m_assembly.symbol("mask_0");
  const ASMMDB_SYMBOL mask_1 = m_assembly.symbol("mask_1");
  const ASMMDB_TYPE_DPOS first = m_assembly.device().get_sector(0, 0, {}).get_type().get_position(lut0, mask_0);
  // Only mask_0 is put into the region. With mask_1 left out, the weak write below counts 1 of its
  // 2 bits, and the strong write of mask_1 fails.
  sector.set_bit(first, true);

  // A weak value writes only what lies in the region; 2 and 4 write a one.
  EXPECT_EQ(sector.set_pr_bits(FREEZE, lut0, {mask_0, mask_1}, IASMMDB::BIT_WEAK_1), 1U);
  EXPECT_TRUE(sector.get_pr_bit(FREEZE, first));
  EXPECT_EQ(sector.set_pr_bits(FREEZE, lut0, {mask_0}, IASMMDB::BIT_STRONG_0), 1U);
  EXPECT_FALSE(sector.get_pr_bit(FREEZE, first));
  EXPECT_INPUT_ERROR(sector.set_pr_bits(FREEZE, lut0, {mask_1}, IASMMDB::BIT_STRONG_1), "get_bit(bit_dpos)");

  // lut0 takes row 0 of the CRAM: 8 data bits at one address.
  EXPECT_EQ(sector.set_pr_bits(LATCHOFF, lut0, true), 8U);
  EXPECT_EQ(bitwise_count(asm2_bytes_of(*sector.get_pr_mask(LATCHOFF))), 8U);
  EXPECT_INPUT_ERROR(sector.set_pr_bits(LATCHOFF, m_assembly.symbol("CORE_0_0"), true), "Illegal uid = ");
}

}  // namespace
