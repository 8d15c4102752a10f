// Static blocks: their image, options, constants, shadow masks and CRC word, and the header writers over them.

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "blocks/fbgen_sblock.h"
#include "test_crc.h"
#include "test_generator.h"
#include "util/fbgen_util.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

// The buffer takes its size from the block, so it includes the CRC word where there is one: three
// configuration words give 12 bytes, or 16 with that word.
BYTES block_data(const FBGEN_IBLOCK& block) {
  BYTES bytes(block.get_block_size());
  block.read_block_data(bytes.data());
  return bytes;
}

using WORDS = std::vector<std::uint32_t>;

// One dynamic data of two words with an 8-bit option A at bit 4 and a 16-bit option B at bit 40.
struct OPTION_BLOCK {
  // Declared before the block, so it is constructed first and destroyed last, and the records stay
  // valid for the block's whole life. Swapping the two members would end that.
  std::vector<NPCF_DYN_DATA> dyn{sample_dyn_data(
      NPCF_DYN_DATA_JTAG_ID, 64,
      {sample_option(NPCF_OB_DATA_RESERVED1, 4, 8, 0xA5), sample_option(NPCF_OB_DATA_RESERVED2, 40, 16, 0x1234)})};
  FBGEN_SBLOCK block{NPCF_BLOCK_SYNC1, true, 2, false, nullptr};

  // Hands over the records without touching the image. The defaults 0xA5 and 0x1234 get there only
  // when process() runs, so a test that has not called it still finds zeros.
  OPTION_BLOCK() { block.set_records({}, dyn); }
};

// The second constructor argument adds a four-byte word behind the configuration, and the fourth
// fills the configuration with ones. That last word is zero until process() runs.
TEST(StaticBlock, EndsItsImageWithTheFillerAndTheCrcOfBoth) {
  FBGEN_SBLOCK block(NPCF_BLOCK_SYNC1, true, 3, true, nullptr);
  EXPECT_EQ(block.get_block_size(), 16);
  BYTES expected(12, 0xFF);
  expected.insert(expected.end(), 4, 0);
  EXPECT_EQ(block_data(block), expected);

  block.set_random_filler(0xBEEF);
  EXPECT_TRUE(block.process(false));
  // The CRC runs over 14 bytes, the 12 of the configuration and the 2 of the filler, so the filler
  // has to be in place before it is computed. Both are stored low byte first.
  BYTES covered(12, 0xFF);
  covered.insert(covered.end(), {0xEF, 0xBE});
  const std::uint16_t crc = test_crc16_of(covered);
  covered.insert(covered.end(), {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8)});
  EXPECT_EQ(block_data(block), covered);

  int unused = 0;
  // Inversion reaches the configuration only. Byte 11 is its last, and byte 12, where the filler
  // starts, is refused although the image goes on to byte 15. A second inversion restores the
  // byte.
  EXPECT_TRUE(block.invert_byte_data(11, unused));
  EXPECT_EQ(block.image()[11], 0x00);
  EXPECT_TRUE(block.invert_byte_data(11, unused));
  EXPECT_EQ(block.image()[11], 0xFF);
  EXPECT_FALSE(block.invert_byte_data(12, unused));
  EXPECT_EQ(msg_last_error(), "offset < m_block_length");
}

TEST(StaticBlock, WritesOptionsThatFitAndSaysWhyOthersDoNot) {
  OPTION_BLOCK fixture;
  FBGEN_SBLOCK& block = fixture.block;
  const std::array<std::uint8_t, 4> value{0x3C, 0x01, 0xFF, 0xFF};
  // The option has 8 bits, so 9 are refused, and one wrong name out of the two is enough for "not
  // found". A refused write must leave the image as it was.
  EXPECT_EQ(block.write_option_bits("RESERVED1", "JTAG_ID", value.data(), 9, nullptr), FBGEN_OPTION_TOO_WIDE);
  EXPECT_EQ(block.write_option_bits("RESERVED3", "JTAG_ID", value.data(), 1, nullptr), FBGEN_OPTION_NOT_FOUND);
  EXPECT_EQ(block.write_option_bits("RESERVED1", "PREAMBLE", value.data(), 1, nullptr), FBGEN_OPTION_NOT_FOUND);
  EXPECT_EQ(block.image()[0], 0);
  // 0x3C moved up by 4 bits is 0x3C0, which puts 0xC0 in byte 0 and 0x03 in byte 1. Had more than
  // 8 bits been taken, the 0x01 that follows in the value would turn byte 1 into 0x13.
  EXPECT_EQ(block.write_option_bits("RESERVED1", "JTAG_ID", value.data(), 8, nullptr), FBGEN_NO_ERROR);
  EXPECT_EQ(block.image()[0], 0xC0);
  EXPECT_EQ(block.image()[1], 0x03);

  std::array<std::uint8_t, 2> read{};
  EXPECT_EQ(block.read_option_bits("RESERVED1", "JTAG_ID", read.data(), 8), 8);
  EXPECT_EQ(read[0], 0x3C);
  // A caller's buffer laid out like the image gets the bits instead.
  BYTES image(8);
  // Bit 40 is the start of byte 5, so the 16 bits land in bytes 5 and 6 of the buffer, which has
  // to be long enough for the option's place in the image.
  EXPECT_EQ(block.write_option_bits("RESERVED2", "JTAG_ID", value.data(), 16, image.data()), FBGEN_NO_ERROR);
  EXPECT_EQ(image, (BYTES{0, 0, 0, 0, 0, 0x3C, 0x01, 0}));
  EXPECT_EQ(block.image()[5], 0);

  // The outputs start at 1, which neither call returns, so the zeros below prove that they were
  // written, also when the option is not found.
  std::uint32_t index = 1;
  std::uint32_t second = 1;
  std::uint32_t size = 1;
  EXPECT_EQ(block.get_option_info("RESERVED2", "JTAG_ID", index, second, size), 16);
  EXPECT_EQ(WORDS({index, second, size}), WORDS({40, 0, 16}));
  EXPECT_EQ(block.get_option_info("RESERVED3", "JTAG_ID", index, second, size), 0);
  EXPECT_EQ(WORDS({index, second, size}), WORDS({0, 0, 0}));
  EXPECT_EQ(block.get_dyn_value_size("JTAG_ID"), 64);
  EXPECT_EQ(block.get_option_size("RESERVED2", "JTAG_ID"), 16);
}

// process() writes an option's default again unless the mask covers that option. RESERVED1 is
// covered and keeps 0xFF, seen as 0xFF << 4 = 0x0FF0. RESERVED2 is not, so 0x1234 replaces what
// was written; bit 40 is bit 8 of word 1.
TEST(StaticBlock, KeepsWhatItsShadowMaskCoversWhole) {
  OPTION_BLOCK fixture;
  FBGEN_SBLOCK& block = fixture.block;
  const std::array<std::uint8_t, 1> ones{0xFF};
  block.write_option_bits("RESERVED1", "JTAG_ID", ones.data(), 8, nullptr);
  block.write_option_bits("RESERVED2", "JTAG_ID", ones.data(), 8, nullptr);
  // Bits 4 to 11 are all set in the mask, bits 40 to 55 are not.
  const std::array<std::uint8_t, 8> mask{0xF0, 0x0F};
  EXPECT_TRUE(block.set_option_shadow_mask("JTAG_ID", mask.data(), 64));
  EXPECT_TRUE(block.process(false));
  EXPECT_EQ(block.get_dword_data(0), 0x00000FF0U);
  EXPECT_EQ(block.get_dword_data(1), 0x00001234U << 8);

  // A mask of no bits is an error for a value the block has. For PREAMBLE, which it lacks, the
  // call succeeds and the mask does not matter.
  EXPECT_FALSE(block.set_option_shadow_mask("JTAG_ID", mask.data(), 0));
  EXPECT_EQ(msg_last_error(), "bit_size > 0");
  EXPECT_TRUE(block.set_option_shadow_mask("PREAMBLE", nullptr, 0));
}

TEST(StaticBlock, TestsAShadowMaskAgainstItsOwnLength) {
  // Two values of one word each: the first mask has 8 bits, the second 32.
  std::vector<NPCF_DYN_DATA> dyn{
      sample_dyn_data(NPCF_DYN_DATA_JTAG_ID, 32, {sample_option(NPCF_OB_DATA_RESERVED1, 4, 8, 0xA5)}),
      sample_dyn_data(NPCF_DYN_DATA_PREAMBLE, 32, {sample_option(NPCF_OB_DATA_RESERVED2, 4, 8, 0x5A)})};
  // Moves the second value to word 1, as both options would otherwise share bits 4 to 11 of word
  // 0.
  dyn[1].word_index = 1;
  FBGEN_SBLOCK block(NPCF_BLOCK_SYNC1, false, 2, false, nullptr);
  block.set_records({}, dyn);
  // An 8-bit mask ends at bit 7 and cannot cover an option that runs to bit 11, so the default
  // 0xA5 is written. The 32-bit mask covers it, so word 1 stays 0 instead of becoming 0x5A0.
  // Testing both against one length would get one of them wrong.
  const std::array<std::uint8_t, 1> short_mask{0xF0};
  const std::array<std::uint8_t, 4> long_mask{0xF0, 0x0F, 0, 0};
  block.set_option_shadow_mask("JTAG_ID", short_mask.data(), 8);
  block.set_option_shadow_mask("PREAMBLE", long_mask.data(), 32);
  EXPECT_TRUE(block.process(false));
  EXPECT_EQ(block.get_dword_data(0), 0xA5U << 4);
  EXPECT_EQ(block.get_dword_data(1), 0U);
}

TEST(StaticBlock, PlacesConstantsAsWordsInsideTheImageOnly) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 8);
  const TEST_GENERATOR gen(pcfs);
  // At width 8, four words have 16 bytes.
  const std::vector<NPCF_CONST_DATA> fits{{0x11223344, 3}};
  // Word 3 takes bytes 12 to 15, the last ones that fit.
  FBGEN_SBLOCK block(NPCF_BLOCK_SYNC1, false, 4, false, gen.get());
  block.set_records(fits, {});
  EXPECT_TRUE(block.process(false));
  EXPECT_EQ(block.get_dword_data(3), 0x11223344U);

  // Word 4 would start at byte 16, where the configuration ends and the CRC word begins, so this
  // constant must be refused and not written over the filler and the CRC.
  const std::vector<NPCF_CONST_DATA> beyond{{0x55667788, 0}, {0x11223344, 4}};
  FBGEN_SBLOCK short_block(NPCF_BLOCK_SYNC1, true, 4, false, gen.get());
  short_block.set_records(beyond, {});
  EXPECT_FALSE(short_block.process(false));
  // The constants before it are placed, and the CRC word is written all the same.
  BYTES covered{0x88, 0x77, 0x66, 0x55};
  // The rest of the configuration is zero, and so is the filler, which was never set. Together
  // they make up the 18 bytes under the CRC.
  covered.resize(16);
  covered.insert(covered.end(), {0, 0});
  const std::uint16_t crc = test_crc16_of(covered);
  covered.insert(covered.end(), {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8)});
  EXPECT_EQ(block_data(short_block), covered);
}

TEST(StaticBlock, RefusesAValueThatWouldLieOutsideTheImage) {
  std::vector<NPCF_DYN_DATA> whole{sample_dyn_data(NPCF_DYN_DATA_JTAG_ID, 32, {})};
  // Counted in 32 bits, the start would wrap around to bit 0.
  whole[0].word_index = 0x08000000;
  std::vector<NPCF_DYN_DATA> scattered{sample_dyn_data(NPCF_DYN_DATA_JTAG_ID, 32, {})};
  scattered[0].mask = 0xFF;
  scattered[0].bit_offset = 16;
  const std::array<std::uint8_t, 4> value{};
  for (auto* dyn : {&whole, &scattered}) {
    FBGEN_SBLOCK block(NPCF_BLOCK_SYNC1, false, 2, false, nullptr);
    block.set_records({}, *dyn);
    // Writing and reading have to stop at the same bound. m_block_length counts the bytes of the
    // configuration, 8 here.
    EXPECT_INTERNAL_ERROR(block.write_dyn_value("JTAG_ID", value.data(), 0, 32, nullptr),
                          "dest_base_address < m_block_length");
    std::array<std::uint8_t, 4> read{};
    EXPECT_INTERNAL_ERROR(block.read_dyn_value("JTAG_ID", read.data(), 0, 32), "src_base_address < m_block_length");
  }
}

TEST(StaticBlock, ForgetsItsRecordsWithoutHarmingTheirOwner) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().block(
      {.type = NPCF_BLOCK_SYNC1,
       .is_static = true,
       .config_words = 2,
       .const_data = {{7, 0}},
       .dyn_data = {sample_dyn_data(NPCF_DYN_DATA_JTAG_ID, 32, {sample_option(NPCF_OB_DATA_RESERVED1, 0, 8, 0x5A)})}});
  // Moves the value to word 1, away from the constant 7 in word 0. This happens before the
  // generator is built from the family.
  pcfs.family().info().blocks.back().dyn_data[0].word_index = 1;
  const TEST_GENERATOR gen(pcfs);
  const std::unique_ptr<FBGEN_SBLOCK> clone = gen->clone_block(NPCF_BLOCK_SYNC1);
  // The clone came with its image filled, so 0x5A is there without a call to process(). Dropping
  // its records makes the value unknown, which shows as size 0.
  clone->clean_up();
  EXPECT_EQ(clone->get_dyn_value_size("JTAG_ID"), 0);
  // The image stays.
  EXPECT_EQ(clone->get_dword_data(1), 0x5AU);

  // The block whose records the clone shared still has them.
  auto& block = *gen->find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_SYNC1);
  EXPECT_TRUE(block.process(false));
  EXPECT_EQ(block.get_dword_data(0), 7U);
  EXPECT_EQ(block.get_dword_data(1), 0x5AU);
  block.clean_up();
  // A clone's image is built from the records of its source and not copied from the source's
  // image: with the records gone, word 1 is 0.
  EXPECT_EQ(gen->clone_block(NPCF_BLOCK_SYNC1)->get_dword_data(1), 0U);
}

TEST(StaticBlock, RefusesALinkOfMoreThanAWord) {
  // The 40-bit option fits its 64-bit value, so only the limit on links can stop it, and that
  // happens in do_all_blocks(), not when the generator is built.
  NPCF_OB_DATA length = sample_option(NPCF_OB_DATA_LINK_BLOCK_SIZE, 0, 40);
  length.link = 1;
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  pcfs.family().static_block(NPCF_BLOCK_CB_HEADER1, 2, {sample_dyn_data(NPCF_DYN_DATA_LINK_BLOCK_SIZE, 64, {length})});
  const TEST_GENERATOR gen(pcfs);
  EXPECT_INTERNAL_ERROR(gen->do_all_blocks(), "link_bits <= 32");
}

std::string dumped(const FBGEN_IBLOCK& block, FBGEN_OUTPUT_FORMAT format) {
  const TEMP_FOLDER folder;
  {
    // The inner scope closes the stream, and so flushes it, before the file is read back.
    std::ofstream out(folder.path("dump"));
    block.dump(out, format);
  }
  return read_file(folder.path("dump"));
}

TEST(StaticBlock, DumpsItsImageAndCrcWordButNoEmptyImage) {
  const FBGEN_SBLOCK block(NPCF_BLOCK_SYNC1, true, 1, true, nullptr);
  // One configuration word and the CRC word are 8 bytes, printed as four lines of 16 bits. The
  // last two are zero because process() has not run.
  EXPECT_EQ(dumped(block, FBGEN_OUTPUT_DAT), "FFFF\t// SYNC1  - 8 Bytes\nFFFF\n0000\n0000\n");
  const FBGEN_SBLOCK empty(NPCF_BLOCK_SYNC2, false, 0, false, nullptr);
  EXPECT_EQ(dumped(empty, FBGEN_OUTPUT_DAT), "");
  EXPECT_EQ(dumped(empty, FBGEN_OUTPUT_BITS), "\n");
}

// A CNT_HEADER whose fields are `widths` bits wide, back to back from bit 0.
struct CNT_HEADER {
  // Each field starts where the one before it ends: widths of 4, 33, 4, 4 and 4 give the starts 0,
  // 4, 37, 41 and 45. Their sum must stay within the 64 bits of the value.
  explicit CNT_HEADER(const std::array<std::uint32_t, 5>& widths) {
    const std::array types{NPCF_OB_DATA_CNT_HDR_WRITE_OP, NPCF_OB_DATA_CNT_HDR_LEN, NPCF_OB_DATA_CNT_HDR_AREG,
                           NPCF_OB_DATA_CNT_HDR_OFFSET, NPCF_OB_DATA_CNT_HDR_RSVD};
    std::vector<NPCF_OB_DATA> options;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
      options.push_back(sample_option(types[i], at, widths[i]));
      at += widths[i];
    }
    dyn = {sample_dyn_data(NPCF_DYN_DATA_CNT_HEADER, 64, options)};
    block.set_records({}, dyn);
  }

  std::vector<NPCF_DYN_DATA> dyn;
  FBGEN_SBLOCK block{NPCF_BLOCK_CNT_HEADER, false, 2, false, nullptr};
};

// Needs at least eight bytes. The field at bit 0 ends up in the lowest bits of the number.
std::uint64_t header_of(const BYTES& bytes) { return cvtl_load<std::uint64_t>(bytes.data()); }

TEST(HeaderWriters, UseTheFieldsOfTheBlockPassed) {
  CNT_HEADER narrow({4, 4, 4, 4, 4});
  CNT_HEADER wide({8, 8, 8, 8, 8});
  BYTES dest(8, 0);
  // Four-bit fields keep the low digit of each argument, 0xF, and eight-bit fields keep it whole.
  // Passing two blocks in turn shows that no layout is remembered from the first call.
  FBGEN_UTIL::WriteCntBlock(&narrow.block, 0x1F, 0x2F, 0x3F, 0x4F, 0, dest.data());
  EXPECT_EQ(header_of(dest), 0x0FFFFU);
  FBGEN_UTIL::WriteCntBlock(&wide.block, 0x1F, 0x2F, 0x3F, 0x4F, 0, dest.data());
  EXPECT_EQ(header_of(dest), 0x4F3F2F1FU);
  // The reserved field only when it is not 0; the others are always written.
  dest.assign(8, 0xFF);
  // The four written fields clear bits 0 to 31 of the preset ones, and the reserved field at bits
  // 32 to 39 stays. The next call changes just those eight bits to 0x12.
  FBGEN_UTIL::WriteCntBlock(&wide.block, 0, 0, 0, 0, 0, dest.data());
  EXPECT_EQ(header_of(dest), 0xFFFFFFFF00000000U);
  FBGEN_UTIL::WriteCntBlock(&wide.block, 0, 0, 0, 0, 0x12, dest.data());
  EXPECT_EQ(header_of(dest), 0xFFFFFF1200000000U);
  // Without a static block nothing is written.
  FBGEN_UTIL::WriteCntBlock(nullptr, 1, 1, 1, 1, 1, dest.data());
  EXPECT_EQ(header_of(dest), 0xFFFFFF1200000000U);
}

TEST(HeaderWriters, StopAtAFieldTheyCannotWrite) {
  CNT_HEADER too_wide({4, 33, 4, 4, 4});
  BYTES dest(8);
  // The widths add up to 49 bits and fit the value, so it is the limit for a single field that
  // fails.
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::WriteCntBlock(&too_wide.block, 1, 1, 1, 1, 0, dest.data()), "field_bits <= 32");
  CNT_HEADER cnt({4, 4, 4, 4, 4});
  // A CNT_HEADER block has no CNOC_HEADER value, so the write of the source field fails. The
  // expected text is the failing expression itself, so rewording that call in the writer means
  // changing this string too.
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::WriteCnocBlock(&cnt.block, 1, 1, 1, 1, 1, dest.data()),
                        R"(block->write_option_bits("CNOC_HDR_SRC", "CNOC_HEADER", (BYTE*)&src, src_size, dest))");
}

}  // namespace
