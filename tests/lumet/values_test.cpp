// The values of a block instance, their factory and their printers.

#include <stdexcept>

#include "model.h"

namespace {

// A "cell" has six bits in a CRAM of 2 data bits at 3 addresses, and three in CFF chains that start at 0 and 8.
SAMPLE_DEVICE cell_device() {
  SAMPLE_DEVICE device = empty_device();
  SAMPLE_BLOCK_TYPE& cell = device.add_block_type("cell");
  // Three bits go to each data bit: mask_0 to mask_2 lie on data bit 0 at the addresses 0 to 2,
  // and mask_3, mode_0 and mode_1 on data bit 1.
  cell.in_section(CRAM, 3).add_vector("mask", 4).add_enumeration("mode", {{"OFF", "00"}, {"ON", "1h"}});
  // The first chain takes scan_0 and scan_1 at 0 and 1, and the second takes scan_2 at 8.
  cell.in_chains(CFF, {2, 1}).add_vector("scan", 3);
  cell.abit("mask_1").m_is_inverted = true;
  cell.abit("mode_1").m_is_inverted = true;
  cell.abit("mask_3").m_is_excluded = true;
  device.add_block_type("loose").add_vector("v", 1);
  device.sector_type("default").add_section(CRAM, 2, 3);
  return device;
}

class Values : public testing::Test {
 protected:
  MODEL m_model{cell_device()};
};

TEST_F(Values, FactoryAnswersNullOrFalseForWhatIsNoBlockType) {
  // The name "mask" is known, but as an attribute and not as a block type.
  const ASMMDB_SYMBOL no_block = m_model.symbol("mask");
  EXPECT_EQ(m_model.values().create_empty_attributes(no_block), nullptr);
  EXPECT_EQ(m_model.values().create_empty_bits(no_block), nullptr);
  EXPECT_EQ(m_model.values().create_empty_abits(no_block), nullptr);
  EXPECT_FALSE(m_model.values().is_block_has_bits(no_block));
  EXPECT_FALSE(m_model.values().is_block_has_bits(m_model.symbol("loose")));
  EXPECT_TRUE(m_model.values().is_block_has_bits(m_model.symbol("cell")));
  EXPECT_INPUT_ERROR(m_model.values().create_device(no_block), "Unknown Device mask");
  // The factory answers null for a name that is no block type, but a block type without positions
  // is an error.
  EXPECT_INTERNAL_ERROR(m_model.abits("loose"), "No addressable bits in block: loose");
}

TEST_F(Values, AttributesKeepTheirKindAndWidth) {
  const auto attributes = m_model.attributes("cell");
  EXPECT_EQ(printed(*attributes), "mask = 4'b0000\nmode = <DO NOT USE>\nscan = 3'b000\n");
  // The string starts with bit 0 and the printer with the highest bit, so 1101 comes out as
  // 4'b1011.
  attributes->set_bits(0, vector_of("1101"));
  attributes->set_enum(1, m_model.symbol("ON"));
  // The refused value has one bit too many and leaves the old one in place, as the next print
  // shows.
  EXPECT_INPUT_ERROR(attributes->set_bits(0, vector_of("11111")), "m_bits.size() == bits.size()");
  EXPECT_EQ(printed(*attributes), "mask = 4'b1011\nmode = ON\nscan = 3'b000\n");

  EXPECT_THROW(attributes->get_enum(3), std::out_of_range);
  EXPECT_THROW(attributes->get_bits(-1), std::out_of_range);
  EXPECT_TRUE(attributes->is_defined(2) && attributes->is_custom_used(2) && attributes->is_direct_used(2).empty());
  EXPECT_THROW(attributes->is_defined(3), std::out_of_range);
  EXPECT_THROW(attributes->is_custom_used(-1), std::out_of_range);
  EXPECT_THROW(attributes->is_direct_used(3), std::out_of_range);
  // Attribute 1 is the enumeration and attribute 0 a vector, and neither can be read or set as the
  // other kind.
  EXPECT_INTERNAL_ERROR(attributes->get_bits(1), "!m_is_enum");
  EXPECT_INTERNAL_ERROR(attributes->set_enum(0, {}), "m_is_enum");
}

TEST_F(Values, NamedBitsKeepTheirUsedFlagsApartFromTheirValues) {
  const auto bits = m_model.bits("cell");
  EXPECT_EQ(values_of(*bits), "---------");
  // The flag is cleared here, and neither init() nor set_bit() sets it again, although both
  // replace the value.
  bits->set_value(0, BIT_STRONG_0, false);
  bits->init(BIT_WEAK_1);
  bits->set_bit(0, true);
  bits->set_bit(1, false);
  EXPECT_EQ(values_of(*bits), "10hhhhhhh");
  EXPECT_FALSE(bits->is_used(0));
  EXPECT_TRUE(bits->is_used(1));
  // A weak 1 is printed as 0, as mask_2 shows.
  EXPECT_THAT(printed(*bits), testing::StartsWith("mask_0 = 1\nmask_1 = 0\nmask_2 = 0\n"));

  EXPECT_THROW(bits->get_value(9), std::out_of_range);
  EXPECT_THROW(bits->set_bit(-1, true), std::out_of_range);
  // Cut down to eight bits, 260 would be 4, which is a valid value. The check must see the number
  // before it is narrowed.
  EXPECT_INTERNAL_ERROR(bits->set_value(0, static_cast<IASMMDB::BIT_VALUE>(260), true), "Should not reach here");
}

TEST_F(Values, AddressableBitsLieAtTheirPositions) {
  const auto abits = m_model.abits("cell");
  abits->set_bit(3, true);  // data bit 1, address 0
  abits->set_bit(2, false);
  abits->set_bit(8, true);  // chain 1, index 0
  EXPECT_TRUE(abits->get_bit(3));
  EXPECT_FALSE(abits->get_bit(0));
  // Each line is an address and starts with data bit 0. Bit 3 is the 1 on the first line, bit 2
  // the 0 on the third, and bit 8 the ninth place of CFF.
  EXPECT_EQ(printed(*abits), "CRAM:\n2D(3,2) {\nX1\nXX\n0X\n}CFF:\n2D(16,1) {\nXXXXXXXX1XXXXXXX}");
  EXPECT_EQ(printed(m_model.device()), "");

  bool value = false;
  // The first index is the address, 0 to 2, and the second the data bit, 0 or 1.
  EXPECT_INTERNAL_ERROR(abits->get_data(CRAM).get_bit(3, 0, value), "x0 = 3 < m_width0 = 3 failed");
  EXPECT_INTERNAL_ERROR(abits->get_data(CRAM).get_bit(0, 2, value), "x1 = 2 < m_width1 = 2 failed");
  EXPECT_INTERNAL_ERROR(abits->get_data(OPTION), "Trying to get data in undefined block in Option");
}

TEST_F(Values, BitsBecomeAbitsWithAWeakOneReadAsZero) {
  const auto abits = m_model.abits("cell");
  // The weak 1 is read as 0 before any inversion: mask_2 = h gives 0, while the inverted mode_1 =
  // h gives 1. The unset mode_0 becomes a 0 as well. Placement into a sector differs, as it
  // neither turns a weak 1 into 0 nor inverts it.
  m_model.assembler().bits_to_abits(*m_model.bits("cell", "11h1-h"), *abits);
  // mask_1 and mode_1 are inverted, and mask_3 is left alone.
  EXPECT_EQ(printed(abits->get_data(CRAM)), "2D(3,2) {\n1X\n00\n01\n}");
  EXPECT_INTERNAL_ERROR(m_model.assembler().bits_to_abits(*m_model.bits("loose"), *abits), "Bad bit name = v_0");
}

}  // namespace
