// The two kinds of firmware file, and the image their pieces make.
#include "firmware_fixture.h"
#include "frames/firmware/fbgen_hex_block.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct PIECE {
  std::uint32_t address;
  BYTES bytes;
  bool operator==(const PIECE&) const = default;
};

std::vector<PIECE> pieces_of(const FBGEN_FIRMWARE_PIECES& read) {
  std::vector<PIECE> pieces;
  for (const HEX_BLOCK& block : read.blocks) {
    pieces.push_back({block.address, block.bytes});
  }
  return pieces;
}

class FirmwareFiles : public testing::Test {
 protected:
  // Whether the khex reader took the text to its end, and what it printed.
  std::pair<bool, std::string> read_khex(const std::string& text, const std::string& name = "fw.hex") {
    testing::internal::CaptureStdout();
    m_pieces = {};
    const bool read = convert_hex_file_into_blocks(m_folder.write(name, text), m_pieces);
    return {read, testing::internal::GetCapturedStdout()};
  }

  TEMP_FOLDER m_folder;
  FBGEN_FIRMWARE_PIECES m_pieces;
};

TEST_F(FirmwareFiles, OfKhexRecordsGiveAPieceForEachDataRecordAtItsBase) {
  // The checksums are read and not compared; the text is in either case, and lines without ':' are comments.
  const std::string text =
      "# firmware\n\n:0300100001020300\n:02000004000a0F\n:02002000ABCDFF\n"
      ":020000021000EC\n:01001000EE00\n:0400000500000000F7\n:00000001FF\n:0100000077\n";
  EXPECT_EQ(read_khex(text), std::pair(true, std::string()));
  EXPECT_THAT(pieces_of(m_pieces),
              ElementsAre(PIECE{0x10, {1, 2, 3}}, PIECE{0xA0020, {0xAB, 0xCD}}, PIECE{0x10010, {0xEE}}));
  EXPECT_EQ(m_pieces.first_address, 0x10U);
  EXPECT_EQ(m_pieces.last_address, 0x10010U);
  EXPECT_EQ(m_pieces.last_length, 1U);
}

TEST_F(FirmwareFiles, OfKhexRecordsAreMalformedByTheirShapeOrContent) {
  const std::string end = ":00000001FF\n";
  const struct {
    std::string text;
    std::string printed;
  } cases[] = {
      {":00000001FF", ""},                                        // the last line has no line end
      {":" + std::string(128, '0') + "0\n", ""},                  // 130 characters
      {":0000000\n", ""},                                         // an even number of characters
      {":\n", "unspported record type 0 at line 1"},              // no bytes
      {":0100\n", "unspported record type 0 at line 1"},          // fewer than 4 bytes
      {":0300000001FF\n", "unspported record type 0 at line 1"},  // count 3 without its data
      {"\n:00000006FA\n", "unspported record type 6 at line 2"},
      {":0100000211EC\n", "bad type 02 record with incorrect byte count 1 at line 1"},
      {":03000004000001F8\n", "bad type 04 record with incorrect byte count 3 at line 1"},
      {":020000050000F9\n", "bad type 05 record with incorrect byte count 2 at line 1"},
      {":020000030000FB\n", ""},
      {":01000000G100\n", ""},                                 // no hexadecimal digit
      {":0000000G\n", "unspported record type 16 at line 1"},  // a digit that is none is decoded as 'G' - 55
      {std::string(1023, ' ') + "\n" + end, ""},
  };
  for (const auto& [text, printed] : cases) {
    const auto [read, out] = read_khex(text + end);
    EXPECT_FALSE(read) << text;
    EXPECT_THAT(out, HasSubstr(printed)) << text;
  }
}

TEST_F(FirmwareFiles, OfRomWordsGiveTwoBytesALine) {
  const std::string path = m_folder.write("fw.rom", "ABC\n012 and the rest " + std::string(2000, '.') + "\nfff");
  fbgen_read_rom_file(path, m_pieces);
  EXPECT_THAT(pieces_of(m_pieces), ElementsAre(PIECE{0, {0xBC, 0x0A}}, PIECE{2, {0x12, 0x00}}, PIECE{4, {0xFF, 0x0F}}));
  EXPECT_EQ(m_pieces.last_address, 4U);
  EXPECT_EQ(m_pieces.last_length, 2U);

  for (const std::string bad : {"ABC\n\n", "A\n", "AB"}) {
    EXPECT_INPUT_ERROR(fbgen_read_rom_file(m_folder.write("bad.rom", bad), m_pieces), "strlen(line) >= 3");
  }
  // Three characters with the line end pass the length, and not the digits.
  for (const std::string bad : {"ABC\nAB\n", "ABC\nAB \n", "ABC\n-12\n"}) {
    EXPECT_INPUT_ERROR(fbgen_read_rom_file(m_folder.write("bad.rom", bad), m_pieces),
                       "line 2 does not start with three hexadecimal digits");
  }
}

TEST_F(FirmwareFiles, ThatCannotBeReadAreInputErrors) {
  const std::string missing = m_folder.path("missing.hex");
  EXPECT_INPUT_ERROR(convert_hex_file_into_blocks(missing, m_pieces), "Unable to open firmware file (" + missing + ")");
  EXPECT_INPUT_ERROR(fbgen_read_rom_file(m_folder.path("missing.rom"), m_pieces), "Unable to open firmware file");
  EXPECT_INPUT_ERROR(fbgen_read_rom_file(m_folder.path(""), m_pieces), "firmware file");
}

TEST_F(FirmwareFiles, AreReadByTheirExtension) {
  const std::string hex = khex_file({{0, {1, 2}}});
  EXPECT_EQ(fbgen_read_firmware_file(m_folder.write("a.KHex", hex), false).blocks.size(), 1U);
  EXPECT_EQ(fbgen_read_firmware_file(m_folder.write("a.HEX", hex), false).blocks.size(), 1U);
  EXPECT_EQ(fbgen_read_firmware_file(m_folder.write("a.Rom", "123\n"), true).blocks.size(), 1U);
  EXPECT_INPUT_ERROR(fbgen_read_firmware_file(m_folder.write("a.rom", "123\n"), false), "Unknown firmware format");
  EXPECT_INPUT_ERROR(fbgen_read_firmware_file(m_folder.write("a.bin", hex), true), "Unknown firmware format");
  EXPECT_INPUT_ERROR(fbgen_read_firmware_file(m_folder.write("hex", hex), true), "Unknown firmware format");
  const std::string bad = m_folder.write("bad.hex", ":00000001FF");
  EXPECT_INPUT_ERROR(fbgen_read_firmware_file(bad, true), bad);
}

TEST(FirmwareImage, LaysPiecesByAddressAndTheLaterOfEqualOnesLast) {
  std::vector<HEX_BLOCK> blocks{{6, {6, 6}}, {0, {1, 1, 1, 1}}, {2, {2}}, {0, {9}}, {7, {7, 7, 7}}};
  EXPECT_EQ(fbgen_merge_hex_blocks(blocks, 9), (BYTES{9, 1, 2, 1, 0, 0, 6, 7, 7}));
  FBGEN_FIRMWARE_PIECES pieces{.blocks = {{0xFFFFFFFF, {1, 2}}, {4, {1}}}};
  EXPECT_EQ(pieces.end(), 0x100000001U);
  EXPECT_INPUT_ERROR(fbgen_merge_hex_blocks(pieces.blocks, std::uint64_t{1} << 63), "Cannot allocate");
}

}  // namespace
