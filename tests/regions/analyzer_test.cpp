#include <sstream>

#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "fio_sys.h"
#include "pof_sys.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer_base.h"
#include "regions/asm2_regions_vdebug.h"
#include "tiny_device.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char HINT[] = "See the log.";

// The CRAM of a tiny sector is 8 data bits of 8 addresses: offset = data * 8 + address.
constexpr ASMMDB_TYPE_DPOS cram(std::uint32_t offset) { return {CRAM, offset}; }

// The message records of one kind, with their sub-messages.
std::vector<std::string> texts_of(const MESSAGE_CAPTURE& capture) {
  std::vector<std::string> texts;
  for (const MSG_RECORD& record : capture.records()) {
    texts.push_back(std::string(static_cast<std::size_t>(record.depth) * 2, ' ') + record.text);
  }
  return texts;
}

// Allocated regions over the tiny device, apart from any design's partitions.
class Analyzer : public ::testing::Test {
 protected:
  Analyzer() : m_regions(vantor_create_empty_regions(m_assembly.device(), 3)) {}

  ASM2_IREGION_SECTOR& sector(int region, int x1 = 0) {
    return m_regions->get_region(region).get_sector(POF_SECTOR_TYPE::CORE, 0, x1);
  }

  ASM2_REGIONS_ANALYZER& pr_analyzer() {
    m_pr = vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *m_regions, m_vdebug, HINT);
    return dynamic_cast<ASM2_REGIONS_ANALYZER&>(*m_pr);
  }

  SCOPED_DEVICES m_devices{{tiny_device()}};
  TEST_ASSEMBLY m_assembly{core_design_text("")};
  std::unique_ptr<ASM2_IPR_REGIONS> m_regions;
  std::ostringstream m_vdebug;
  std::unique_ptr<ASM2_IREGIONS_ANALYZER> m_pr;
};

TEST_F(Analyzer, NamesEachBitOfTheFirstDifferingByteOfAMask) {
  ASM2_REGIONS_ANALYZER& analyzer = pr_analyzer();
  // Byte 5 differs in bits 1 and 6, byte 6 in bit 0; a sector's later bytes are not looked at.
  sector(2).set_bit(cram(41), true);
  sector(1).set_bit(cram(46), true);
  sector(2).set_bit(cram(48), true);
  const MESSAGE_CAPTURE capture;
  EXPECT_FALSE(analyzer.compare_region_masks(CRAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  EXPECT_THAT(
      texts_of(capture),
      ElementsAre("Partial reconfiguration region mask verification failed for a CRAM mask. The mask does not match "
                  "the mask from the base revision. See the log.",
                  "  The bit at address: CORE(0,0) CRAM <data=5 add=1>, original value: 0, current value: 1",
                  "  The bit at address: CORE(0,0) CRAM <data=5 add=6>, original value: 1, current value: 0"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Found a mismatch on byte 5 in masked a CRAM\n"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("MASK comparison FAILED for a CRAM mask!\n"));

  // The tiny device has no ERAM, so there is nothing to compare.
  EXPECT_TRUE(analyzer.compare_region_masks(ERAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  sector(1).set_bit(cram(41), true);
  sector(1).set_bit(cram(46), false);
  sector(1).set_bit(cram(48), true);
  EXPECT_TRUE(analyzer.compare_region_masks(CRAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Compare a CRAM mask - looks good\n"));
}

TEST_F(Analyzer, CountsAndFindsTheRegionsOfABit) {
  ASM2_REGIONS_ANALYZER& analyzer = pr_analyzer();
  sector(0).set_bit(cram(3), true);
  sector(2).set_bit(cram(3), true);
  sector(2, 1).set_bit(cram(60), true);
  EXPECT_THAT(analyzer.bit_is_set_for_regions(POF_SECTOR_TYPE::CORE, 0, 0, cram(3)), ElementsAre(0, 2));
  EXPECT_THAT(analyzer.bit_is_set_for_regions(POF_SECTOR_TYPE::CORE, 0, 0, cram(4)), IsEmpty());
  EXPECT_EQ(analyzer.num_bits_set(CRAM, 2), 2U);
  EXPECT_EQ(analyzer.num_bits_set(OPTION, 2), 0U);

  analyzer.report_sector_bits(m_regions->get_region(2), "b");
  EXPECT_EQ(m_vdebug.str(),
            "Regions Assembler identifies bits for b in sectors:\n"
            "    CORE(0,0): 1 CRAM, 0 ERAM bits\n"
            "    CORE(0,1): 1 CRAM, 0 ERAM bits\n");

  // No bit may belong to two PR regions, the static one included.
  EXPECT_INPUT_ERROR(analyzer.check_conflicts(m_assembly.project().get_pr_partitions()),
                     "Found illegal overlapping bit address: CORE(0,0) CRAM <data=0 add=3> in regions 0 and 2");
}

TEST_F(Analyzer, ComparesImagesWhollyUnderAMaskOrAsTheRegionsAccountForIt) {
  ASM2_REGIONS_ANALYZER& analyzer = pr_analyzer();
  POF_ISECTORS& sectors = *m_assembly.image().get_sectors();
  const std::unique_ptr<POF_ISECTORS> reference(sectors.copy());
  std::span<std::uint8_t> cram_bytes =
      sectors.get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")->get_section(POF_SECTION_TYPE::CRAM)->bytes();
  cram_bytes[3] ^= 0x01;  // offset 24
  cram_bytes[6] ^= 0x80;  // offset 55
  sector(1).set_bit(cram(24), true);
  sector(1).set_bit(cram(55), true);

  const MESSAGE_CAPTURE capture;
  // Unmasked, only the first differing byte of a sector is named; masked, every one.
  EXPECT_FALSE(analyzer.compare_sectors_section(POF_SECTION_TYPE::CRAM, *reference, sectors, "whole"));
  EXPECT_FALSE(analyzer.compare_sectors_masked_section(POF_SECTION_TYPE::CRAM, *reference, sectors,
                                                       m_regions->get_region(1), "masked"));
  EXPECT_TRUE(analyzer.compare_sectors_masked_section(POF_SECTION_TYPE::CRAM, *reference, sectors,
                                                      m_regions->get_region(2), "elsewhere"));
  EXPECT_THAT(texts_of(capture),
              ElementsAre("Preserved logic verification failed for whole bits. See the log.",
                          "  The bit at address: CORE(0,0) CRAM <data=3 add=0>, original value: 0, current value: 1",
                          "Preserved logic verification failed for masked bits. See the log.",
                          "  The bit at address: CORE(0,0) CRAM <data=3 add=0>, original value: 0, current value: 1",
                          "  The bit at address: CORE(0,0) CRAM <data=6 add=7>, original value: 0, current value: 1"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Found BIT DIFFERENCES in masked maskedbits!\n"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Compare masked elsewhere bits - everything ok\n"));
  // A section that no sector holds passes without a line.
  EXPECT_TRUE(analyzer.compare_sectors_section(POF_SECTION_TYPE::HIPI, *reference, sectors, "HIPI"));
  EXPECT_THAT(m_vdebug.str(), Not(HasSubstr("in HIPI")));
}

TEST_F(Analyzer, KnowsASectorKindByItsName) {
  std::ostringstream out;
  out << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::CORE, 3, 12) << ' '
      << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::HBM, 1, 2) << ' '
      << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::IOPLL, 0, 0);
  EXPECT_EQ(out.str(), "CORE(3,12) <UNDEFINED>(1,2) IOPLL(0,0)");
}

// ASD regions share bits freely.
TEST_F(Analyzer, CountsTheBitsOfTwoOrMoreAsdRegionsForTheDebugReader) {
  for (std::uint32_t offset = 0; offset < 5; ++offset) {
    sector(0).set_bit(cram(offset), true);
    sector(1).set_bit(cram(offset), true);
  }
  for (int region = 0; region < 3; ++region) {
    sector(region, 1).set_bit(cram(9), true);
  }
  sector(2).set_bit(cram(30), true);
  sector(0).set_bit(cram(31), true);
  const auto analyzer = vantor_create_asd_regions_analyzer(*m_regions, m_vdebug, HINT);
  EXPECT_EQ(analyzer->num_bits_set(CRAM, 0), 7U);
  EXPECT_EQ(analyzer->num_bits_set(HIPI, 0), 0U);
  EXPECT_TRUE(analyzer->verify_regions(m_assembly.image(), m_assembly.project().get_asd_partitions()));

  analyzer->check_conflicts(m_assembly.project().get_asd_partitions());
  EXPECT_EQ(m_vdebug.str(), "");
  {
    const SCOPED_SETTING debug("asm2_debug_msg", "on");
    ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_assembly.folder().path("out").c_str());
    analyzer->check_conflicts(m_assembly.project().get_asd_partitions());
    ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  }
  EXPECT_EQ(m_vdebug.str(), "  6 BCM bits are set for 2 or more regions\n");
}

}  // namespace
