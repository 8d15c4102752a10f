/*
 * Checks how region masks and sector images are compared with those of a base revision, and how
 * each difference is named in messages and in a debug stream. Fixtures register small sample
 * devices, assemble a text design over them, and hand its regions to an analyzer. Tests then set
 * region bits or flip image bytes and read what is reported. Analyzers work on the live regions,
 * so a bit set after an analyzer is made still counts. Where base files are needed, they are
 * written first and the regions or image changed afterwards. The last test sets the comparisons
 * against a plain bit-by-bit walk.
 */
#include <cstdio>
#include <sstream>

#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "cvtl_bits.h"
#include "fio_sys.h"
#include "pof_sys.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer_base.h"
#include "regions/asm2_regions_bit_lookup.h"
#include "regions/asm2_regions_vdebug.h"
#include "tiny_device.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The analyzers get this text when they are made and end the headline of a failed comparison with
// it, which is why the expected headlines close with the same words.
constexpr char HINT[] = "See the log.";

// The CRAM of a tiny sector is 8 data bits of 8 addresses: offset = data * 8 + address.
constexpr ASMMDB_TYPE_DPOS cram(std::uint32_t offset) { return {CRAM, offset}; }

// The message records of one kind, with their sub-messages.
std::vector<std::string> texts_of(const MESSAGE_CAPTURE& capture) {
  // Each text is indented by two spaces for each level of depth, so the expected sub-messages
  // below start with two spaces and a headline with none.
  std::vector<std::string> texts;
  for (const MSG_RECORD& record : capture.records()) {
    texts.push_back(std::string(static_cast<std::size_t>(record.depth) * 2, ' ') + record.text);
  }
  return texts;
}

// Allocated regions over the tiny device, apart from any design's partitions.
class Analyzer : public ::testing::Test {
 protected:
  // Makes three empty regions, numbered 0 to 2. They come from the assembly's device, so
  // m_assembly has to be declared before m_regions.
  Analyzer() : m_regions(vantor_create_empty_regions(m_assembly.device(), 3)) {}

  ASM2_IREGION_SECTOR& sector(int region, int x1 = 0) {
    return m_regions->get_region(region).get_sector(POF_SECTOR_TYPE::CORE, 0, x1);
  }

  // Makes a new analyzer and keeps it in m_pr, which owns it. The returned reference lasts until
  // the next call or the end of the fixture, so a test calls this once. The cast reaches
  // comparisons of the concrete class and throws if the factory returns another type.
  ASM2_REGIONS_ANALYZER& pr_analyzer() {
    m_pr = vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *m_regions, m_vdebug, HINT);
    return dynamic_cast<ASM2_REGIONS_ANALYZER&>(*m_pr);
  }

  // Members are destroyed in reverse order, so the analyzer goes before the stream and the regions
  // that it was given, and the devices go last.
  SCOPED_DEVICES m_devices{{tiny_device()}};
  TEST_ASSEMBLY m_assembly{core_design_text("")};
  std::unique_ptr<ASM2_IPR_REGIONS> m_regions;
  std::ostringstream m_vdebug;
  std::unique_ptr<ASM2_IREGIONS_ANALYZER> m_pr;
};

// Region 1 plays the original and region 2 the current mask. Offset 41 = 5 * 8 + 1 is set in
// region 2 alone and reads as 0 turned 1; offset 46 = 5 * 8 + 6 is set in region 1 alone and reads
// as 1 turned 0.
TEST_F(Analyzer, NamesEachBitOfTheFirstDifferingByteOfAMask) {
  ASM2_REGIONS_ANALYZER& analyzer = pr_analyzer();
  // Byte 5 differs in bits 1 and 6, byte 6 in bit 0; a sector's later bytes are not looked at.
  sector(2).set_bit(cram(41), true);
  sector(1).set_bit(cram(46), true);
  // Offset 48 is bit 0 of byte 6. It differs as well, but byte 5 comes first, so no message may
  // name it.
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
  // Brings region 1 to the bits of region 2, which are 41 and 48: both are set and 46 is cleared.
  // If one of the three were left out, the comparison would still fail.
  sector(1).set_bit(cram(41), true);
  sector(1).set_bit(cram(46), false);
  sector(1).set_bit(cram(48), true);
  EXPECT_TRUE(analyzer.compare_region_masks(CRAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Compare a CRAM mask - looks good\n"));
}

// Knows the bits of the first row only.
class ROW_FINDER final : public ASM2_IREGIONS_BIT_LOOKUP {
 public:
  std::string get_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& /*sector*/, ASMMDB_TYPE_DPOS position) override {
    // An empty string means that the place is unknown, and the message then gives the address
    // alone. Offsets 0 to 7 are the bits with data 0.
    return position.get_offset() < 8 ? "row 0" : "";
  }
  std::string get_block_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& /*sector*/, int /*block_index*/,
                                            ASMMDB_TYPE_DPOS /*position*/) override {
    return {};
  }
  bool has_bit(const ASMMDB_ITYPE_SECTOR_ID& /*sector*/, ASMMDB_TYPE_DPOS /*position*/) override { return true; }
};

TEST_F(Analyzer, LeadsTheAddressWithWhatTheFinderKnowsOfTheBit) {
  ASM2_REGIONS_ANALYZER& analyzer = pr_analyzer();
  ROW_FINDER finder;
  analyzer.set_bit_location_finder(&finder);
  const MESSAGE_CAPTURE capture;
  sector(2).set_bit(cram(2), true);
  EXPECT_FALSE(analyzer.compare_region_masks(CRAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  // Bit 2 has to be cleared before bit 10 is tried: a comparison names the first differing byte,
  // so byte 0 would be reported again in place of byte 1. Offset 10 = 1 * 8 + 2 is beyond the
  // finder's row, and its message has no location before the address.
  sector(2).set_bit(cram(2), false);
  sector(2).set_bit(cram(10), true);
  EXPECT_FALSE(analyzer.compare_region_masks(CRAM, m_regions->get_region(1), m_regions->get_region(2), "a"));
  EXPECT_THAT(texts_of(capture),
              ElementsAre(HasSubstr("failed for a CRAM mask"),
                          "  The bit at row 0, address: CORE(0,0) CRAM <data=0 add=2>, original value: 0, current "
                          "value: 1",
                          HasSubstr("failed for a CRAM mask"),
                          "  The bit at address: CORE(0,0) CRAM <data=1 add=2>, original value: 0, current value: 1"));
}

// Offset 3 is set in regions 0 and 2 of sector (0,0), and offset 60 in region 2 of sector (0,1).
// The lookup is for one sector and lists region indices in ascending order, while num_bits_set
// adds up the sectors of a region, which gives 2 for region 2.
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
  // The whole stream is compared, so this also shows that the lookups and counts above write
  // nothing to it.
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
  // The copy must be taken before the bytes are flipped, since cram_bytes is a view into the
  // image's own section and writes through it change the image at once.
  const std::unique_ptr<POF_ISECTORS> reference(sectors.copy());
  std::span<std::uint8_t> cram_bytes =
      sectors.get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")->get_section(POF_SECTION_TYPE::CRAM)->bytes();
  cram_bytes[3] ^= 0x01;  // offset 24
  cram_bytes[6] ^= 0x80;  // offset 55
  // Region 1 covers both flipped bits, 24 = 3 * 8 + 0 and 55 = 6 * 8 + 7, while region 2 stays
  // empty.
  sector(1).set_bit(cram(24), true);
  sector(1).set_bit(cram(55), true);

  const MESSAGE_CAPTURE capture;
  // Unmasked, only the first differing byte of a sector is named; masked, every one.
  EXPECT_FALSE(analyzer.compare_sectors_section(POF_SECTION_TYPE::CRAM, *reference, sectors, "whole"));
  EXPECT_FALSE(analyzer.compare_sectors_masked_section(POF_SECTION_TYPE::CRAM, *reference, sectors,
                                                       m_regions->get_region(1), "masked"));
  // Region 2's mask has no bits, so neither difference lies under it: the comparison passes and
  // adds no message to the list checked below.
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
  // The two numbers are printed in the order given. CORE and IOPLL are printed by name, whereas
  // HBM comes out as <UNDEFINED>.
  out << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::CORE, 3, 12) << ' '
      << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::HBM, 1, 2) << ' '
      << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::IOPLL, 0, 0);
  EXPECT_EQ(out.str(), "CORE(3,12) <UNDEFINED>(1,2) IOPLL(0,0)");
}

// ASD regions share bits freely.
TEST_F(Analyzer, CountsTheBitsOfTwoOrMoreAsdRegionsForTheDebugReader) {
  // Offsets 0 to 4 are shared by regions 0 and 1, and offset 9 of the other sector by all three
  // regions, which makes 6 shared bits however many regions hold each. Offsets 30 and 31 have one
  // holder each and must not be counted.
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
  // Region 0 holds the 5 low offsets, offset 9 in the other sector and offset 31, so 7 bits.
  EXPECT_EQ(analyzer->num_bits_set(CRAM, 0), 7U);
  EXPECT_EQ(analyzer->num_bits_set(HIPI, 0), 0U);
  EXPECT_TRUE(analyzer->verify_regions(m_assembly.image(), m_assembly.project().get_asd_partitions()));

  // Unlike the PR analyzer, this one raises no error for shared bits. With the debug setting still
  // off it does not write their number either, so the stream is empty.
  analyzer->check_conflicts(m_assembly.project().get_asd_partitions());
  EXPECT_EQ(m_vdebug.str(), "");
  {
    // The setting holds until the end of this block. With it on and the debug stream open, the
    // same call writes its count to the stream that the analyzer was given.
    const SCOPED_SETTING debug("asm2_debug_msg", "on");
    ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_assembly.folder().path("out").c_str());
    analyzer->check_conflicts(m_assembly.project().get_asd_partitions());
    ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  }
  EXPECT_EQ(m_vdebug.str(), "  6 BCM bits are set for 2 or more regions\n");
}

}  // namespace

namespace {

// lut0 lies in region "a", lut1 in the static region. Both regions are verified against files of a base revision, and
// the preserved logic against its SOF.
std::string verified_design(const std::string& static_revision, const std::string& region_revision,
                            const std::string& region_extra) {
  // The static partition is written first and 'a' second, and tests rely on that order: region 0
  // is the static one and region 1 is 'a'. The extra text lands inside partition 'a', after its
  // revision.
  return design_text(sector_text("CORE_0_0", instance_text("lut0", "lut") + instance_text("lut1", "lut")) +
                     "pr { partition { name: 'static' block: 'lut1' revision { " + static_revision +
                     " } } partition { name: 'a' block: 'lut0' revision { " + region_revision + " } " + region_extra +
                     " } }");
}

// The regions of an assembly's partitions, with the masks of the bits that lut0 and lut1 take.
class Verification : public ::testing::Test {
 protected:
  // The default arguments give the static region both a mask file and a SOF to be checked against,
  // and region 'a' a mask file. Derived fixtures pass other text to drop or replace these bases.
  // Members are initialized in the order of their declaration, so the listener, the regions and
  // then the analyzer can each use what was made before; partitions() is called here while just
  // m_devices and m_assembly exist, and it needs no more than m_assembly.
  explicit Verification(const std::string& static_revision =
                            "base_msf_path: 'base.static.msf' base_sof_path: "
                            "'base.sof'",
                        const std::string& region_revision = "base_msf_path: 'base.pmsf'",
                        const std::string& region_extra = "")
      : m_assembly(verified_design(static_revision, region_revision, region_extra)),
        m_listener(vantor_create_bit_listener(m_assembly.image(), *m_assembly.instance().get_asmm_iinstance(),
                                              partitions(), m_assembly.project().get_asd_partitions())),
        m_regions(vantor_create_pr_regions(m_assembly.device(), *m_listener->get_pr_masks(), partitions())),
        m_analyzer(vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *m_regions, m_vdebug,
                                                     HINT)) {
    // Region 'a' takes offsets 0 to 7, which is byte 0 of the CRAM, and the static region offsets
    // 8 to 15, which is byte 1. Bytes 2 to 7 belong to neither, and the tests of preserved logic
    // count on that.
    for (std::uint32_t offset = 0; offset < 8; ++offset) {
      region(1).set_bit(cram(offset), true);
      region(0).set_bit(cram(8 + offset), true);
    }
  }

  const ASM2_IPARTITIONS& partitions() { return m_assembly.project().get_pr_partitions(); }
  ASM2_IPR_REGION_SECTOR& region(int index) { return m_regions->get_pr_region(index).get_pr_sector(0, 0); }
  FIO_PATH path(const char* name) const { return FIO_PATH(m_assembly.folder().path(name)); }

  // The files of a base revision that compiled exactly these regions and this image.
  void write_base() {
    // The file names must match the base paths in the design text. An ASSERT that fails here
    // returns from this method and not from the test, which then runs on without the files.
    ASSERT_TRUE(m_regions->get_pr_region(1).write_pmsf(m_assembly.image(), path("base.pmsf")));
    ASSERT_TRUE(m_regions->get_pr_region(0).write_msf(m_assembly.image(), path("base.static.msf")));
    ASSERT_TRUE(m_assembly.image().write_sof(path("base.sof")));
  }

  bool verify() { return m_analyzer->verify_regions(m_assembly.image(), partitions()); }

  // Returns a reference into the image itself, so a test can flip bits in place after the base SOF
  // has been written.
  std::uint8_t& cram_byte(std::size_t index) {
    return m_assembly.image()
        .get_sectors()
        ->get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")
        ->get_section(POF_SECTION_TYPE::CRAM)
        ->bytes()[index];
  }

  // The second device is registered for the test that offers a SOF of another device.
  SCOPED_DEVICES m_devices{{tiny_device(), tiny_device("other")}};
  TEST_ASSEMBLY m_assembly;
  std::unique_ptr<ASM2_IBIT_LISTENER> m_listener;
  std::unique_ptr<ASM2_IPR_REGIONS> m_regions;
  std::ostringstream m_vdebug;
  std::unique_ptr<ASM2_IREGIONS_ANALYZER> m_analyzer;
};

TEST_F(Verification, PassesWhatTheBaseRevisionCompiled) {
  write_base();
  const MESSAGE_CAPTURE capture;
  EXPECT_TRUE(verify());
  // The list is exact and fixes the order of the checks: the mask of region 'a', then the static
  // mask, then the preserved logic, although the static region has the lower index.
  EXPECT_THAT(capture.texts(),
              ElementsAre(HasSubstr("Using revision " + path("base.pmsf").fullpath() + " as a baseline for a mask"),
                          HasSubstr("Using revision " + path("base.static.msf").fullpath() +
                                    " as a baseline for static mask verification"),
                          HasSubstr("Using revision " + path("base.sof").fullpath() +
                                    " as a baseline for static region logic preservation verification")));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("ASM2_PR_REGIONS_ANALYZER - a mask looks good\n"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("ASM2_PR_REGIONS_ANALYZER - preserved logic looks good\n"));
}

TEST_F(Verification, FailsARegionWhoseMaskChangedAndThenChecksNothingElse) {
  write_base();
  // Both changes come after the base files are written; made earlier, they would be part of the
  // base and nothing would differ. One is in the freeze mask and one in the CRAM mask, and both
  // are reported, so a failed CRAM mask does not end the comparison of the region's other masks.
  region(1).set_pr_bit(ASM2_PRMASK_KIND::FREEZE, cram(2), true);
  region(1).set_bit(cram(7), false);
  const MESSAGE_CAPTURE capture;
  EXPECT_FALSE(verify());
  // No line about the static mask or the static logic follows, since verification stops once a
  // region's mask has failed.
  EXPECT_THAT(texts_of(capture),
              ElementsAre(HasSubstr("as a baseline for a mask"), HasSubstr("failed for a CRAM mask"),
                          "  The bit at address: CORE(0,0) CRAM <data=0 add=7>, original value: 1, current value: 0",
                          HasSubstr("failed for a freeze mask"),
                          "  The bit at address: CORE(0,0) CRAM <data=0 add=2>, original value: 0, current value: 1"));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("ASM2_PR_REGIONS_ANALYZER - a mask verification FAILED\n"));
}

TEST_F(Verification, AccountsForChangesOfPreservedLogicOnlyInsideRegionsCompiledAnew) {
  // The image is not assembled, so the base SOF holds zeros.
  write_base();
  // 0x04 is bit 2 of byte 0. Region 'a' holds that offset and may change, so the difference is
  // accounted for and verify() still passes.
  cram_byte(0) ^= 0x04;  // region a's offset 2
  {
    // This capture ends with the block, so the messages of the passing run stay out of the exact
    // list checked for the failing one.
    const MESSAGE_CAPTURE capture;
    EXPECT_TRUE(verify());
    EXPECT_THAT(m_vdebug.str(), HasSubstr("All bit differences in preserved CRAM are accounted for\n"));
  }
  // 0x02 in byte 1 is offset 1 * 8 + 1 = 9, and 0x01 in byte 7 is offset 56. The change at offset
  // 2 from above is still in the image, but it is not among the bits named below.
  cram_byte(1) ^= 0x02;  // the static region's offset 9
  cram_byte(7) ^= 0x01;  // offset 56, of no region
  const MESSAGE_CAPTURE capture;
  EXPECT_FALSE(verify());
  // The static region's bit fails the static check too, but is named once, by the check that found it first.
  EXPECT_THAT(texts_of(capture),
              ElementsAre(HasSubstr("as a baseline for a mask"), HasSubstr("as a baseline for static mask"),
                          HasSubstr("as a baseline for static region logic"),
                          "Preserved logic verification failed for preserved CRAM bits. See the log.",
                          "  The bit at address: CORE(0,0) CRAM <data=1 add=1>, original value: 0, current value: 1",
                          "  The bit at address: CORE(0,0) CRAM <data=7 add=0>, original value: 0, current value: 1"));
  // The static check does find offset 9 too, as the debug stream shows, though it adds no message
  // of its own.
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Found BIT DIFFERENCES in masked static CRAMbits!\n"));

  // Each verification names its bits afresh.
  const MESSAGE_CAPTURE again;
  EXPECT_FALSE(verify());
  EXPECT_THAT(texts_of(again), ::testing::Contains("  The bit at address: CORE(0,0) CRAM <data=1 add=1>, original "
                                                   "value: 0, current value: 1"));
}

TEST_F(Verification, RefusesABaseSofThatIsDamagedOrOfAnotherDevice) {
  write_base();
  // The two mask files stay as they were written, so verification gets past the mask checks and
  // reaches the SOF.
  m_assembly.folder().write("base.sof", "not a SOF");
  EXPECT_INPUT_ERROR(verify(), "Failed to open input file \"" + path("base.sof").fullpath() + "\" for reading.");

  // This time the file is a SOF that was written in full, but from an image of the other device.
  // The error therefore names that device's part.
  TEST_ASSEMBLY other(design_text("", "other"));
  ASSERT_TRUE(other.image().write_sof(path("base.sof")));
  EXPECT_INPUT_ERROR(verify(), "Error (23732): Failed to open input file \"" + path("base.sof").fullpath() +
                                   "\" for reading. It belongs to part other_part of another device.");
  // A damaged header's part name, and a path that is no plain text, reach the message escaped.
  EXPECT_INPUT_ERROR(
      asm2_check_file_device("tiny\x1b[2J\xff", m_assembly.image().get_asm2_itype_device(), "b\x1b[2J.msf"),
      "Error (23732): Failed to open input file \"b\\x1b[2J.msf\" for reading. It belongs to part "
      "tiny\\x1b[2J\\xff of another device.");
}

// write_base() is left out, so no base file exists. The missing mask file of region 'a' makes
// verify() fail, and neither static check leaves a message.
TEST_F(Verification, ReportsAMissingBaseFileAndSkipsTheStaticRegion) {
  const MESSAGE_CAPTURE capture;
  EXPECT_FALSE(verify());
  EXPECT_THAT(
      capture.texts(),
      ElementsAre("The MSF file \"" + path("base.pmsf").fullpath() +
                      "\" from the base revision of partial reconfiguration partition cannot be located. Region "
                      "mask verification will be skipped for a",
                  "Assemble the base revision first: a new persona is verified against the files that it "
                  "writes"));
}

class CmsfVerification : public Verification {
 protected:
  // The empty first argument leaves the static region without any base, so just the mask of region
  // 'a' is verified.
  CmsfVerification() : Verification("", "base_msf_path: 'base.msf' use_cmsf: true") {}
};

// A CMSF is a PMSF by another name, so a missing one is sought as a PMSF.
TEST_F(CmsfVerification, FindsTheBaseUnderTheOtherExtension) {
  // The design asks for base.msf, which does not exist here; the file is written as base.pmsf, and
  // the message must name the file that was really used.
  ASSERT_TRUE(m_regions->get_pr_region(1).write_pmsf(m_assembly.image(), path("base.pmsf")));
  const MESSAGE_CAPTURE capture;
  EXPECT_TRUE(verify());
  EXPECT_THAT(capture.texts(), ElementsAre(HasSubstr("Using revision " + path("base.pmsf").fullpath())));
  EXPECT_THAT(m_vdebug.str(), HasSubstr("nothing to do for static region - going ahead with writing mask\n"));
}

// The static region has no base; region a is verified with its security data.
class SecureVerification : public Verification {
 protected:
  // The marker goes into the design text as it stands. HierarchicalVerification passes another
  // value to get a design whose security is not verified.
  explicit SecureVerification(const std::string& hpr_marker = "0")
      : Verification("", "base_msf_path: 'base.pmsf' hpr_marker: " + hpr_marker,
                     "restricted_block { uid: 'lut0' attribute { name: 'keep' value: 'HIGH' } }") {}

  // The region's vectors, each of one bit, in place of those that it had.
  void set_vectors(const std::vector<std::uint32_t>& offsets) {
    // Allocating anew discards the earlier vectors, so a second call replaces the set instead of
    // adding to it.
    m_regions->get_pr_region(1).allocate_security(nullptr);
    for (const std::uint32_t offset : offsets) {
      const ASMMDB_TYPE_DPOS position = cram(offset);
      // Each offset becomes a vector of its own with one position, hence the 1-bit vectors in the
      // error text. Order and repeats are kept as given.
      region(1).get_vector_listener()->add_vector(&position, 1);
    }
  }

  void write_secure_base() {
    // The same region is written twice: the .pmsf is the base for the mask and the .smsf, under
    // the same base name, the base for the vectors. Without the second there would be no vectors
    // to compare with.
    ASSERT_TRUE(m_regions->get_pr_region(1).write_pmsf(m_assembly.image(), path("base.pmsf")));
    ASSERT_TRUE(m_regions->get_pr_region(1).write_msf(m_assembly.image(), path("base.smsf")));
  }

  // A member of the derived class is made after the base fixture and destroyed before it, so the
  // setting is on while a test body runs but not yet while the regions and the analyzer are built.
  const SCOPED_SETTING m_security{"debug_pr_security", "on"};
};

TEST_F(SecureVerification, ComparesTheAttackVectorsWithThoseOfTheBase) {
  set_vectors({3, 5});
  write_secure_base();
  EXPECT_TRUE(verify());
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Compare a vectors - looks good\n"));

  // The number of vectors is the same as in the base and the first one matches, so the error comes
  // from the second pair, 5 expected and 4 found.
  set_vectors({3, 4});
  EXPECT_INPUT_ERROR(verify(), "Secure PR masks verification FAILED! See debug information for more details");
  EXPECT_THAT(m_vdebug.str(), HasSubstr("Expected peek vectors: address: CORE(0,0) CRAM <data=0 add=5>,\n"
                                        "                 got: address: CORE(0,0) CRAM <data=0 add=4>\n"));
  // One vector against two fails on the count, with an error that names the sector instead of
  // listing pairs.
  set_vectors({3});
  EXPECT_INPUT_ERROR(verify(), "Number of 1-bit peek vectors for CORE sector (0, 0) doesn't match reference");
}

TEST_F(SecureVerification, ListsNoMoreThanSixteenDifferingVectors) {
  // The base has 20 vectors, and the set made after it is the same cycle moved on by one: vector i
  // is i mod 8 in the base and (i + 1) mod 8 in the region. Vectors are compared by position, so
  // all 20 pairs differ and 4 of them go unlisted.
  set_vectors({0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3});
  write_secure_base();
  set_vectors({1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4});
  EXPECT_INPUT_ERROR(verify(), "Secure PR masks verification FAILED!");
  const std::string lines = m_vdebug.str();
  std::size_t listed = 0;
  for (std::size_t at = lines.find("Expected peek vectors"); at != std::string::npos;
       at = lines.find("Expected peek vectors", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, 16U);
}

TEST_F(SecureVerification, RefusesARegionWithoutTheVectorsThatItsBaseHas) {
  // set_vectors() is not called, so region 'a' itself has no vectors. The .smsf is written from a
  // separate reference region of the same name that has security allocated, which gives the base
  // vector data for a sector where the region has none.
  ASSERT_TRUE(m_regions->get_pr_region(1).write_pmsf(m_assembly.image(), path("base.pmsf")));
  const auto secured = m_regions->create_reference_region(m_assembly.device(), "a", false);
  secured->allocate_security(nullptr);
  ASSERT_TRUE(secured->write_msf(m_assembly.image(), path("base.smsf")));
  const MESSAGE_CAPTURE capture;
  EXPECT_INPUT_ERROR(verify(), "Missing attack vector information for CORE sector (0, 0) in security masks");
}

class HierarchicalVerification : public SecureVerification {
 protected:
  HierarchicalVerification() : SecureVerification("256") {}
};

TEST_F(HierarchicalVerification, LeavesTheSecurityOfNestedRegionsUnchecked) {
  set_vectors({3});
  write_secure_base();
  // With the marker of the parent fixture a changed vector is an error. Here verify() passes and
  // says in a message that the check was not made.
  set_vectors({4});
  const MESSAGE_CAPTURE capture;
  EXPECT_TRUE(verify());
  EXPECT_THAT(capture.texts(),
              ElementsAre(HasSubstr("as a baseline for a mask"),
                          "Hierarchical PR designs do not support PR bitstream security verification."));
}

// The first generation keeps one sector, with ERAM, in POF2 files.
SAMPLE_DEVICE velshar_device() {
  SAMPLE_DEVICE device = tiny_device("tiny", "velshar", 1);
  // The added ERAM section is the one difference in layout from the tiny device, so the CRAM keeps
  // its 8 by 8 bits and cram() offsets still apply.
  device.sector_type("default").add_section(SAMPLE_KIND::ERAM, 2, 4);
  return device;
}

class VelsharVerification : public ::testing::Test {
 protected:
  SCOPED_DEVICES m_devices{{velshar_device()}};
  // The static region has a mask file but no base SOF, and region 'a' has no base at all, so the
  // static mask is the single thing to verify.
  TEST_ASSEMBLY m_assembly{verified_design("base_msf_path: 'base.static.msf'", "", "")};
};

TEST_F(VelsharVerification, ComparesTheStaticRegionWithItsMsf) {
  const ASM2_IPARTITIONS& partitions = m_assembly.project().get_pr_partitions();
  const auto listener = vantor_create_bit_listener(m_assembly.image(), *m_assembly.instance().get_asmm_iinstance(),
                                                   partitions, m_assembly.project().get_asd_partitions());
  const auto regions = vantor_create_pr_regions(m_assembly.device(), *listener->get_pr_masks(), partitions);
  ASM2_IPR_REGION& static_region = regions->get_pr_region(0);
  static_region.get_pr_sector(0, 0).set_bit(cram(12), true);
  ASSERT_TRUE(static_region.write_msf(m_assembly.image(), FIO_PATH(m_assembly.folder().path("base.static.msf"))));
  std::ostringstream vdebug;
  const auto analyzer =
      vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *regions, vdebug, HINT);
  EXPECT_TRUE(analyzer->verify_regions(m_assembly.image(), partitions));

  // The analyzer was made before this bit was set and still reports it, so it reads the regions at
  // the time of the call. Offset 13 = 1 * 8 + 5; offset 12 was in the base already and is not
  // named.
  static_region.get_pr_sector(0, 0).set_bit(cram(13), true);
  const MESSAGE_CAPTURE capture;
  EXPECT_FALSE(analyzer->verify_regions(m_assembly.image(), partitions));
  EXPECT_THAT(texts_of(capture),
              ElementsAre(HasSubstr("as a baseline for static mask"), HasSubstr("failed for static CRAM mask"),
                          "  The bit at address: CORE(0,0) CRAM <data=1 add=5>, original value: 0, current value: 1"));
}

TEST_F(VelsharVerification, AsksTheRegionsWhoHoldsARoutingBit) {
  const ASM2_IPARTITIONS& partitions = m_assembly.project().get_pr_partitions();
  const auto listener = vantor_create_bit_listener(m_assembly.image(), *m_assembly.instance().get_asmm_iinstance(),
                                                   partitions, m_assembly.project().get_asd_partitions());
  const auto regions = vantor_create_pr_regions(m_assembly.device(), *listener->get_pr_masks(), partitions);
  // Routing bits have numbers of their own, apart from CRAM offsets, and are set through the
  // region's routing listener. Just region 1 gets bit 40, so the queries for bit 41 and for region
  // 0 must find nothing.
  regions->get_pr_region(1).get_crf_routing_listener().set_bit_routing(40, true);
  std::ostringstream vdebug;
  const auto analyzer =
      vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *regions, vdebug, HINT);
  ASM2_IREGIONS_CRF_ROUTING_ANALYZER& routing = analyzer->get_crf_routing_analyzer();
  EXPECT_THAT(routing.routing_bit_is_set_for_regions(40), ElementsAre(1));
  EXPECT_THAT(routing.routing_bit_is_set_for_regions(41), IsEmpty());
  EXPECT_TRUE(routing.is_routing_bit_set_for_region(40, 1));
  EXPECT_FALSE(routing.is_routing_bit_set_for_region(40, 0));
}

// Regions a, a.b, a.b.c and ab, in that order after the static one.
class Merge : public ::testing::Test {
 protected:
  SCOPED_DEVICES m_devices{{tiny_device()}};
  // A dot in the name marks nesting. 'ab' begins with 'a' as well but is not nested in it, so a
  // merge that compared bare prefixes would show up here.
  TEST_ASSEMBLY m_assembly{design_text(
      "pr { partition { name: 'static' } partition { name: 'a' } partition { name: 'a.b' } partition { name: 'a.b.c' } "
      "partition { name: 'ab' } }")};
};

TEST_F(Merge, GivesEachRegionTheBitsOfThoseNestedInIt) {
  const ASM2_IPARTITIONS& partitions = m_assembly.project().get_pr_partitions();
  const auto listener = vantor_create_bit_listener(m_assembly.image(), *m_assembly.instance().get_asmm_iinstance(),
                                                   partitions, m_assembly.project().get_asd_partitions());
  const auto regions = vantor_create_pr_regions(m_assembly.device(), *listener->get_pr_masks(), partitions);
  for (int index = 0; index < 5; ++index) {
    // Each region gets the one bit whose offset is its own index, so after the merge a set bit
    // tells which region it came from.
    regions->get_pr_region(index).get_pr_sector(0, 1).set_bit(cram(static_cast<std::uint32_t>(index)), true);
  }
  // This bit is in a mask of another kind and in the innermost region alone; the merge must carry
  // it up through that mask too.
  regions->get_pr_region(3).get_pr_sector(0, 1).set_pr_bit(ASM2_PRMASK_KIND::LUTRAM, cram(20), true);
  std::ostringstream vdebug;
  const auto analyzer =
      vantor_create_pr_regions_analyzer(*m_assembly.instance().get_asmm_iinstance(), *regions, vdebug, HINT);
  analyzer->merge_regions(partitions);

  const auto bits_of = [&](int index) {
    std::string text;
    // Character k of the text stands for offset k, so "01110" means that the region holds the bits
    // of regions 1, 2 and 3.
    for (std::uint32_t offset = 0; offset < 5; ++offset) {
      text += regions->get_pr_region(index).get_pr_sector(0, 1).get_bit(cram(offset)) ? '1' : '0';
    }
    return text;
  };
  EXPECT_EQ(bits_of(0), "10000");
  // Region 'a' gains the bits of 'a.b' and of 'a.b.c', two levels down, but not bit 4 of 'ab'.
  // Bits move from inner to outer regions: 'a.b.c' still holds just its own, and the static region
  // gains none.
  EXPECT_EQ(bits_of(1), "01110");
  EXPECT_EQ(bits_of(2), "00110");
  EXPECT_EQ(bits_of(3), "00010");
  EXPECT_EQ(bits_of(4), "00001");
  EXPECT_TRUE(regions->get_pr_region(1).get_pr_sector(0, 1).get_pr_bit(ASM2_PRMASK_KIND::LUTRAM, cram(20)));
  EXPECT_FALSE(regions->get_pr_region(4).get_pr_sector(0, 1).get_pr_bit(ASM2_PRMASK_KIND::LUTRAM, cram(20)));
}

}  // namespace

namespace {

// A CRAM of 13 data bits at 8 addresses: a whole word and a tail of 5 bytes.
SAMPLE_DEVICE wide_device() {
  // 13 * 8 = 104 bits make 13 bytes, 8 for the word and 5 for the tail, so a comparison that works
  // by words has to handle both.
  SAMPLE_DEVICE device("wide", "orvik");
  device.add_block_type("cell").in_section(SAMPLE_KIND::CRAM, 8).add_bit("spare");
  device.add_sector_type("default")
      .add_section(SAMPLE_KIND::CRAM, 13, 8)
      .place("cell0", "cell", {{SAMPLE_KIND::CRAM, 0}});
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");
  return device;
}

// The offsets that the bit messages name, from "<data=D add=A>".
std::vector<std::uint32_t> named_offsets(const MESSAGE_CAPTURE& capture) {
  std::vector<std::uint32_t> offsets;
  for (const MSG_RECORD& record : capture.records()) {
    unsigned data = 0;
    unsigned address = 0;
    const std::size_t at = record.text.find("<data=");
    // Headlines carry no "<data=" and are passed over; the test for npos must come before the
    // offset is added to the pointer. A text such as "<data=5 add=1>" gives 5 * 8 + 1 = 41, and
    // both numbers must be read for it to count.
    if (at != std::string::npos && std::sscanf(record.text.c_str() + at, "<data=%u add=%u>", &data, &address) == 2) {
      offsets.push_back(data * 8 + address);
    }
  }
  return offsets;
}

TEST(AnalyzerOracle, NamesEveryBitThatDiffersAsTheBitByBitWalkDoes) {
  const SCOPED_DEVICES devices({wide_device()});
  TEST_ASSEMBLY assembly(design_text("", "wide"));
  const auto regions = vantor_create_empty_regions(assembly.device(), 2);
  std::ostringstream vdebug;
  const auto pr = vantor_create_pr_regions_analyzer(*assembly.instance().get_asmm_iinstance(), *regions, vdebug, HINT);
  auto& analyzer = dynamic_cast<ASM2_REGIONS_ANALYZER&>(*pr);
  const SCOPED_SETTING shared_places("cvhd_pr_enable_shared_place_region", "on");

  POF_ISECTORS& sectors = *assembly.image().get_sectors();
  // Copied while the image is still unassembled and its CRAM zero. The walk below depends on this:
  // a bit set in the image is by itself a bit that differs.
  const std::unique_ptr<POF_ISECTORS> reference(sectors.copy());
  std::span<std::uint8_t> bytes =
      sectors.get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")->get_section(POF_SECTION_TYPE::CRAM)->bytes();
  ASSERT_EQ(bytes.size(), 13U);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // Writes over the image's own bytes in place, each seed replacing the whole of the last one's
    // data. The mask uses seeds 101 to 120, apart from the image's 1 to 20.
    std::ranges::copy(random_bytes(bytes.size(), seed, 0.1), bytes.begin());
    const std::vector<std::uint8_t> mask = random_bytes(bytes.size(), seed + 100, 0.5);
    ASM2_IREGION_SECTOR& sector = regions->get_region(1).get_sector(POF_SECTOR_TYPE::CORE, 0, 0);
    std::vector<std::uint32_t> differing;
    std::vector<std::uint32_t> masked;
    for (std::uint32_t offset = 0; offset < 104; ++offset) {
      const bool in_mask = cvtl_get_bit(mask.data(), offset);
      // The region is kept from one seed to the next, so bits outside the mask have to be cleared
      // explicitly, or those of earlier seeds would remain.
      sector.set_bit(cram(offset), in_mask);
      if (cvtl_get_bit(bytes.data(), offset)) {
        differing.push_back(offset);
        if (in_mask) {
          masked.push_back(offset);
        }
      }
    }
    const MESSAGE_CAPTURE masked_capture;
    // Returns true when nothing differs under the mask, so the expected value is that the list is
    // empty. The lists are built in ascending order, and comparing them whole also checks the
    // order of the messages and that no bit is named twice.
    EXPECT_EQ(analyzer.compare_sectors_masked_section(POF_SECTION_TYPE::CRAM, *reference, sectors,
                                                      regions->get_region(1), "masked"),
              masked.empty());
    EXPECT_EQ(named_offsets(masked_capture), masked) << seed;
    const MESSAGE_CAPTURE diff_capture;
    // The result has the opposite sense here: true means that a difference was found. Without a
    // mask, this call names the bits of every differing byte, whereas compare_sectors_section
    // stops at the first.
    EXPECT_EQ(analyzer.diff_sectors_section(POF_SECTION_TYPE::CRAM, *reference, sectors, "preserved"),
              !differing.empty());
    EXPECT_EQ(named_offsets(diff_capture), differing) << seed;
  }
}

}  // namespace
