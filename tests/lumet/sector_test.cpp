// Sectors, their masks, and the device's grid.

#include <array>
#include <stdexcept>

#include "model.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// CRAM has 3 data bits at 10 addresses.
SAMPLE_DEVICE sector_device() {
  SAMPLE_DEVICE device = empty_device();
  device.add_block_type("pair").in_section(CRAM, 2).add_vector("v", 2);
  // The block "other" has the shape of "pair" but is not placed in the sector. It serves as the
  // wrong type for set_block().
  device.add_block_type("other").in_section(CRAM, 2).add_vector("w", 2);
  // An offset in CRAM is data bit * 10 + address, so "pair0" at (1, 4) has v_0 at 14 and v_1 at
  // 15.
  device.sector_type("default")
      .add_section(CRAM, 3, 10)
      .add_section(CFF, 25)
      .add_section(OPTION, 4)
      .place("pair0", "pair", {{CRAM, 1, 4}});
  return device;
}

// The sector has a type but no data at first. A test must call attach() or set_data() before it
// reads or writes bits, and some tests check what happens without that.
class Sector : public testing::Test {
 protected:
  MODEL m_model{sector_device()};
  ASMM_ISECTOR& m_sector = m_model.device().get_sector(0, 0, {});
  // These bytes belong to the test, and the sector writes straight into them. Four bytes hold 32
  // bits, enough for the 30 of the CRAM.
  std::array<std::uint8_t, 4> m_values{};
  std::array<std::uint8_t, 4> m_defined{};
};

TEST_F(Sector, FirstValueStaysAndALaterOppositeStrongOneConflicts) {
  // A row for each first value and a column for each second one; ! is a conflict.
  const std::array<std::string, 5> outcomes{"x0101", "0000!", "111!1", "0000!", "111!1"};
  m_model.attach(0, 0, 0x5A);  // the bytes under undefined bits mean nothing
  for (const SAMPLE_KIND kind : {CRAM, CFF}) {
    for (std::uint32_t offset = 0; offset < 25; ++offset) {
      // The offset doubles as the number of the pair, so each of the 5 * 5 pairs gets a bit that
      // was not written before. Offset 9 gives the values 1 and 4, a weak 0 and then a strong 1,
      // and outcomes[1][4] is a conflict.
      const auto first = static_cast<IASMMDB::BIT_VALUE>(offset / 5);
      const auto second = static_cast<IASMMDB::BIT_VALUE>(offset % 5);
      SCOPED_TRACE(printed(first) + " then " + printed(second));
      const char outcome = outcomes[first][second];
      EXPECT_FALSE(m_sector.set_value({kind, offset}, first));
      EXPECT_EQ(m_sector.set_value({kind, offset}, second), outcome == '!');
      // After a conflict the bit must still show the first value. The row's column for an unset
      // second value holds just that.
      EXPECT_EQ(contents_of(m_sector, kind)[offset], outcome == '!' ? outcomes[first][BIT_UNSET] : outcome);
      EXPECT_EQ(m_sector.get_conflicts().size(), outcome == '!' ? 1 : 0);
      // Without this the list would grow from offset to offset, and the expected count of 1 would
      // fail at the second conflict.
      m_sector.clear_conflicts();
    }
  }
}

TEST_F(Sector, ConflictWithAWeakBitReportsItAsStrong) {
  m_model.attach();
  // The attached bytes have room for a value and a defined flag but not for a strength, so the
  // weak 1 comes back from them as a strong one.
  m_sector.set_value({CRAM, 23}, BIT_WEAK_1);
  m_sector.set_value({CRAM, 23}, BIT_STRONG_0);
  // A write by offset knows no block, so the UIDs and the block indices keep their defaults.
  const ASMM_CONFLICT expected{
      .m_nspace = 2, .m_offset = 23, .m_existing_value = BIT_STRONG_1, .m_new_value = BIT_STRONG_0};
  EXPECT_THAT(m_sector.get_conflicts(), ElementsAre(expected));
}

TEST_F(Sector, WritesTheAttachedBytesInPlace) {
  EXPECT_FALSE(m_sector.has_data(CRAM));
  m_sector.set_data(CRAM, 3, 10, m_values.data(), m_defined.data());
  EXPECT_TRUE(m_sector.has_data(CRAM));
  // Bits are counted from the lowest of each byte: offset 23 is bit 7 of byte 2, hence 0x80 there.
  m_sector.set_bit({CRAM, 23}, true);
  m_sector.set_bit({CRAM, 1}, true);
  // The later set_bit() replaces the 1, where set_value() with a strong 0 would have kept it. The
  // bit ends as a defined 0: 0x02 in m_defined and nothing in m_values.
  m_sector.set_bit({CRAM, 1}, false);
  m_sector.set_value(m_model.symbol("pair0"), m_model.symbol("v_0"), BIT_WEAK_1);  // offset 14
  // v_1 lies at offset 15. Together with v_0 at 14, byte 1 gets 0x40 as its values and 0xC0 as its
  // defined bits.
  m_sector.set_bit(m_model.symbol("pair0"), m_model.symbol("v_1"), false);
  EXPECT_THAT(m_values, ElementsAre(0x00, 0x40, 0x80, 0x00));
  EXPECT_THAT(m_defined, ElementsAre(0x02, 0xC0, 0x80, 0x00));

  bool value = false;
  // The result tells whether the bit is defined, and the value comes back through the reference.
  EXPECT_TRUE(m_sector.get_bit(m_model.symbol("pair0"), m_model.symbol("v_0"), value) && value);
  EXPECT_FALSE(m_sector.get_bit({CRAM, 0}, value));
  EXPECT_TRUE(value) << "an undefined bit leaves the value alone";
}

TEST_F(Sector, EveryOptionWriteButAnUnsetOneIsShadowed) {
  std::array<std::uint8_t, 2> shadow{};
  m_values[0] = 0b0110;  // bits 1 and 2 come defined as 1, as from a file
  m_defined[0] = 0b0110;
  m_sector.set_data(OPTION, 4, m_values.data(), m_defined.data());
  // Four bits need one byte for the values and one for the defined flags, so both fit into the one
  // array.
  m_sector.set_data(SHADOW_OPTION, 4, &shadow[0], &shadow[1]);
  EXPECT_FALSE(m_sector.set_value({OPTION, 0}, BIT_UNSET));
  // The weak 0 is dropped silently and the strong 0 on bit 2 is refused with a conflict. Both
  // leave a 1 in the shadow all the same.
  EXPECT_FALSE(m_sector.set_value({OPTION, 1}, BIT_WEAK_0));
  EXPECT_TRUE(m_sector.set_value({OPTION, 2}, BIT_STRONG_0));
  m_sector.set_bit({OPTION, 3}, false);
  EXPECT_EQ(contents_of(m_sector, OPTION), "x110");
  // The shadow records that a write came and not its value: bit 3 was written as 0 and shows 1
  // here. Bit 0 had an unset write and stays undefined.
  EXPECT_EQ(contents_of(m_sector, SHADOW_OPTION), "x111");
}

TEST_F(Sector, SetBlockOverwritesWithoutConflict) {
  m_model.attach();
  m_sector.set_bit({CRAM, 14}, true);
  const auto abits = m_model.abits("pair");
  // Only v_1 gets a value. set_block() writes v_0 all the same, as a 0 over the 1 at offset 14.
  abits->set_bit(1, true);
  m_sector.set_block(0, *abits);
  EXPECT_EQ(contents_of(m_sector, CRAM).substr(10, 10), "xxxx01xxxx");
  EXPECT_THAT(m_sector.get_conflicts(), IsEmpty());
  EXPECT_INTERNAL_ERROR(m_sector.set_block(0, *m_model.abits("other")), "abits_type.get_type() == pblock.get_type()");
}

TEST_F(Sector, MasksCoverTwoDimensionalSections) {
  m_model.attach();
  // CFF has one dimension, and for such a section the answer is null and not an error.
  EXPECT_EQ(m_sector.create_mask(CFF), nullptr);
  // The caller owns the mask that it gets. Its width is the product of both dimensions, 3 * 10 =
  // 30, which takes four bytes.
  const std::unique_ptr<ASMM_IMASK> owned(m_sector.create_mask(CRAM));
  EXPECT_EQ(owned->get_nspace(), CRAM);
  EXPECT_EQ(owned->get_width(), 30);
  owned->set_bit({ERAM, 23}, true);  // the kind is not looked at
  EXPECT_THAT(std::span(owned->get_data(), 4), ElementsAre(0, 0, 0x80, 0));
  EXPECT_INTERNAL_ERROR(owned->get_bit({CRAM, 30}), "x = 30 < m_width = 30 failed");

  m_values[0] = 0b11;
  // This form works on the caller's bytes and does not free them, so the cleared bit 0 is still
  // seen after the mask is gone.
  std::unique_ptr<ASMM_IMASK> borrowed(m_sector.create_mask(CRAM, 3, 10, m_values.data()));
  EXPECT_TRUE(borrowed->get_bit({CRAM, 1}));
  borrowed->set_bit({CRAM, 0}, false);
  borrowed.reset();
  EXPECT_EQ(m_values[0], 0b10);
}

TEST_F(Sector, MisuseIsAnInternalError) {
  std::uint8_t* const bytes = m_values.data();
  bool value = false;
  // A section without data has width 0, so even offset 0 is out of range.
  EXPECT_INTERNAL_ERROR(m_sector.get_bit({CRAM, 0}, value), "x = 0 < m_width = 0 failed");
  EXPECT_INTERNAL_ERROR(m_sector.create_mask(CRAM), "(width0 != 0) && (width1 != 0)");
  EXPECT_INTERNAL_ERROR(m_sector.set_data(CRAM, 30, bytes, bytes), "ASMMDB_TYPE_NSPACE(nspace).get_size() == 1");
  EXPECT_INTERNAL_ERROR(m_sector.set_data(MAX_NSPACE, 3, 10, bytes, bytes), "get_size() == 2");
  // The data bits come first and the addresses second. Swapped, the 10 is measured against the 3
  // data bits of the sector type.
  EXPECT_INTERNAL_ERROR(m_sector.set_data(CRAM, 10, 3, bytes, bytes),
                        "Mismatch in CRAM dimensions, expected 3, received 10");
  EXPECT_INTERNAL_ERROR(m_sector.set_data(CFF, 25, bytes, nullptr), "(data != NULL) && (width > 0)");

  m_model.attach();
  // Data can be attached once. A second set_data() is refused for sections of one and of two
  // dimensions, so the bytes cannot be swapped under a sector in use.
  EXPECT_INTERNAL_ERROR(m_sector.set_data(CFF, 25, bytes, bytes), "(m_width == 0) && (m_data == NULL)");
  EXPECT_INTERNAL_ERROR(m_sector.set_data(CRAM, 3, 10, bytes, bytes), "(m_width0 == 0) && (m_width1 == 0)");
  // The offset is checked even for an unset value, which would write nothing.
  EXPECT_INTERNAL_ERROR(m_sector.set_value({CFF, 25}, BIT_UNSET), "x = 25 < m_width = 25 failed");
  // The values run from 0 to 4, so 5 is the first one that has no meaning.
  EXPECT_INTERNAL_ERROR(m_sector.set_value({CFF, 0}, static_cast<IASMMDB::BIT_VALUE>(5)), "Should not reach here");
  EXPECT_INTERNAL_ERROR(m_sector.set_value(ASMMDB_TYPE_DPOS(), BIT_WEAK_0), "Should not reach here");
  EXPECT_INTERNAL_ERROR(m_sector.set_bit(ASMMDB_TYPE_DPOS(31), true), "Illegal Usage");
  // Both dimensions are wrong here, and the addresses are reported. The next call has the right 10
  // addresses and so gets to the data bits.
  EXPECT_INTERNAL_ERROR(m_sector.create_mask(CRAM, 10, 3, bytes), "expected 10 add_bits, received 3");
  EXPECT_INTERNAL_ERROR(m_sector.create_mask(CRAM, 4, 10, bytes), "expected 3 data_bits, received 4");
  EXPECT_INTERNAL_ERROR(m_sector.create_mask(OPTION, 4, bytes), "Memory type Option not supported");
}

// CORE (0, 1) is empty, CORE (0, 2) has one variant, and HSSI (0, 0) has two.
SAMPLE_DEVICE grid_device() {
  SAMPLE_DEVICE device = sector_device();
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 2, "default", "lone");
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "default", "left");
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "default", "right");
  return device;
}

TEST(Device, FindsSectorsByPlaceAndTile) {
  MODEL model(grid_device());
  ASMM_IDEVICE& device = model.device();
  EXPECT_EQ(device.get_sector(0, 0, {}).get_instance().str(), "CORE_0_0");
  // With a type given, an empty name finds the single variant at this place.
  EXPECT_EQ(device.get_sector(POF_SECTOR_TYPE::CORE, 0, 2, {}).get_instance().str(), "CORE_0_2_lone");
  EXPECT_EQ(device.get_sector(0, 2, model.symbol("lone")).get_instance().str(), "CORE_0_2_lone");
  EXPECT_EQ(device.get_sector(POF_SECTOR_TYPE::HSSI, 0, 0, model.symbol("right")).get_instance().str(),
            "HSSI_0_0_right");

  // The form without a type looks in CORE and wants the exact name, so the empty one does not
  // stand for "lone" here.
  EXPECT_THROW(device.get_sector(0, 2, {}), std::out_of_range);
  // Two variants share this place, and without a name neither is chosen.
  EXPECT_THROW(device.get_sector(POF_SECTOR_TYPE::HSSI, 0, 0, {}), std::out_of_range);
  EXPECT_THROW(device.get_sector(0, 0, model.symbol("left")), std::out_of_range);
  // The places outside the grid follow: CORE has x = 0 and y = 0 to 2, and there are no sectors of
  // IO.
  EXPECT_THROW(device.get_sector(-1, 0, {}), std::out_of_range);
  EXPECT_THROW(device.get_sector(0, 3, {}), std::out_of_range);
  EXPECT_THROW(device.get_sector(POF_SECTOR_TYPE::IO, 0, 0, {}), std::out_of_range);
  EXPECT_THROW(device.get_sector(POF_SECTOR_TYPE::MAX_TYPE, 0, 0, {}), std::out_of_range);
}

TEST(Device, AnEmptyPlaceHasAPlaceholderWithoutAType) {
  MODEL model(grid_device());
  // No variant exists at an empty place, so asking for one by name is an error, while the empty
  // name gets the placeholder.
  EXPECT_INPUT_ERROR(model.device().get_sector(0, 1, model.symbol("lone")), "fenra_type==ASMMDB_SYMBOL()");

  ASMM_ISECTOR& placeholder = model.device().get_sector(POF_SECTOR_TYPE::CORE, 0, 1, {});
  EXPECT_EQ(placeholder.get_type_ptr(), nullptr);
  const ASMMDB_SYMBOL uid = model.symbol("pair0");
  const ASMMDB_SYMBOL bit = model.symbol("v_0");
  // One byte serves as both buffers, since the calls below are refused for the missing type before
  // any data counts.
  std::uint8_t byte = 0;
  bool value = false;
  EXPECT_INPUT_ERROR(placeholder.get_type(), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.set_data(CFF, 8, &byte, &byte), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.set_data(CRAM, 2, 4, &byte, &byte), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.set_block(0, *model.abits("pair")), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.get_bit(uid, bit, value), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.set_bit(uid, bit, true), "sector has no type");
  EXPECT_INPUT_ERROR(placeholder.set_value(uid, bit, BIT_WEAK_0), "sector has no type");
  EXPECT_INPUT_ERROR(model.place("pair0", *model.bits("pair"), placeholder), "sector has no type");
}

}  // namespace
