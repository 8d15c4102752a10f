/*
 * Checks how the bits that blocks write end up in one mask per partition region, kept apart for PR
 * and ASD partitions. Several tests build a small design, create a listener from its image and
 * partitions, and play writes by hand between a block's begin and end calls. They then read the
 * masks of a sector back as text of zeros and ones. Another test lets a whole assembly drive the
 * listener and compares the masks with the bits the assembly wrote.
 */
#include "asm2_ipartitions.h"
#include "asmm_idevice.h"
#include "assembly_fixture.h"
#include "listened_assembly.h"
#include "regions/asm2_bit_listener.h"
#include "tiny_device.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// lut0 and twin lie in PR region 1, lut1 in the static region; lut0 lies in ASD regions 1 and 2, lut1 in 2. The design
// sets no twin, which the loader refuses in a region, so the tests that list it take the names as they are.
constexpr DBCM_DESIGN::NAMES AS_GIVEN = DBCM_DESIGN::NAMES::AS_GIVEN;
const std::string PARTITIONS = R"(
    pr { partition { name: "static" block: "lut1" } partition { name: "a" block: "lut0" block: "twin" } }
    asd { partition { name: "root" } partition { name: "1" block: "lut0" }
          partition { name: "2" block: "lut0" block: "lut1" } })";

std::string design(const std::string& partitions) {
  return design_text(sector_text("CORE_0_0", instance_text("lut0", "lut") + instance_text("lut1", "lut")) + partitions);
}

class BitListener : public ::testing::Test {
 protected:
  // The listener is built from the assembly's image and partitions, so the tests declare the
  // assembly first; the listener is then destroyed before it.
  std::unique_ptr<ASM2_IBIT_LISTENER> listener(TEST_ASSEMBLY& assembly) {
    return vantor_create_bit_listener(assembly.image(), *assembly.instance().get_asmm_iinstance(),
                                      assembly.project().get_pr_partitions(), assembly.project().get_asd_partitions());
  }

  // Which bits of a mask are set, as "0" and "1" from offset 0.
  static std::string bits(const ASMM_IMASK* mask, std::uint32_t count = 16) {
    // The mask must not be null. Its own section kind goes into each position, and offset 0
    // becomes the leftmost character, so "0110" means that offsets 1 and 2 are set.
    std::string text;
    for (std::uint32_t offset = 0; offset < count; ++offset) {
      text += mask->get_bit(ASMMDB_TYPE_DPOS(mask->get_nspace(), offset)) ? '1' : '0';
    }
    return text;
  }

  // Plays one block's writes in CORE_0_0. The last member of each tuple says whether the design
  // relies on the bit; passing false for end leaves the block open, so that a test can begin
  // another one on top of it.
  static void write(
      ASM2_IBIT_LISTENER& listener, TEST_ASSEMBLY& assembly, const char* block,
      const std::vector<std::tuple<IASMMDB_PARSE_SECTION_TYPE, std::uint32_t, IASMMDB::BIT_VALUE, bool>>& writes,
      bool end = true) {
    const ASMMDB_SYMBOL uid = assembly.symbol(block);
    listener.begin_block_listen(assembly.symbol("CORE_0_0"), uid, 0, true);
    for (const auto& [kind, offset, value, used] : writes) {
      listener.bit_listen(assembly.symbol("CORE_0_0"), {}, value, ASMMDB_TYPE_DPOS(kind, offset), -1, used);
    }
    if (end) {
      listener.end_block_listen(uid);
    }
  }

  SCOPED_DEVICES m_devices{{tiny_device()}};
};

TEST_F(BitListener, RecordsWhichBitsEachPartitionWrote) {
  TEST_ASSEMBLY assembly(design(PARTITIONS), AS_GIVEN);
  const auto heard = listener(assembly);
  // Offset 1 counts although its value is 0, because a mask tells what was written and not the
  // value. Offset 2 is written but not relied on, offset 3 is unset and marks nothing, and offset
  // 4 lies in CFF, for which there are no PR masks.
  write(*heard, assembly, "lut0",
        {{CRAM, 1, IASMMDB::BIT_STRONG_0, true},
         {CRAM, 2, IASMMDB::BIT_WEAK_1, false},
         {CRAM, 3, IASMMDB::BIT_UNSET, true},
         {CFF, 4, IASMMDB::BIT_STRONG_1, true}});
  write(*heard, assembly, "lut1", {{CRAM, 9, IASMMDB::BIT_STRONG_1, true}});

  const ASM2_IBIT_LISTENER::ISECTOR_MASKS* pr = heard->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  ASSERT_NE(pr, nullptr);
  EXPECT_EQ(pr->get_n_masks(CRAM), 2U);
  EXPECT_EQ(bits(pr->get_mask(CRAM, 1)), "0110000000000000");
  EXPECT_EQ(bits(pr->get_mask(CRAM, 0)), "0000000001000000");
  EXPECT_EQ(pr->get_mask(CFF, 1), nullptr);
  EXPECT_EQ(pr->get_n_masks(CFF), 0U);

  // ASD masks take only the CRAM bits that the design relies on, in every region that lists the block.
  const ASM2_IBIT_LISTENER::ISECTOR_MASKS* asd = heard->get_asd_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  ASSERT_NE(asd, nullptr);
  // Root counts as region 0 although it lists no block, so its mask exists and stays empty.
  EXPECT_EQ(asd->get_n_masks(CRAM), 3U);
  EXPECT_EQ(asd->get_n_masks(ERAM), 0U);
  EXPECT_EQ(bits(asd->get_mask(CRAM, 0)), "0000000000000000");
  EXPECT_EQ(bits(asd->get_mask(CRAM, 1)), "0100000000000000");
  // Region 2 lists both blocks: offset 1 comes from lut0 and offset 9 from lut1. Offset 2 is
  // missing because the design does not rely on it.
  EXPECT_EQ(bits(asd->get_mask(CRAM, 2)), "0100000001000000");

  EXPECT_EQ(heard->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::HSSI, 0, 0), nullptr);
}

TEST_F(BitListener, MarksAStretchAsItsBitsOneByOne) {
  TEST_ASSEMBLY assembly(design(PARTITIONS), AS_GIVEN);
  const auto by_bit = listener(assembly);
  // The writes pair set and unset values with used and unused bits, so a stretch that mixes up its
  // two words gives other masks.
  write(*by_bit, assembly, "lut0",
        {{CRAM, 3, IASMMDB::BIT_STRONG_1, true},
         {CRAM, 4, IASMMDB::BIT_UNSET, true},
         {CRAM, 5, IASMMDB::BIT_WEAK_0, false},
         {CRAM, 6, IASMMDB::BIT_STRONG_0, true},
         {CRAM, 7, IASMMDB::BIT_UNSET, false},
         {CRAM, 8, IASMMDB::BIT_WEAK_1, false}});
  const auto by_stretch = listener(assembly);
  ASSERT_TRUE(by_stretch->hears_stretches());
  by_stretch->begin_block_listen(assembly.symbol("CORE_0_0"), assembly.symbol("lut0"), 0, true);
  // The stretch covers 6 offsets from 3 on, lowest bit first. The offered word 0b101101 gives 3,
  // 5, 6 and 8; the used word 0b001011 gives 3, 4 and 6. Offset 4 is used but not offered, so it
  // marks nothing.
  by_stretch->stretch_listen(assembly.symbol("CORE_0_0"), CRAM, 3, 6, 0b101101, 0b001011);
  by_stretch->end_block_listen(assembly.symbol("lut0"));

  // Offered at 3, 5, 6 and 8; used and offered at 3 and 6.
  for (ASM2_IBIT_LISTENER* heard : {by_bit.get(), by_stretch.get()}) {
    const auto* pr = heard->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
    EXPECT_EQ(bits(pr->get_mask(CRAM, 1)), "0001011010000000");
    EXPECT_EQ(bits(pr->get_mask(CRAM, 0)), "0000000000000000");
    const auto* asd = heard->get_asd_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
    EXPECT_EQ(bits(asd->get_mask(CRAM, 0)), "0000000000000000");
    EXPECT_EQ(bits(asd->get_mask(CRAM, 1)), "0001001000000000");
    EXPECT_EQ(bits(asd->get_mask(CRAM, 2)), "0001001000000000");
  }
}

TEST_F(BitListener, ABlockOutsideThePartitionsRecordsNothingEvenWithoutAnEnd) {
  TEST_ASSEMBLY assembly(design(PARTITIONS), AS_GIVEN);
  const auto heard = listener(assembly);
  // This block stays open when pin0, which is in no partition, begins. If that begin kept the old
  // block's regions, offset 5 would show up in region 1.
  write(*heard, assembly, "lut0", {{CRAM, 1, IASMMDB::BIT_STRONG_1, true}}, false);
  write(*heard, assembly, "pin0", {{CRAM, 5, IASMMDB::BIT_STRONG_1, true}});
  write(*heard, assembly, "lut0", {{CRAM, 6, IASMMDB::BIT_STRONG_1, true}});

  const auto* pr = heard->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  EXPECT_EQ(bits(pr->get_mask(CRAM, 1)), "0100001000000000");
  EXPECT_EQ(bits(pr->get_mask(CRAM, 0)), "0000000000000000");
}

TEST_F(BitListener, KeepsMasksOnlyForTheKindsThatTheDesignHas) {
  TEST_ASSEMBLY pr_only(design(R"(pr { partition { name: "static" } })"));
  const auto pr = listener(pr_only);
  EXPECT_NE(pr->get_pr_masks(), nullptr);
  EXPECT_EQ(pr->get_asd_masks(), nullptr);
  // The tiny device has no ERAM: the masks are counted, but none is made.
  const auto* sector = pr->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 1);
  EXPECT_EQ(sector->get_n_masks(ERAM), 1U);
  EXPECT_EQ(sector->get_mask(ERAM, 0), nullptr);
  EXPECT_NE(sector->get_mask(CRAM, 0), nullptr);

  TEST_ASSEMBLY asd_only(design(R"(asd { partition { name: "root" } })"));
  const auto asd = listener(asd_only);
  EXPECT_EQ(asd->get_pr_masks(), nullptr);
  EXPECT_NE(asd->get_asd_masks(), nullptr);
}

TEST_F(BitListener, AnAssemblyMarksEveryBitThatAPartitionsBlocksWrite) {
  LISTENED_ASSEMBLY listened(
      design(R"(pr { partition { name: "static" block: "lut1" } partition { name: "a" block: "lut0" } })"));
  const auto* masks = listened.listener->get_pr_masks()->get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  const std::string region_a = bits(masks->get_mask(CRAM, 1), 64);
  const std::string region_static = bits(masks->get_mask(CRAM, 0), 64);
  // A character other than 'x' stands for a bit that the assembly wrote, whatever its value.
  const std::string written = listened.assembly.bits(SAMPLE_KIND::CRAM, 0, 64);
  for (std::size_t offset = 0; offset < written.size(); ++offset) {
    EXPECT_EQ(written[offset] != 'x', region_a[offset] == '1' || region_static[offset] == '1') << offset;
    // Each block lies in one PR region only, so no bit may be marked in both.
    EXPECT_FALSE(region_a[offset] == '1' && region_static[offset] == '1') << offset;
  }
  // Without these two checks the loop would also pass if nothing had been written or marked.
  EXPECT_NE(region_a.find('1'), std::string::npos);
  EXPECT_NE(region_static.find('1'), std::string::npos);
}

TEST(EmptyPartitions, AreOneObjectWithoutPartitions) {
  // This compares pointers, so both calls must return the same object and not merely equal ones.
  EXPECT_EQ(vantor_get_empty_partitions(), vantor_get_empty_partitions());
  EXPECT_EQ(vantor_get_empty_partitions()->get_npartitions(), 0);
}

}  // namespace
