#include <sstream>

#include "asm2_iinstance.h"
#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "prsec_sys.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_vector_assemble.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// The tiny device with a cell in its free row, at addresses 0 to 7: zone_0, zone_1, then mode_0 to mode_5, of which
// mode_5 is excluded. The intent lists "zone" first, but the partitions number the attributes in sorted order.
SAMPLE_DEVICE device_with_cells() {
  SAMPLE_DEVICE device = tiny_device("tiny", "orvik");
  SAMPLE_BLOCK_TYPE& cell = device.add_block_type("cell").in_section(SAMPLE_KIND::CRAM, 8);
  cell.add_enumeration("zone", {{"A", "00"}, {"B", "11"}})
      .add_enumeration("mode", {{"OFF", "000000"},
                                {"ONE", "100001"},
                                {"TWO", "101000"},
                                {"WEAK", "hh0000"},
                                {"FOUR", "111100"},
                                {"FIVE", "111110"}});
  cell.abit("mode_5").m_is_excluded = true;
  device.sector_type("default").place("cell0", "cell", {{SAMPLE_KIND::CRAM, 7}});
  return device;
}

std::string design(const std::string& values) {
  return core_design_text(instance_text("cell0", "cell")) +
         "pr { partition { name: 'static' } partition { name: 'a' block: 'cell0' restricted_block { uid: 'cell0' "
         "attribute { name: 'mode' " +
         values + " } } } partition { name: 'b' } }";
}

class VectorAssemble : public ::testing::Test {
 protected:
  explicit VectorAssemble(const std::string& values)
      : m_devices({device_with_cells()}),
        m_assembly(design(values)),
        m_regions(vantor_create_empty_regions(m_assembly.device(), 3)) {
    // As the listener would have it: the region holds the cell's bits.
    ASM2_IPR_REGION_SECTOR& sector = m_regions->get_pr_region(1).get_pr_sector(0, 0);
    std::vector<ASMMDB_SYMBOL> bits;
    bits.reserve(6);
    for (int bit = 0; bit < 6; ++bit) {
      bits.push_back(m_assembly.symbol("mode_" + std::to_string(bit)));
    }
    sector.set_bits(m_assembly.symbol("cell0"), bits, true);
  }

  void assemble() {
    const auto& partitions = dynamic_cast<const ASM2_IPR_PARTITIONS&>(m_assembly.project().get_pr_partitions());
    vantor_create_pr_vector_assemble(m_assembly.project().get_dbcm_device(),
                                     *m_assembly.instance().get_asmm_iinstance(), m_debug)
        ->assemble(m_assembly.device(), partitions, *m_regions);
  }

  std::uint64_t offset(int bit) {
    return m_assembly.device()
        .get_sector(0, 0, {})
        .get_type()
        .get_position(m_assembly.symbol("cell0"), m_assembly.symbol("mode_" + std::to_string(bit)))
        .get_offset();
  }

  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
  std::unique_ptr<ASM2_IPR_REGIONS> m_regions;
  std::ostringstream m_debug;
};

class Settings : public VectorAssemble {
 protected:
  Settings() : VectorAssemble("value: 'ONE' value: 'TWO' value: 'WEAK' value: 'OFF'") {}
};

TEST_F(Settings, BecomeVectorsOfTheirStronglyHighBits) {
  assemble();
  const PRSEC_IVECTORS* vectors = m_regions->get_pr_region(1).get_pr_sector(0, 0).get_vectors();
  ASSERT_NE(vectors, nullptr);
  // ONE without its excluded bit, and TWO; the weak and the low setting have no high bit.
  EXPECT_THAT(vectors->get_entries(1), ElementsAre(offset(0)));
  EXPECT_THAT(vectors->get_entries(2), ElementsAre(offset(0), offset(2)));
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions Vectors assembler sets 3 CRAM bits to identify 2 bit vectors for "
                                       "region a, skipping 2 vectors with no high bits\n"));
  // Region b has no restricted blocks, and gets no security data.
  EXPECT_EQ(m_regions->get_pr_region(2).get_pr_sector(0, 0).get_vectors(), nullptr);
  EXPECT_THAT(vectors->get_entries(0), IsEmpty());
}

// Sorted, the intent's "mode" is attribute 0 and "zone" 1, which are the device database's attributes 1 and 0.
TEST_F(Settings, TellHowTheyAreTranslatedWhenAsked) {
  const SCOPED_SETTING translation("debug_regions_security_translation", "on");
  assemble();
  EXPECT_EQ(m_debug.str(),
            "PR vectors assemble - process block cell0\n"
            "Region Vectors assemble ============ DBCM_INTENT_ATTRIBUTES_CACHE::create cell ==============\n"
            "   {\n"
            "      m_intent_indexes = {\n"
            "          [0] = mode\n"
            "         [1] = zone\n"
            "      }\n"
            "      m_attributes_indexes = {\n"
            "          [0] = 1 : mode\n"
            "         [1] = 0 : zone\n"
            "      }\n"
            "   }\n"
            "PR Vectors assemble -  set dbcm attribute 0 to asmm attribute mode\n"
            "PR Vectors assemble - no bits are set for DBCM setting OFF\n"
            "PR Vectors assemble - set 1 bits for DBCM setting ONE\n"
            "PR Vectors assemble - set 2 bits for DBCM setting TWO\n"
            "PR Vectors assemble - no bits are set for DBCM setting WEAK\n"
            "Regions Vectors assembler sets 3 CRAM bits to identify 2 bit vectors for region a, skipping 2 vectors "
            "with no high bits\n"
            "Regions Vectors assembler skips region b - no vectors to identify\n");
}

// A setting, and what refuses its vector: four positions fit a vector but not the security data, which takes one or
// two; a fifth is refused before anything is handed over.
class TooManyBits : public VectorAssemble, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
 protected:
  TooManyBits() : VectorAssemble(std::string("value: '") + GetParam().first + "'") {}
};

INSTANTIATE_TEST_SUITE_P(Settings, TooManyBits,
                         ::testing::Values(std::pair("FOUR", "Unsupported vector size = 4"),
                                           std::pair("FIVE", "nbits <= MAX_VECTOR_SIZE")));

TEST_P(TooManyBits, AreAnInputError) { EXPECT_INPUT_ERROR(assemble(), GetParam().second); }

// The tiny device places "twin" twice; a setting of it identifies itself in both places.
TEST(VectorsOfATwin, ComeFromBothOfItsPlacedBlocks) {
  const SCOPED_DEVICES devices({tiny_device("tiny", "orvik")});
  TEST_ASSEMBLY assembly(core_design_text(instance_text("twin", "lut")) +
                         "pr { partition { name: 'static' } partition { name: 'a' block: 'twin' restricted_block { "
                         "uid: 'twin' attribute { name: 'mux/select' value: 'LEFT' } } } }");
  const auto regions = vantor_create_empty_regions(assembly.device(), 2);
  ASM2_IPR_REGION_SECTOR& sector = regions->get_pr_region(1).get_pr_sector(0, 0);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = assembly.device().get_sector(0, 0, {}).get_type().get_pblocks();
  std::vector<std::uint64_t> offsets;
  for (const int index : pblocks.get_indexes(assembly.symbol("twin"))) {
    const ASMMDB_ITYPE_PBLOCK& block = pblocks.get(index);
    const ASMMDB_TYPE_DPOS position =
        block.get_position(*block.get_block().get_bits().find(assembly.symbol("mux_select_0")));
    sector.set_bit(position, true);
    offsets.push_back(position.get_offset());
  }
  ASSERT_EQ(offsets.size(), 2U);

  const auto& partitions = dynamic_cast<const ASM2_IPR_PARTITIONS&>(assembly.project().get_pr_partitions());
  std::ostringstream debug;
  vantor_create_pr_vector_assemble(assembly.project().get_dbcm_device(), *assembly.instance().get_asmm_iinstance(),
                                   debug)
      ->assemble(assembly.device(), partitions, *regions);
  const PRSEC_IVECTORS* vectors = sector.get_vectors();
  ASSERT_NE(vectors, nullptr);
  EXPECT_THAT(vectors->get_entries(1), UnorderedElementsAreArray(offsets));
  EXPECT_THAT(debug.str(), HasSubstr("sets 2 CRAM bits to identify 2 bit vectors for region a"));
}

}  // namespace
