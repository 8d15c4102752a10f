/*
 * Tests the two parsers of the ACR tables: one maps address ranges to a sequence number and an
 * action, the other lists decode rows. The fixture writes a table's text to a temporary file and
 * opens a parser on it. Further tests cover absent and damaged files and the copy function that
 * the rows name.
 */
#include <array>
#include <string>
#include <utility>

#include "acr/asm2_acr_csv_parser.h"
#include "cvtl_zstream.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::Pair;

class AcrCsv : public ::testing::Test {
 protected:
  ASM2_ACR_PROG_SEQ_PARSER sequence(std::string_view text) {
    return ASM2_ACR_PROG_SEQ_PARSER(m_folder.write("steps", text));
  }
  ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER rows(std::string_view text) {
    return ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER(m_folder.write("rows", text));
  }

  TEMP_FOLDER m_folder;
};

TEST_F(AcrCsv, FindsTheLowestEntryThatHoldsAnAddress) {
  // Addresses are hexadecimal with or without 0x, the other two numbers decimal, and blanks around
  // a field do not count. The rows are deliberately not in address order.
  const auto steps = sequence(" 0x300 , 3ff ,\t10 , 3 \r\n100,1ff,1,2\n120,130,5,0\n1f0,210,-6,1\n100,2ff,7,1\n" +
                              std::string("100000000,1000000ff,8,0"));
  ASSERT_EQ(steps.size(), 6);
  // The entry with the lowest start wins, and among equal starts the one listed first: 0x125 lies
  // in three ranges and gets {1, 2}. 0x200 lies in 100-2ff and 1f0-210 and gets {7, 1}. Ends are
  // inclusive, and {0, 0} means no entry.
  const std::pair<std::uint64_t, std::pair<int, int>> cases[] = {
      {0xff, {0, 0}},  {0x100, {1, 2}},  {0x125, {1, 2}}, {0x1ff, {1, 2}},       {0x200, {7, 1}},
      {0x2ff, {7, 1}}, {0x300, {10, 3}}, {0x400, {0, 0}}, {0x100000000, {8, 0}}, {0x100000100, {0, 0}},
  };
  for (const auto& [address, step] : cases) {
    EXPECT_EQ(steps.get_seq_num_action(address, address), step) << address;
  }
  // The start address chooses the entry. 0xfe is in none, so the end does not matter; 0x1fe
  // chooses 100-1ff, which 0x200 exceeds, and 100-2ff is not tried.
  EXPECT_THAT(steps.get_seq_num_action(0xfe, 0x101), Pair(0, 0));
  EXPECT_INPUT_ERROR(steps.get_seq_num_action(0x1fe, 0x200), "end_address <= prog_seq.end_address");
}

TEST_F(AcrCsv, ReadsDecodeRowsInOrder) {
  // The numbers are hexadecimal, read as far as their digits go: "2z" gives 2 and an empty field
  // 0.
  EXPECT_THAT(rows("b, cram ,10,4,0x100000000,4,asm2_decode_copy_func\r\na,,2z,,1,ff, asm2_decode_copy_func\n")
                  .get_decode_configuration_list(),
              ElementsAre(FieldsAre("b", "cram", 0x10, 4, 0x100000000, 4, asm2_decode_copy_func),
                          FieldsAre("a", "", 2, 0, 1, 0xff, asm2_decode_copy_func)));
}

TEST_F(AcrCsv, RefusesMalformedRows) {
  // A blank line between rows counts as a malformed row, and in the next case a trailing comma
  // counts as a fifth field.
  EXPECT_INPUT_ERROR(sequence("0,1,2,3\n\n4,5,6,7\n"), "row.size() == 4");
  EXPECT_INPUT_ERROR(sequence("0,1,2,3,\n"), "row.size() == 4");
  EXPECT_INPUT_ERROR(rows("a,cram,0,4,0,4\n"), "row.size() == 7");
  EXPECT_INPUT_ERROR(rows("a,cram,0,4,0,4,ASM2_DECODE_COPY_FUNC\n"),
                     "it != ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER::s_decode_func_map.end()");
}

TEST_F(AcrCsv, MissingFilesAreEmpty) {
  const DEBUG_CAPTURE debug;
  EXPECT_EQ(ASM2_ACR_PROG_SEQ_PARSER("a").size(), 0);
  EXPECT_EQ(ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER("b").size(), 0);
  EXPECT_THAT(debug.lines(), ElementsAre("Empty ASM2_ACR_PROG_SEQ. File not found: a",
                                         "Empty ASM2_ACR_DBCM_DECODE_CONFIGURATION. File not found: b"));
}

TEST_F(AcrCsv, FileThatBreaksOffIsNotTakenForAShorterOne) {
  const std::string path = m_folder.path("steps.enc");
  CVTL_ZOFSTREAM file(path);
  file << "0,1,2,3\n4,5,6,3\n";
  ASSERT_TRUE(file.close());
  EXPECT_EQ(ASM2_ACR_PROG_SEQ_PARSER(path).size(), 2);

  const std::string whole = read_file(path);
  // Without its last four bytes the compressed file must be refused, not read as a table with
  // fewer rows.
  EXPECT_INPUT_ERROR(sequence(whole.substr(0, whole.size() - 4)),
                     "Failed to open file - '" + m_folder.path("steps") + "'.");
  EXPECT_INPUT_ERROR(ASM2_ACR_PROG_SEQ_PARSER(m_folder.path()), "Failed to open file");
}

TEST_F(AcrCsv, CopyNeedsEqualSizes) {
  // The two ranges, byte 0 and bytes 2 to 3, do not overlap, so only their sizes can be at fault.
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_INTERNAL_ERROR(asm2_decode_copy_func(bytes.data(), 1, bytes.data() + 2, 2), "src_size == dst_size");
}

}  // namespace
