/*
 * Runs the assemblers that complete a design's regions and checks which region ends up holding
 * which bit. A fixture turns partition text into a device, an assembly and the collected bits; a
 * test then allocates empty regions, writes the bits that a listener would have left where it
 * needs them, and calls assemble, with a fake analyzer that counts checks, or assemble_auxiliary.
 * Region i belongs to partition i, with the static or root one at 0.
 */
#include "asm2_iinstance.h"
#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "fake_regions_analyzer.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_bcm_assemble.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_vdebug.h"
#include "tiny_device.h"

namespace {

using enum ASM2_PRMASK_KIND;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// The tiny device, where lut0 lends to lut1, with two power tiles in its free row: HIGH drives both bits of "speed"
// strongly high, and they are HSLP bits.
SAMPLE_DEVICE device_with_tiles(const std::string& family, int sectors) {
  SAMPLE_DEVICE device = tiny_device("tiny", family, sectors);
  device.add_block_type("power")
      .in_section(SAMPLE_KIND::CRAM, 4)
      .add_enumeration("speed", {{"LOW", "00"}, {"HIGH", "11", {"HSLP"}}});
  // Each tile takes 4 bits of row 7, tile0 from offset 0 and tile1 from offset 4, so the two share
  // the row without overlapping.
  device.sector_type("default").place("tile0", "power", {{SAMPLE_KIND::CRAM, 7, 0}});
  device.sector_type("default").place("tile1", "power", {{SAMPLE_KIND::CRAM, 7, 4}});
  // Keyed by the borrower: lut1 borrows from lut0, so lut1's borrowed bits are written at lut0's
  // place.
  device.m_lenders["lut1"] = "lut0";
  return device;
}

std::string design(const std::string& partitions) {
  return core_design_text(instance_text("lut0", "lut") + instance_text("lut1", "lut")) + partitions;
}

// Region assemblers over allocated regions, one for each partition of the design. The regions list blocks that the
// design does not set, such as the power tiles, which the loader refuses: the names are taken as they are, and the
// assemblers' own answers to them are tested.
class RegionsBcmAssemble : public ::testing::Test {
 protected:
  // The initializers already call instance(), which reads m_assembly. That works because
  // m_assembly is declared before m_bits; swapping the two members would use the assembly before
  // it exists.
  RegionsBcmAssemble(const std::string& partitions, const std::string& family = "orvik", int sectors = 2)
      : m_devices({device_with_tiles(family, sectors)}),
        m_assembly(design(partitions), DBCM_DESIGN::NAMES::AS_GIVEN),
        m_bits(vantor_create_pr_bcm_bits(m_assembly.project().get_dbcm_device(), instance(),
                                         ASM2_IREGIONS_BCM_BITS::PR)) {}

  ASMM_IINSTANCE& instance() { return *m_assembly.instance().get_asmm_iinstance(); }

  // assemble_auxiliary is given the PR interface of the partitions, not the general one. The cast
  // is to a reference, so partitions of another kind would throw std::bad_cast.
  const ASM2_IPR_PARTITIONS& pr_partitions() {
    return dynamic_cast<const ASM2_IPR_PARTITIONS&>(m_assembly.project().get_pr_partitions());
  }

  std::unique_ptr<ASM2_IPR_REGIONS> regions(const ASM2_IPARTITIONS& partitions) {
    return vantor_create_empty_regions(m_assembly.device(), partitions.get_npartitions());
  }

  ASMMDB_TYPE_DPOS position(const char* uid, const char* bit) {
    return m_assembly.device().get_sector(0, 0, {}).get_type().get_position(m_assembly.symbol(uid),
                                                                            m_assembly.symbol(bit));
  }

  // The auxiliary masks after lut0 wrote its FREEZE bit and its lent bit into region 1, as the listener would have it.
  std::unique_ptr<ASM2_IPR_REGIONS> fill_auxiliary_masks() {
    // The local variable hides the method of the same name even in its own initializer, hence
    // this->.
    auto regions = this->regions(pr_partitions());
    ASM2_IPR_REGION_SECTOR& sector = regions->get_pr_region(1).get_pr_sector(0, 0);
    // This has to come before the assembler runs: it writes a region's own blocks strongly, and a
    // strong write of a bit that the region lacks is an input error.
    sector.set_bit(position("lut0", "mux_select_0"), true);
    sector.set_bit(position("lut0", "loan_mode_0"), true);
    vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble_auxiliary(pr_partitions(), *regions);
    return regions;
  }

  // Dereferences the mask, so region 1 must have this kind. Counting the whole sector also catches
  // stray writes that a look at one bit would miss.
  static std::size_t count(ASM2_IPR_REGIONS& regions, ASM2_PRMASK_KIND kind) {
    return bitwise_count(asm2_bytes_of(*regions.get_pr_region(1).get_pr_sector(0, 0).get_pr_mask(kind)));
  }

  // Whether the bit lies in region i's own masks, or in one of its auxiliary masks.
  static bool holds(ASM2_IPR_REGIONS& regions, int region, ASMMDB_TYPE_DPOS at) {
    return regions.get_pr_region(region).get_pr_sector(0, 0).get_bit(at);
  }
  static bool holds(ASM2_IPR_REGIONS& regions, int region, ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS at) {
    return regions.get_pr_region(region).get_pr_sector(0, 0).get_pr_bit(kind, at);
  }

  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
  std::unique_ptr<ASM2_IREGIONS_BCM_BITS> m_bits;
};

// The lender lut0 lies in the static region and the borrower lut1 in region a, so the bit sits at
// a block of one region but belongs in the mask of the other.
class BorrowedBits : public RegionsBcmAssemble {
 protected:
  BorrowedBits()
      : RegionsBcmAssemble(
            R"(pr { partition { name: "static" block: "lut0" } partition { name: "a" block: "lut1" } })") {}
};

TEST_F(BorrowedBits, GoToTheBorrowersRegionAtTheLendersPlace) {
  const auto regions = this->regions(pr_partitions());
  FAKE_REGIONS_ANALYZER analyzer(*regions);
  vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble(pr_partitions(), *regions, analyzer);

  EXPECT_TRUE(holds(*regions, 1, position("lut0", "loan_mode_0")));
  EXPECT_FALSE(holds(*regions, 1, position("lut1", "loan_mode_0")));
  // lut0 borrows from nobody.
  EXPECT_FALSE(holds(*regions, 0, position("lut0", "loan_mode_0")));
  // One check serves the whole call, though there are two regions.
  EXPECT_EQ(analyzer.m_nchecks, 1);
}

TEST_F(BorrowedBits, NeedTheHostsBundle) {
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  // Lenders are found while the bits are collected, so the bundle is taken away just for that
  // call. It is a global and is put back at once; having it again during assemble does not bring
  // the borrowed bits back.
  DBCM_BUNDLE_SINGLETON::set_bundle(nullptr);
  const auto bits =
      vantor_create_pr_bcm_bits(m_assembly.project().get_dbcm_device(), instance(), ASM2_IREGIONS_BCM_BITS::ASD);
  DBCM_BUNDLE_SINGLETON::set_bundle(bundle);

  const auto regions = this->regions(pr_partitions());
  FAKE_REGIONS_ANALYZER analyzer(*regions);
  vantor_create_asd_bcm_assemble(instance(), *bits)->assemble(pr_partitions(), *regions, analyzer);
  EXPECT_FALSE(holds(*regions, 1, position("lut0", "loan_mode_0")));
  EXPECT_EQ(analyzer.m_nchecks, 1);
}

// lut1 is a block of the static region and also a routing block of region a, so its bits are
// offered to region a without belonging to it.
class AuxiliaryMasks : public RegionsBcmAssemble {
 protected:
  AuxiliaryMasks()
      : RegionsBcmAssemble(R"(pr { partition { name: "static" block: "lut1" }
                                  partition { name: "a" block: "lut0" routing_block { uid: "lut1" } } })") {}
};

TEST_F(AuxiliaryMasks, TakeTheTaggedAndLentBitsOfTheRegionsBlocks) {
  const auto regions = fill_auxiliary_masks();
  EXPECT_TRUE(holds(*regions, 1, FREEZE, position("lut0", "mux_select_0")));
  // The routing block lut1 is written weakly, so only what the region holds: its FREEZE bit is not.
  EXPECT_EQ(count(*regions, FREEZE), 1U);
  // The one lent bit is written to both kinds, and each holds nothing else.
  for (const ASM2_PRMASK_KIND kind : {BYPASS, BYPASS_HIGH}) {
    EXPECT_TRUE(holds(*regions, 1, kind, position("lut0", "loan_mode_0")));
    EXPECT_EQ(count(*regions, kind), 1U);
  }
  EXPECT_EQ(count(*regions, LATCHOFF), 0U);
}

class VelsharAuxiliaryMasks : public RegionsBcmAssemble {
 protected:
  VelsharAuxiliaryMasks()
      : RegionsBcmAssemble(R"(pr { partition { name: "static" block: "lut1" } partition { name: "a" block: "lut0" } })",
                           "velshar", 1) {}
};

TEST_F(VelsharAuxiliaryMasks, TakeTheTaggedBitsButNoLentOnes) {
  const auto regions = fill_auxiliary_masks();
  EXPECT_TRUE(holds(*regions, 1, FREEZE, position("lut0", "mux_select_0")));
  EXPECT_EQ(count(*regions, FREEZE), 1U);
  // Region 1 does hold loan_mode_0, so the empty mask shows that this family leaves lent bits out.
  EXPECT_EQ(count(*regions, BYPASS), 0U);
}

// Nothing is written into the regions first, so the strong write of lut0's FREEZE bit finds no
// such bit in region 1 and is refused.
TEST_F(AuxiliaryMasks, RefuseAStrongBitThatTheRegionLacks) {
  const auto regions = this->regions(pr_partitions());
  EXPECT_INPUT_ERROR(vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble_auxiliary(pr_partitions(), *regions),
                     "get_bit(bit_dpos)");
}

class TwoRegionsMasks : public RegionsBcmAssemble {
 protected:
  TwoRegionsMasks()
      : RegionsBcmAssemble(R"(pr { partition { name: "static" }
                                  partition { name: "a" block: "lut0" } partition { name: "b" block: "lut1" } })") {}
  // Runs before the base's members are destroyed, so the log is closed while the assembly and its
  // folder still exist, even when a test stops early.
  ~TwoRegionsMasks() override { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }
};

// Each region's count lines carry on from the region before, but its lent line counts its own bits, and only those of
// `bypass`.
TEST_F(TwoRegionsMasks, CountTheirBitsOverTheRegionsSoFar) {
  const auto regions = this->regions(pr_partitions());
  for (const auto& [region, uid] : {std::pair(1, "lut0"), std::pair(2, "lut1")}) {
    ASM2_IPR_REGION_SECTOR& sector = regions->get_pr_region(region).get_pr_sector(0, 0);
    sector.set_bit(position(uid, "mux_select_0"), true);
    sector.set_bit(position(uid, "loan_mode_0"), true);
  }
  const SCOPED_SETTING debug("asm_debug_regions", "on");
  // Drops a stream that earlier code may have left open, so that the next call opens this test's
  // own log. The log's name comes from the path: top.sof gives top.asm_debug_regions.log.
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_assembly.folder().path("top.sof").c_str());
  vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble_auxiliary(pr_partitions(), *regions);
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();

  const std::string log = read_file(m_assembly.folder().path("top.asm_debug_regions.log"));
  EXPECT_THAT(log, HasSubstr("PR BCM assembler is generating PR masks for region a - 1 blocks\n"
                             "  set 0 initialized ERAM bits for 0 blocks\n"
                             "  set 1 FREEZE bits for 1 blocks\n"));
  // Region a set 1 FREEZE bit for lut0 and region b adds 1 for lut1, so this line reads 1 + 1 = 2
  // bits for 2 blocks.
  EXPECT_THAT(log, HasSubstr("PR BCM assembler is generating PR masks for region b - 1 blocks\n"
                             "  set 0 initialized ERAM bits for 0 blocks\n"
                             "  set 2 FREEZE bits for 2 blocks\n"));
  // The last line is region b's: lut1's lent bit goes into two kinds but is counted once.
  EXPECT_THAT(log, EndsWith("  set 1 borrowed BYPASS bits from 1 blocks\n"));
}

// Beside the static partition there is no region to fill, so the test mainly asks that the call
// returns without an error.
TEST(RegionsBcmAssembleAlone, FillNothingWithTheStaticPartitionAlone) {
  const SCOPED_DEVICES devices({device_with_tiles("orvik", 2)});
  TEST_ASSEMBLY assembly(design(R"(pr { partition { name: "static" block: "lut0" } })"));
  ASMM_IINSTANCE& instance = *assembly.instance().get_asmm_iinstance();
  const auto bits =
      vantor_create_pr_bcm_bits(assembly.project().get_dbcm_device(), instance, ASM2_IREGIONS_BCM_BITS::PR);
  const auto& partitions = dynamic_cast<const ASM2_IPR_PARTITIONS&>(assembly.project().get_pr_partitions());
  const auto regions = vantor_create_empty_regions(assembly.device(), 1);
  vantor_create_pr_bcm_assemble(instance, *bits)->assemble_auxiliary(partitions, *regions);
  EXPECT_EQ(regions->get_nregions(), 1);
}

class UnplacedBlock : public RegionsBcmAssemble {
 protected:
  UnplacedBlock()
      : RegionsBcmAssemble(R"(pr { partition { name: "static" } partition { name: "a" block: "CORE_0_0" } })") {}
};

// CORE_0_0 is the uid of a sector and not of a block, so the lookup fails once the assembler
// reaches it, not when the design is loaded.
TEST_F(UnplacedBlock, IsAnInputErrorThatNamesIt) {
  const auto regions = this->regions(pr_partitions());
  EXPECT_INPUT_ERROR(vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble_auxiliary(pr_partitions(), *regions),
                     "Not able to retrieve a valid block index from ASMMDB_TYPE_PBLOCKS given UID CORE_0_0");
}

// Velshar: tile0 lies in region a and serves b; tile1 lies in no region and serves the static one.
class PowerTiles : public RegionsBcmAssemble {
 protected:
  // Region a lists tile0 both as a block and as a power tile, and still loses the bits to region
  // b.
  explicit PowerTiles(const std::string& partitions = R"(pr {
          partition { name: "static" block: "lut1" power_tile: "tile1" }
          partition { name: "a" block: "tile0" power_tile: "tile0" }
          partition { name: "b" power_tile: "tile0" } })")
      : RegionsBcmAssemble(partitions, "velshar", 1) {}

  // tile0's bits as the listener put them into region a.
  void write_tile0(ASM2_IREGIONS& regions, int region) {
    regions.get_region(region)
        .get_sector(POF_SECTOR_TYPE::CORE, 0, 0)
        .set_bits(m_assembly.symbol("tile0"), {m_assembly.symbol("speed_0"), m_assembly.symbol("speed_1")}, true);
  }
};

TEST_F(PowerTiles, MoveTheirHslpBitsToTheRegionsThatTheyServe) {
  const auto regions = this->regions(pr_partitions());
  // Without this write, the check that region a lost the bits would pass even if nothing had been
  // moved.
  write_tile0(*regions, 1);
  FAKE_REGIONS_ANALYZER analyzer(*regions);
  vantor_create_pr_bcm_assemble(instance(), *m_bits)->assemble(pr_partitions(), *regions, analyzer);

  for (const char* bit : {"speed_0", "speed_1"}) {
    EXPECT_FALSE(holds(*regions, 1, position("tile0", bit))) << bit;
    EXPECT_TRUE(holds(*regions, 2, position("tile0", bit))) << bit;
    // Nothing wrote tile1 beforehand: the assembler sets both bits itself, from the HSLP value
    // HIGH, which is 11.
    EXPECT_TRUE(holds(*regions, 0, position("tile1", bit))) << bit;
    EXPECT_FALSE(holds(*regions, 0, position("tile0", bit))) << bit;
  }
  EXPECT_EQ(analyzer.m_nchecks, 1);
}

class AsdPowerTiles : public PowerTiles {
 protected:
  AsdPowerTiles()
      : PowerTiles(R"(asd { partition { name: "root" }
                           partition { name: "1" block: "tile0" power_tile: "tile0" }
                           partition { name: "2" power_tile: "tile0" } })") {}
};

TEST_F(AsdPowerTiles, OnlyAddTheirBits) {
  const ASM2_IPARTITIONS& partitions = m_assembly.project().get_asd_partitions();
  const auto regions = this->regions(partitions);
  write_tile0(*regions, 1);
  FAKE_REGIONS_ANALYZER analyzer(*regions);
  vantor_create_asd_bcm_assemble(instance(), *m_bits)->assemble(partitions, *regions, analyzer);

  // Region 1 keeps what write_tile0 put there and region 2 gains the bits as well, where the PR
  // assembler clears them from region 1. The root names no power tile and gets nothing.
  EXPECT_TRUE(holds(*regions, 1, position("tile0", "speed_0")));
  EXPECT_TRUE(holds(*regions, 2, position("tile0", "speed_1")));
  EXPECT_FALSE(holds(*regions, 0, position("tile0", "speed_0")));
}

}  // namespace
