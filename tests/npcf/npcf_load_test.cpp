/*
 * Loads parameter files for families and devices and compares the resulting records with
 * hand-written expectations. Two sample texts feed most of the tests: they are written to a
 * temporary folder, read by a server, and checked field by field, also after being saved again in
 * binary and text form. Further tests cover refused input, the search for a file, and the server's
 * memory of what it has parsed. Since a server answers a known path without reading the file
 * again, tests that reuse a path take a new server. The last ones look up entries, rows and spare
 * frames in loaded or hand-made records.
 */
#include <filesystem>

#include "gen_paths.h"
#include "npcf_data_export.h"
#include "pcf/sample_pcf.h"
#include "test_support.h"

namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

// This matches an optional that holds nothing, as opposed to one that holds an empty record.
const auto ABSENT = testing::Eq(std::nullopt);

// No two numbers of a record are equal, so a field that lands in another's place shows.
constexpr std::string_view FAMILY_TEXT = R"(
family_info {
  family: "VELSHAR" data_width: 8
  blocks {
    type: "OPTION_BITS" is_static: true config_words: 3 has_crc: true
    constants { word_index: 2 value: 0xCAFE }
    dyn_data {
      type: "OPTION_BITS" word_index: 1 bit_offset: 2 bit_size: 20 mask: 0xF0 scattered: true
      options { type: "JTAG_ID" bit_index: 4 second_position: 5 bit_size: 9 link: 0x20001 data: "\x34\x01" }
      options { type: "NCEO" bit_size: 12 data: "\x03" data_bits: 2 }
    }
  }
  blocks {
    type: "CRAM"
    frame { type: "GR_CRAM" header_words: 1 frame_words: 2 edcrc_words: 3 extra_words: 4 reserved: 5 variant: 6
            crc_covers_header: true }
    instructions { type: "CLEAR_AR" word: 7 with_length: true core_words: -1 pad_words: 9 pad_zero: true }
  }
  blocks { type: "ERAM" frame {} }
  blocks { type: "SECTOR_ARRAY" fill_ones: true }
})";

// The text leaves out what the loader must fill in. The DRAS entries have no offsets and get 0 and
// 1 by their order, and a missing count becomes the number of entries, 2. The entries for ERAM are
// out of order on purpose of the comparison: offsets 5, 1, 1 must come back as 1, 1, 5, with
// "first" still before "second".
constexpr std::string_view DEVICE_TEXT = R"(
device_info {
  family: "ORVIK" device: "OV7"
  parameters { block: "CRAM" type: "DRAS" entries { value: 64 } entries { value: 32 } }
  parameters {
    block: "ERAM" type: "LSM_DELAY_WRITE" count: 9
    entries { value: 1 offset: 5 name: "late" }
    entries { value: 2 offset: 1 name: "first" }
    entries { value: 3 offset: 1 name: "second" }
  }
  arguments { block: "CRAM" type: "CRAM_SPARE_ROWS" rows { values: [0, 3] } rows { values: [20, 23] } }
  arguments { block: "CRAM" type: "DRA_S4_INFO" byte_rows: "\x01\x00\xff" }
  arguments { block: "ERAM" type: "ERAM_SPARE_ROWS" width: 2 }
  option_overrides { type: "NCEO" bit_size: 1 data: "\x01" }
  lutram_simplified_col: [1, 2] lutram_simplified_row: [3]
  s4_list {
    frames { absent: true }
    frames {
      registers { bits { index: 6 records { row: 7 column: 8 flag: true value: 2 } } bits { index: 9 } }
      registers { absent: true }
      registers {}
    }
  }
})";

// A fatal assertion needs a function that returns void. It leaves this function before an absent
// record could be dereferenced.
void expect_the_family(const NPCF_INFO& info) {
  ASSERT_TRUE(info.family_info && !info.device_info);
  EXPECT_EQ(info.family_info->family_type, NPCF_FAMILY_VELSHAR);
  EXPECT_EQ(info.family_info->config_data_width, 8U);
  // The last field is the number of data bits. JTAG_ID does not state it and gets its bit size, 9,
  // while NCEO states 2 and keeps that beside a bit size of 12.
  const auto options = ElementsAre(FieldsAre(NPCF_OB_DATA_JTAG_ID, 4, 5, 9, 0x20001, ElementsAre(0x34, 1), 9),
                                   FieldsAre(NPCF_OB_DATA_NCEO, 0, 0, 12, 0, ElementsAre(3), 2));
  // FieldsAre goes by the order of declaration, so a new or moved field in a record must be
  // followed here. The third block has an empty frame in the text, which must arrive as present,
  // unlike the missing frames of the first and last blocks.
  EXPECT_THAT(
      info.family_info->blocks,
      ElementsAre(FieldsAre(NPCF_BLOCK_OPTION_BITS, true, 3, true, false, ElementsAre(FieldsAre(0xCAFE, 2)),
                            ElementsAre(FieldsAre(NPCF_DYN_DATA_OPTION_BITS, 1, 2, 20, 0xF0, true, options)), ABSENT,
                            IsEmpty()),
                  FieldsAre(NPCF_BLOCK_CRAM, false, 0, false, false, IsEmpty(), IsEmpty(),
                            testing::Optional(FieldsAre(NPCF_FRAME_GR_CRAM, 1, 2, 3, 4, 5, 6, true, false)),
                            ElementsAre(FieldsAre(NPCF_INSTRUCTION_CLEAR_AR, 7, true, -1, false, 9, true))),
                  testing::Field(&NPCF_BLOCK_DESCRIPTOR::frame, testing::Not(ABSENT)),
                  FieldsAre(NPCF_BLOCK_SECTOR_ARRAY, false, 0, false, true, IsEmpty(), IsEmpty(), ABSENT, IsEmpty())));
}

// The list comes as a pointer because a device may have none, and the check stops there before the
// pointer is used.
void expect_the_s4_list(const S4_SII_LIST* list) {
  ASSERT_NE(list, nullptr);
  const auto bits = ElementsAre(FieldsAre(6, ElementsAre(FieldsAre(7, 8, 1, 2))), FieldsAre(9, IsEmpty()));
  // Three cases must stay apart: registers with bits, registers marked absent, and registers that
  // are present but empty. The last is an empty list and not a missing one.
  const auto registers = ElementsAre(testing::Optional(bits), ABSENT, testing::Optional(IsEmpty()));
  EXPECT_THAT(*list, ElementsAre(ABSENT, testing::Optional(FieldsAre(registers))));
}

void expect_the_device(const NPCF_INFO& info) {
  ASSERT_TRUE(info.device_info && !info.family_info);
  const NPCF_DEVICE_INFO& device = *info.device_info;
  EXPECT_EQ(device.family_type, NPCF_FAMILY_ORVIK);
  EXPECT_EQ(device.device_type, NPCF_DEVICE_OV7);
  EXPECT_THAT(
      device.parameters,
      ElementsAre(
          FieldsAre(NPCF_BLOCK_CRAM, NPCF_PARAMETER_DRAS, 2, ElementsAre(FieldsAre(64, 0, ""), FieldsAre(32, 1, ""))),
          FieldsAre(NPCF_BLOCK_ERAM, NPCF_PARAMETER_LSM_DELAY_WRITE, 9,
                    ElementsAre(FieldsAre(2, 1, "first"), FieldsAre(3, 1, "second"), FieldsAre(1, 5, "late")))));
  // Rows are stored one after another, with their width beside them: [0, 3] and [20, 23] become 0,
  // 3, 20, 23 with width 2. Words and bytes have separate pointers, and the one not in use is
  // null. The third argument has a width but no rows, so both are null.
  EXPECT_THAT(device.arguments,
              ElementsAre(FieldsAre(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_CRAM_SPARE_ROWS, 2,
                                    testing::Pointee(ElementsAre(0, 3, 20, 23)), nullptr),
                          FieldsAre(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_DRA_S4_INFO, 3, nullptr,
                                    testing::Pointee(ElementsAre(1, 0, 255))),
                          FieldsAre(NPCF_BLOCK_ERAM, NPCF_ARGUMENT_ERAM_SPARE_ROWS, 2, nullptr, nullptr)));
  EXPECT_THAT(device.option_overrides, ElementsAre(FieldsAre(NPCF_OB_DATA_NCEO, 0, 0, 1, 0, ElementsAre(1), 1)));
  EXPECT_THAT(device.lutram_simplified_col, ElementsAre(1, 2));
  EXPECT_THAT(device.lutram_simplified_row, ElementsAre(3));
  expect_the_s4_list(device.get_s4_list());
}

class ParameterFile : public testing::Test {
 protected:
  std::unique_ptr<NPCF_INFO> load(std::string_view text, bool without_s4_list = false) {
    // Each call overwrites the same file, so it needs a new server: one that had seen the path
    // before would answer with the earlier text.
    return NPCF_DATA_SERVER().get_npcf_info(m_folder.write("file", text), without_s4_list);
  }

  TEMP_FOLDER m_folder;
};

TEST_F(ParameterFile, GivesEveryFieldOfHandWrittenTextAndOfBothWrittenForms) {
  // Each text is paired with the function that knows its records. The first pair fixes the type
  // that the braces of the second one take.
  for (const auto& [text, expect] : {std::pair(FAMILY_TEXT, &expect_the_family), {DEVICE_TEXT, &expect_the_device}}) {
    const std::unique_ptr<NPCF_INFO> info = load(text);
    expect(*info);
    for (const PB_FORM form : {PB_FORM::BINARY, PB_FORM::TEXT}) {
      // Both forms go to the same path, one after the other. The reader is not told which form it
      // gets and must find out from the file.
      sample_write_pcf(m_folder.path("copy"), *info, form);
      expect(*NPCF_DATA_SERVER().get_npcf_info(m_folder.path("copy"), false));
    }
  }
}

TEST_F(ParameterFile, LeavesUnstatedTypesUnknown) {
  // Both records may stand in one file, and an empty one still counts as present.
  const std::unique_ptr<NPCF_INFO> info = load("family_info {} device_info {}");
  EXPECT_EQ(info->family_info->family_type, NPCF_FAMILY_UNKNOWN);
  EXPECT_EQ(info->device_info->device_type, NPCF_DEVICE_UNKNOWN);
  EXPECT_EQ(info->device_info->get_s4_list(), nullptr);
}

TEST_F(ParameterFile, OfABrokenFormIsRefusedByName) {
  // The second string of a pair is what follows the path in the message. For the text that does
  // not parse it is empty, so just the path is required there.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"family_info {", ""},
      {R"(family_info { family: "NOWHERE" })", R"(: unknown family "NOWHERE")"},
      {R"(family_info { blocks { type: "cram" } })", R"(: unknown block type "cram")"},
      {"family_info { blocks { frame { variant: 0x80000000 } } }", ": the frame variant 2147483648"},
      {R"(device_info { option_overrides { type: "NCEO" bit_size: 9 data: "a" } })", ": the default of option NCEO"},
      {R"(device_info { arguments { type: "IP_INFO" rows { values: 1 } rows { values: [1, 2] } } })",
       ": argument IP_INFO has a row of 2 values, not 1"},
      {R"(device_info { arguments { type: "IP_INFO" width: 2 byte_rows: "a" } })", ": argument IP_INFO has a row of 1"},
      {R"(device_info { arguments { type: "IP_INFO" rows {} byte_rows: "" } })", ": argument IP_INFO has rows of both"},
      {"device_info { s4_list { frames { registers { bits { records { value: 4 } } } } } }", ": the S4 value 4"},
  };
  // The same file is rewritten for each case, which works because load() takes a new server.
  for (const auto& broken : cases) {
    EXPECT_INPUT_ERROR(load(broken.first), m_folder.path("file") + broken.second);
  }
}

TEST_F(ParameterFile, IsFoundByItsPathThenWithTheExtensionOrInTheDatabase) {
  // A file with the exact name must win over the one with the extension, so the two hold different
  // kinds of record.
  m_folder.write("both", FAMILY_TEXT);
  m_folder.write("both.ddb", DEVICE_TEXT);
  m_folder.write("one.ddb", DEVICE_TEXT);
  NPCF_DATA_SERVER server;
  EXPECT_TRUE(server.get_npcf_info(m_folder.path("both"), false)->family_info);
  EXPECT_TRUE(server.get_npcf_info(m_folder.path("one"), false)->device_info);
  // The message names the path as it was asked for, without the extension.
  EXPECT_INPUT_ERROR(server.get_npcf_info(m_folder.path("none"), false), m_folder.path("none"));

  // The folder of the database is a global setting. The path asked for next lies elsewhere, and
  // its last part, "one", is found in this folder with the extension added.
  gen_set_device_db_fullpath(m_folder.path());
  EXPECT_TRUE(server.corvane_get_npcf_info("/some/where/one", false, false, false)->device_info);
  // The setting would otherwise outlast the test and point later ones to a folder that is gone.
  gen_set_device_db_fullpath("");
}

TEST_F(ParameterFile, IsParsedOnceByAServerWhoseResultsAreIndependent) {
  const std::string path = m_folder.write("device", DEVICE_TEXT);
  NPCF_DATA_SERVER server;
  // The first request leaves the S4 list out. The server must still keep it from the parse,
  // because the second request asks for it when the file no longer exists.
  const std::unique_ptr<NPCF_INFO> first = server.get_npcf_info(path, true);
  // These changes must stay in the first result. If the results shared their records, the full
  // check below would find them.
  first->device_info->parameters[0].entries[0].value = 1;
  first->device_info->option_overrides[0].data[0] = 0;
  std::filesystem::remove(path);

  expect_the_device(*server.get_npcf_info(path, false));
  // A new server has nothing stored for the path, so this shows that the success above came from
  // memory and not from the disk.
  EXPECT_INPUT_ERROR(NPCF_DATA_SERVER().get_npcf_info(path, false), path);
}

TEST_F(ParameterFile, LoadedWithoutItsS4ListCanBorrowOneOfTheSameSize) {
  // The record is copied, because the loaded result is a temporary that ends with this statement.
  NPCF_DEVICE_INFO owner = *load(DEVICE_TEXT)->device_info;
  NPCF_DEVICE_INFO borrower = *load(DEVICE_TEXT, true)->device_info;
  EXPECT_EQ(borrower.get_s4_list(), nullptr);
  // A device loaded without its list still knows how long the list was, and it refuses one of
  // another length.
  EXPECT_INTERNAL_ERROR(borrower.borrow_s4_list(NPCF_DEVICE_INFO()), "m_s4_s2_list_size == s4_size");
  // The sizes agree here, but there is no list to lend.
  EXPECT_INTERNAL_ERROR(borrower.borrow_s4_list(borrower), "s4 != NULL && s4_size != 0");
  // A device that has its own list may not borrow another.
  EXPECT_INTERNAL_ERROR(owner.borrow_s4_list(owner), "m_s4_s2_list == NULL");

  borrower.borrow_s4_list(owner);
  // The pointers are equal, so the list is shared and not copied.
  EXPECT_EQ(borrower.get_s4_list(), owner.get_s4_list());
  // Borrowing works once, even from the same owner.
  EXPECT_INTERNAL_ERROR(borrower.borrow_s4_list(owner), "m_fake_s4_s2_list == NULL");
}

TEST_F(ParameterFile, GivesTheFirstEntryOfAnOffsetOrName) {
  const NPCF_PARAMETER delays = load(DEVICE_TEXT)->device_info->parameters[1];
  // The offsets are 1, 1 and 5 after loading, and the search gives the first entry of equal ones.
  EXPECT_EQ(delays.find(1)->name, "first");
  EXPECT_EQ(delays.find(5)->name, "late");
  EXPECT_EQ(delays.find("second")->value, 3U);
  // Offsets below, between and above the entries give null, and so does a name in the wrong case.
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_THAT((std::vector{delays.find(0), delays.find(2), delays.find(6), delays.find("LATE")}),
              testing::Each(nullptr));
}

TEST_F(ParameterFile, GivesRowsOnlyOfAnArgumentsOwnKind) {
  const std::vector<NPCF_ARG> arguments = load(DEVICE_TEXT)->device_info->arguments;
  const NPCF_ROWS<std::uint32_t> spares = NPCF_MANAGER::get_uint_arg_list(&arguments[0]);
  ASSERT_EQ(spares.size(), 2U);
  // Row 1, column 0 is the word at 1 * 2 + 0 = 2, which is 20.
  EXPECT_EQ(spares[1][0], 20U);
  EXPECT_EQ(NPCF_MANAGER::get_byte_arg_list(&arguments[1])[0][2], 255);

  // Asking for the other kind gives an empty list and not an error, and a null argument does the
  // same.
  EXPECT_EQ(NPCF_MANAGER::get_byte_arg_list(&arguments[0]).size(), 0U);
  EXPECT_EQ(NPCF_MANAGER::get_uint_arg_list(&arguments[1]).size(), 0U);
  // An argument without rows still tells its width.
  EXPECT_EQ(NPCF_MANAGER::get_uint_arg_list(&arguments[2]).width(), 2U);
  EXPECT_EQ(NPCF_MANAGER::get_uint_arg_list(nullptr).size(), 0U);
}

TEST(SpareRows, AreInclusiveRangesOfFrames) {
  const auto argument = [](std::uint32_t width, std::vector<std::uint32_t> values) {
    // The words lie in one flat vector, and the width alone says where a row ends.
    return NPCF_ARG{.width = width, .words = std::make_shared<std::vector<std::uint32_t>>(std::move(values))};
  };
  const NPCF_ARG spares = argument(2, {0, 3, 20, 23});
  // Both ends count: 3 - 0 + 1 = 4 and 23 - 20 + 1 = 4, together 8.
  EXPECT_EQ(NPCF_MANAGER::get_total_spare_rows(&spares), 8U);
  EXPECT_EQ(NPCF_MANAGER::get_total_spare_rows(nullptr), 0U);
  EXPECT_EQ(NPCF_MANAGER::get_spare_row_location(&spares, 0), 0U);
  // The index picks a range and not a frame, so with two ranges 1 is the last valid index although
  // there are eight frames.
  EXPECT_EQ(NPCF_MANAGER::get_spare_row_location(&spares, 1), 5U);

  const NPCF_ARG backwards = argument(2, {4, 3});
  // Spare rows need a first and a last frame, so a width other than 2 is refused.
  const NPCF_ARG narrow = argument(1, {4, 5});
  EXPECT_INTERNAL_ERROR(NPCF_MANAGER::get_spare_row_location(&spares, 2), "index < spare_rows.size()");
  EXPECT_INTERNAL_ERROR(NPCF_MANAGER::get_spare_row_location(&backwards, 0), "first <= last");
  EXPECT_INTERNAL_ERROR(NPCF_MANAGER::get_total_spare_rows(&narrow), "width == 2");
}

}  // namespace
