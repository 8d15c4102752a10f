/*
 * Assembles the routing elements named in a design's partitions into region masks on the Velshar
 * sample and compares those masks bit by bit. The fixtures differ in the partition text they hand
 * to their base, which loads the routing graph; a test then calls assemble() and reads the regions
 * back with held(). Bit and overlap counts are taken from the text the assembler writes to
 * m_debug. Partition order matters: regions are handled from the last to the first, so the later
 * one in the text takes a shared bit first and the earlier one reports the overlap.
 */
#include <sstream>

#include "asm2_iroute_info.h"
#include "assembly_fixture.h"
#include "fake_regions_analyzer.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_crf_assemble.h"
#include "sample_devices.h"

namespace {

using enum ASM2_PRMASK_KIND;
using ::testing::HasSubstr;

// The Velshar sample's routing elements, by their index in its graph, and the routing bits of their exclusion groups:
// row_wire 0, 1; column_wire 2, 3; lab2_in 4, 5, 6 with defaults, of which 4 and 5 encoded high; lab3_in 3, 7;
// tie_off 8, 9 with defaults, 8 encoded high and 9 low. The bits are offsets from the first routing bit.
enum NODE : std::uint32_t { ROW_WIRE = 2, COLUMN_WIRE = 3, LAB2_IN = 4, LAB3_IN = 5, TIE_OFF = 6 };

std::string routing(const std::vector<NODE>& nodes) {
  std::string text;
  for (const NODE node : nodes) {
    text += " routing: " + std::to_string(dygr_get_global_id(node));
  }
  return text;
}

class CrfAssemble : public ::testing::Test {
 protected:
  explicit CrfAssemble(const std::string& partitions)
      : m_devices({sample_velshar()}), m_assembly("part: 'VS4A1'\n" + partitions) {
    // ASSERT_TRUE cannot be used in a constructor, so a failed load is recorded and the test body
    // still runs.
    EXPECT_TRUE(route_info().load_data());
  }

  ASM2_IROUTE_INFO& route_info() { return m_assembly.project().get_route_info(); }

  std::unique_ptr<ASM2_IPR_REGIONS> assemble(bool is_pr = true) {
    const ASM2_IPARTITIONS& partitions =
        is_pr ? m_assembly.project().get_pr_partitions() : m_assembly.project().get_asd_partitions();
    // Each call gets its own regions, so bits from an earlier or failed run do not reach the next
    // one. m_debug, in contrast, keeps collecting over calls.
    auto regions = vantor_create_empty_regions(m_assembly.device(), partitions.get_npartitions());
    FAKE_REGIONS_ANALYZER analyzer(*regions);
    const auto assembler = is_pr ? vantor_create_pr_crf_assemble(route_info(), analyzer, m_debug)
                                 : vantor_create_asd_crf_assemble(route_info(), analyzer, m_debug);
    assembler->assemble(partitions, *regions, analyzer);
    return regions;
  }

  // Which of the first ten routing bits the region holds, or holds in one of its bypass masks.
  std::string held(ASM2_IPR_REGIONS& regions, int region, std::optional<ASM2_PRMASK_KIND> kind = {}) {
    ASM2_IREGION_CRF_ROUTING_LISTENER& listener = regions.get_pr_region(region).get_crf_routing_listener();
    const std::uint32_t first = route_info().get_single_bit_flat_address(dygr_get_global_id(ROW_WIRE), 0, 0);
    std::string text;
    for (std::uint32_t bit = first; bit < first + 10; ++bit) {
      // Without a kind the main routing mask is read. With one, just that bypass mask is, so a bit
      // that is held but not encoded shows as 0.
      const bool is_set = kind ? listener.is_bit_set_auxiliary_routing(*kind, bit) : listener.is_bit_set_routing(bit);
      text += is_set ? '1' : '0';
    }
    return text;
  }

  // Members are built in declaration order, so the devices are there before the assembly text
  // names a part.
  SCOPED_DEVICES m_devices;
  TEST_ASSEMBLY m_assembly;
  std::ostringstream m_debug;
};

class SharedBit : public CrfAssemble {
 protected:
  SharedBit()
      : CrfAssemble("pr { partition { name: 'static' } partition { name: 'a'" + routing({ROW_WIRE, LAB3_IN}) +
                    " } partition { name: 'b'" + routing({COLUMN_WIRE}) + " } }") {}
};

// b takes bits 2 and 3; a then takes 0, 1, 3 and 7 and finds 3 already held. Both regions keep it,
// and a's count of 4 includes the shared bit.
TEST_F(SharedBit, WithAnEarlierRegionIsSetInBothAndCounted) {
  const auto regions = assemble();
  EXPECT_EQ(held(*regions, 2), "0011000000");
  EXPECT_EQ(held(*regions, 1), "1101000100");
  EXPECT_EQ(held(*regions, 0), "0000000000");
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 2 bits for b - 0 overlaps\n"
                                       "Regions CRF assemble sets 4 bits for a - 1 overlaps\n"
                                       "Regions CRF assemble sets 0 bits for static - 0 overlaps\n"));
}

class BitTwiceInARegion : public CrfAssemble {
 protected:
  BitTwiceInARegion()
      : CrfAssemble("pr { partition { name: 'static' } partition { name: 'a'" + routing({COLUMN_WIRE, LAB3_IN}) +
                    " } }" + "asd { partition { name: 'root' } partition { name: '1'" +
                    routing({COLUMN_WIRE, LAB3_IN}) + " } }") {}
};

// column_wire (2, 3) and lab3_in (3, 7) meet in bit 3 within one region. Pr demands that a
// region's bit is still clear when it is set. Asd goes on and counts 4 settings with 1 overlap,
// although only the three bits 2, 3 and 7 end up held.
TEST_F(BitTwiceInARegion, IsAnInputErrorOfPrButCountedForAsd) {
  EXPECT_INPUT_ERROR(assemble(), "m_listener->is_bit_set_routing(flat_bit_address) == false");
  const auto regions = assemble(false);
  EXPECT_EQ(held(*regions, 1), "0011000100");
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 4 bits for 1 - 1 overlaps\n"));
}

// Walked from the last region down: c takes lab3_in's bits 3 and 7, b shares bit 3 with it, and then a's lab3_in finds
// bit 3 held first by b but bit 7 by c.
class SharedWithTwoRegions : public CrfAssemble {
 protected:
  SharedWithTwoRegions()
      : CrfAssemble("pr { partition { name: 'static' } partition { name: 'a'" + routing({LAB3_IN}) +
                    " } partition { name: 'b'" + routing({COLUMN_WIRE}) + " } partition { name: 'c'" +
                    routing({LAB3_IN}) + " } }") {}
};

TEST_F(SharedWithTwoRegions, ByOneElementIsAnInputError) {
  EXPECT_INPUT_ERROR(assemble(), "(DWORD)overlapping_region == regions.at(0)");
  // The run got past b, so sharing with one other region is allowed; the error arises at a, whose
  // single element meets two.
  EXPECT_THAT(m_debug.str(), HasSubstr("Regions CRF assemble sets 2 bits for b - 1 overlaps\n"));
}

class Defaults : public CrfAssemble {
 protected:
  Defaults()
      : CrfAssemble("pr { partition { name: 'static' } partition { name: 'a'" + routing({ROW_WIRE, LAB2_IN, TIE_OFF}) +
                    " } }") {}
};

// Encoded bits stay in the main mask and are repeated in one bypass mask: 4, 5 and 8 in the high
// one, 9 in the other. Bit 6 and row_wire's bits 0 and 1 are not encoded and appear in neither.
TEST_F(Defaults, PutTheEncodedBitsOfAnElementIntoTheBypassMasks) {
  const auto regions = assemble();
  EXPECT_EQ(held(*regions, 1), "1100111011");
  EXPECT_EQ(held(*regions, 1, BYPASS_HIGH), "0000110010");
  EXPECT_EQ(held(*regions, 1, BYPASS), "0000000001");
}

class UnknownElement : public CrfAssemble {
 protected:
  UnknownElement() : CrfAssemble("pr { partition { name: 'static' routing: 2147483999 } }") {}
};

// The text is accepted when the fixture is built; the id is looked up, and refused, when the
// partitions are assembled.
TEST_F(UnknownElement, IsAnInputError) {
  EXPECT_INPUT_ERROR(assemble(), "The routing graph has no element 2147483999");
}

}  // namespace
