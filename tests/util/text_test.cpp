// The printers, the DAT file of a part of the top bitstream, instruction frames and option values from a list.

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "blocks/fbgen_frame.h"
#include "fbgen_igen.h"
#include "fbgen_itop_bitstream.h"
#include "npcf_family.h"
#include "test_crc.h"
#include "test_support.h"
#include "util/fbgen_util.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

// Collects the output as a string so that line ends and tabs can be compared exactly.
std::string dumped(FBGEN_OUTPUT_FORMAT format, const BYTES& bytes, std::string_view label = "") {
  std::ostringstream out;
  FBGEN_UTIL::dump_to_file(out, format, bytes.data(), bytes.size(), label);
  return out.str();
}

TEST(Dump, WritesDatLinesOfWordsAndBitText) {
  // A DAT line holds two bytes as one little-endian number, so 0x34, 0x12 prints as 1234. The
  // label follows the first line only, and an odd last byte gets a line of two digits.
  EXPECT_EQ(dumped(FBGEN_OUTPUT_DAT, {0x34, 0x12, 0x78, 0x56}, "L"), "1234\t// L\n5678\n");
  EXPECT_EQ(dumped(FBGEN_OUTPUT_DAT, {0xAB}), "AB\n");
  EXPECT_EQ(dumped(FBGEN_OUTPUT_DAT, {0x0F, 0xA0, 0x01}), "A00F\n01\n");
  // Bit text runs from the lowest bit of each byte up: 0x01 gives 10000000 and 0x80 gives
  // 00000001. No label is printed in this format.
  EXPECT_EQ(dumped(FBGEN_OUTPUT_BITS, {0x01, 0x80}, "L"), "1000000000000001\n");
  EXPECT_EQ(dumped(FBGEN_OUTPUT_BITS, {}), "\n");
  EXPECT_EQ(dumped(FBGEN_OUTPUT_RBF, {1, 2}), "");

  std::ostringstream four;
  const BYTES six{0, 1, 2, 3, 4, 5};
  FBGEN_UTIL::print_to_dat(four, six.data(), six.size(), 4, "");
  EXPECT_EQ(four.str(), "03020100\n0504\n");

  std::ostringstream raw;
  FBGEN_UTIL::print_to_rbf(raw, six.data(), six.size());
  // The length is given because the first byte is zero, which would end a plain C string at once.
  EXPECT_EQ(raw.str(), std::string("\0\1\2\3\4\5", 6));

  EXPECT_EQ(FBGEN_UTIL::convert_dword_to_hex_string(0xAB), "000000AB");
}

// dump_piece accepts an empty piece in DAT form and writes nothing, while dump_to_file treats the
// same input as an internal error. In bit form both write a bare line end.
TEST(Dump, OfAnEmptyPieceWritesNoDatLine) {
  std::ostringstream out;
  FBGEN_UTIL::dump_piece(out, FBGEN_OUTPUT_DAT, {}, "L");
  EXPECT_EQ(out.str(), "");
  FBGEN_UTIL::dump_piece(out, FBGEN_OUTPUT_BITS, {}, "L");
  EXPECT_EQ(out.str(), "\n");
  EXPECT_INTERNAL_ERROR(dumped(FBGEN_OUTPUT_DAT, {}), "data != NULL && data_size > 0 && bytes_per_line > 0");
}

TEST(Messages, ArePrintedOnlyFromTheirLevelOn) {
  // The level is set before the capture starts and stays set afterwards, so each call has to name
  // the level it needs.
  const auto printed = [](std::uint32_t level, const std::function<void()>& print) {
    FBGEN_UTIL::set_debug_level(level);
    testing::internal::CaptureStderr();
    print();
    return testing::internal::GetCapturedStderr();
  };
  const auto error = [] { FBGEN_UTIL::print_error_msg("no %s", "luck"); };
  EXPECT_EQ(printed(0, error), "");
  EXPECT_EQ(printed(1, error), "\033[0;31mError: no luck\033[0m\n");
  EXPECT_EQ(printed(1, [] { FBGEN_UTIL::print_warning_msg("w"); }), "\033[0;36mWarning: w\033[0m\n");
  const auto debug = [] { FBGEN_UTIL::print_debug_msg(3, "d%d", 1); };
  EXPECT_EQ(printed(2, debug), "");
  EXPECT_EQ(printed(3, debug), "\033[0;34mDebug: d1\033[0m\n");
  // Levels above 5 are cut to 5. The level is shared by the whole process, so the test puts it
  // back to 0 at its end.
  FBGEN_UTIL::set_debug_level(9);
  EXPECT_EQ(FBGEN_UTIL::get_debug_level(), 5);
  FBGEN_UTIL::set_debug_level(0);
}

// Three bitfields of 3, 0 and 2 bytes.
std::unique_ptr<FBGEN_ITOP_BITSTREAM> three_bitfields(BYTES& first, BYTES& second) {
  // The generator is released on return, while the top bitstream it created is handed to the
  // caller.
  std::unique_ptr<FBGEN_IGEN> gen(fbgen_get_factory()->create_generator());
  std::unique_ptr<FBGEN_ITOP_BITSTREAM> top(gen->create_top_bitstream());
  top->add_bitfield(first.data(), 3, FBGEN_OV_ROUTE_ACTION, true, false);
  // The empty bitfield still takes index 1, so the valid indices are 0 to 2.
  top->add_bitfield(second.data(), 0, FBGEN_OV_ROUTE_DATA, true, false);
  top->add_bitfield(second.data(), 2, FBGEN_OV_ROUTE_DATA, true, false);
  return top;
}

TEST(TopBitstreamDat, IsOneRunOfWordsWithoutALabel) {
  BYTES first{0x01, 0x02, 0x03};
  BYTES second{0x04, 0x05};
  const auto top = three_bitfields(first, second);
  const TEMP_FOLDER folder;
  const std::string path = folder.path("top.dat");
  // Both indices are inclusive and 1 means success. The bytes of the bitfields are joined before
  // they are cut into words, which is why 03 and 04 share a line.
  EXPECT_EQ(FBGEN_UTIL::write_dat_top_bitstream(top.get(), 0, 2, path), 1);
  // The second line takes a byte of each bitfield.
  EXPECT_EQ(read_file(path), "0201\n0403\n05\n");
  // Bitfield 1 has no bytes, so this call succeeds and the file reads as before.
  EXPECT_EQ(FBGEN_UTIL::write_dat_top_bitstream(top.get(), 1, 1, path, true), 1);
  EXPECT_EQ(read_file(path), "0201\n0403\n05\n");

  folder.write("kept.dat", "kept");
  // One range runs backwards and the other ends one past the last index. Both return 0 with a
  // message and leave the existing file as it was.
  for (const auto& [first_index, last_index] : {std::pair{2U, 1U}, std::pair{0U, 3U}}) {
    EXPECT_EQ(FBGEN_UTIL::write_dat_top_bitstream(top.get(), first_index, last_index, folder.path("kept.dat")), 0);
    EXPECT_THAT(msg_last_error(), testing::HasSubstr("are not among the 3"));
  }
  EXPECT_EQ(read_file(folder.path("kept.dat")), "kept");
  EXPECT_EQ(FBGEN_UTIL::write_dat_top_bitstream(top.get(), 0, 0, folder.path("no/such/folder/top.dat")), 0);
}

BYTES image_of(const FBGEN_FRAME& frame) {
  // Sizes the buffer by the frame's own size and expects the frame to report that it filled
  // exactly that much.
  BYTES bytes(frame.get_frame_size());
  EXPECT_EQ(frame.get_frame_data(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
  return bytes;
}

TEST(Instruction, HasItsWordLengthCoreTrailerAndPad) {
  const FBGEN_FRAME frame = FBGEN_UTIL::create_custom_instruction(0xA1B2C3D4, 4, true, 3, false, 2, true, 0x5A6B);
  const BYTES image = image_of(frame);
  // With words of 4 bytes: two words of instruction and length, three of core, one of trailer and
  // two of pad.
  ASSERT_EQ(image.size(), 8 + 12 + 4 + 8);
  BYTES covered{0xD4, 0xC3, 0xB2, 0xA1, 5, 0, 0, 0};
  covered.insert(covered.end(), 12, 0xFF);
  EXPECT_EQ(BYTES(image.begin(), image.begin() + 20), covered);
  // The CRC also covers the two trailer bytes in front of it, so they have to be appended before
  // it is computed. It is stored low byte first, and the eight pad bytes after it are outside it.
  covered.insert(covered.end(), {0x6B, 0x5A});
  const std::uint16_t crc = test_crc16_of(covered);
  EXPECT_EQ(
      BYTES(image.begin() + 20, image.end()),
      (BYTES{0x6B, 0x5A, static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8), 0, 0, 0, 0, 0, 0, 0, 0}));

  // At width 8 every store is cut at its segment's end.
  const BYTES narrow = image_of(FBGEN_UTIL::create_custom_instruction(0xA1B2C3D4, 1, true, 0, true, 0, true, 0x5A6B));
  // One byte each is left of the instruction, the length and the trailer. Of 0xA1B2C3D4 only the
  // low byte 0xD4 remains, and of 0x5A6B only 0x6B.
  ASSERT_EQ(narrow.size(), 3);
  EXPECT_EQ(narrow[0], 0xD4);
  EXPECT_EQ(narrow[1], 0);
  EXPECT_EQ(narrow[2], 0x6B);
}

TEST(OptionList, JoinsTheValuesOfAllRecordsOfTheType) {
  const std::vector<NPCF_OB_DATA> list{
      {.type = NPCF_OB_DATA_RESERVED1, .data = {0x05}, .data_bits = 3},
      {.type = NPCF_OB_DATA_RESERVED2, .data = {0xFF}, .data_bits = 8},
      {.type = NPCF_OB_DATA_RESERVED1, .data = {0xF3}, .data_bits = 5},
  };
  bool found = false;
  // The first record gives its low 3 bits, 0x05. The third gives the low 5 bits of 0xF3, which are
  // 0x13, placed above them, so the value is 0x9D. The record of the other type in between is
  // skipped.
  EXPECT_EQ(FBGEN_UTIL::get_ob_value_from_ob_list(list, NPCF_OB_DATA_RESERVED1, &found), 0x05 | 0x13 << 3);
  EXPECT_TRUE(found);
  // A miss returns 0 and clears found, which is how a caller tells it from a stored 0. Without a
  // found pointer a miss is an internal error.
  EXPECT_EQ(FBGEN_UTIL::get_ob_value_from_ob_list(list, NPCF_OB_DATA_RESERVED3, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::get_ob_value_from_ob_list(list, NPCF_OB_DATA_RESERVED3, nullptr),
                        "found_ob || found != NULL");
  // 20 and 13 bits make 33, one more than the 32-bit result can hold.
  const std::vector<NPCF_OB_DATA> wide{{.type = NPCF_OB_DATA_RESERVED1, .data = BYTES(5), .data_bits = 20},
                                       {.type = NPCF_OB_DATA_RESERVED1, .data = BYTES(5), .data_bits = 13}};
  EXPECT_INTERNAL_ERROR(FBGEN_UTIL::get_ob_value_from_ob_list(wide, NPCF_OB_DATA_RESERVED1, nullptr),
                        "(dest_index + length) <= 32");
}

}  // namespace
