/*
 * Checks how settings are declared, documented, set and read, and how assignments fall back to a
 * default. Declarations register a setting for as long as they live, while its value sits in a
 * store by name, so a value can be there before its declaration. Values arrive through scoped
 * helpers, direct calls or an ini file, and a refused one must leave the store as it was. Because
 * the store is shared by the tests, those that fill it from a file empty it again, by hand or by a
 * scoped setting.
 */
#include <dlfcn.h>

#include "acf_sys.h"
#include "cfg_sys.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A row of the tables of docs/settings.md: the settings that it names, between backquotes, the values that they take,
// their default and their meaning.
struct DOCUMENTED_ROW {
  // Holds more than one name where the first cell lists several settings; the other cells then
  // apply to each of them.
  std::vector<std::string> names;
  std::string values;
  std::string default_text;
  std::string meaning;
};

// The cells of a row "| a | b |", which no cell's text splits.
std::vector<std::string> cells_of(std::string_view line) {
  constexpr std::string_view BAR = " | ";
  // The line has to begin with "| " and end with " |", since both ends are cut off
  // unconditionally. "| `a` | on/off | off | x |" becomes "`a` | on/off | off | x", which gives
  // four cells.
  line.remove_prefix(std::string_view("| ").size());
  line.remove_suffix(std::string_view(" |").size());
  std::vector<std::string> cells;
  for (std::size_t bar = line.find(BAR); bar != std::string_view::npos; bar = line.find(BAR)) {
    cells.emplace_back(line.substr(0, bar));
    line.remove_prefix(bar + BAR.size());
  }
  // The last cell has no bar after it, so the loop leaves it over; a line without inner bars gives
  // just this one.
  cells.emplace_back(line);
  return cells;
}

std::vector<DOCUMENTED_ROW> documented_rows() {
  std::vector<DOCUMENTED_ROW> rows;
  for (const std::string& line : lines_of(read_file(source_path("docs/settings.md")))) {
    // Heading and separator rows do not begin with a backquote, so they are passed over here.
    if (!line.starts_with("| `")) {
      continue;
    }
    const std::vector<std::string> cells = cells_of(line);
    EXPECT_EQ(cells.size(), 4U) << line;
    // EXPECT_EQ reports a wrong count but goes on, so this guards the indexing of cells 1 to 3
    // below.
    if (cells.size() != 4) {
      continue;
    }
    DOCUMENTED_ROW row{{}, cells[1], cells[2], cells[3]};
    const std::string& first_cell = cells[0];
    // For "`a`, `b`" the first round has open 0 and close 2, takes "a" and goes on from 3; the
    // next finds the backquote at 5 and takes "b". Going on past the closing quote keeps it from
    // being read as an opening one.
    for (std::size_t open = first_cell.find('`'); open != std::string::npos; open = first_cell.find('`', open)) {
      const std::size_t close = first_cell.find('`', open + 1);
      row.names.push_back(first_cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// The libraries as a host loads them, each with the settings that it declares.
class LOADED_LIBRARY : NOT_COPYABLE {
 public:
  // RTLD_NOW resolves the functions at loading, so a missing one fails here and not in the middle
  // of a test. A constructor cannot use ASSERT, which returns from its function, so the handle can
  // stay null and the destructor has to check for that.
  explicit LOADED_LIBRARY(const std::string& name)
      : m_handle(dlopen(build_path("lib/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(m_handle, nullptr) << dlerror();
  }
  ~LOADED_LIBRARY() {
    if (m_handle != nullptr) {
      dlclose(m_handle);
    }
  }

 private:
  void* m_handle;
};

TEST(Settings, AreDeclaredOnceAndDocumentedAsDeclared) {
  // Has to come before the libraries are loaded, as their settings join the same list.
  EXPECT_THAT(cfg_get_known_names(), ElementsAre()) << "this program links none of the libraries";
  // Both stay loaded to the end of the test, because the pointers from cfg_get_settings() refer to
  // settings that the libraries declare.
  const LOADED_LIBRARY vantor("libvantor.so");
  const LOADED_LIBRARY ostrel("libostrel.so");
  std::vector<std::string> documented;
  for (const DOCUMENTED_ROW& row : documented_rows()) {
    for (const std::string& name : row.names) {
      documented.push_back(name);
      const std::vector<const CFG_SETTING*> settings = cfg_get_settings();
      const auto found = std::ranges::find(settings, name, &CFG_SETTING::name);
      // A documented name that nobody declares is not reported here; it makes the comparison of
      // the whole lists fail below.
      if (found != settings.end()) {
        EXPECT_EQ((*found)->values_text(), row.values) << name;
        EXPECT_EQ((*found)->default_text(), row.default_text) << name;
        EXPECT_EQ((*found)->meaning(), row.meaning) << name;
      }
    }
  }
  // The lists are compared element by element, so the names are put in order first. Duplicates are
  // kept on purpose: a name documented twice makes the lists differ.
  std::ranges::sort(documented);
  // Each name once, in the declarations and in the docs.
  EXPECT_THAT(cfg_get_known_names(), ElementsAreArray(documented));
  EXPECT_TRUE(cfg_is_known("asm_max_threads"));
  EXPECT_TRUE(cfg_is_known("fbgen_usr_xcvr56_load_dly"));
  EXPECT_FALSE(cfg_is_known("fbgen_usr_xcvr56_chunk_dly"));
  // Names are matched with their case, unlike the values of a switch.
  EXPECT_FALSE(cfg_is_known("ASM_MAX_THREADS"));
}

// A setting joins the store's list with its declaration and leaves with it.
TEST(Settings, AreKnownWhileTheirDeclarationLives) {
  {
    const CFG_SWITCH declared{"test_switch", false, ""};
    EXPECT_TRUE(cfg_is_known("test_switch"));
  }
  EXPECT_FALSE(cfg_is_known("test_switch"));
}

TEST(Settings, ReadSwitches) {
  const CFG_SWITCH off{"test_off", false, ""};
  const CFG_SWITCH on{"test_on", true, ""};
  EXPECT_EQ(off.default_text(), "off");
  EXPECT_EQ(on.default_text(), "on");
  // Only the first element spells out its type; the braces after it are converted to the pair
  // deduced from it.
  for (const auto& [value, is_on] : {std::pair{"ON", true},
                                     {"True", true},
                                     {"yes", true},
                                     {"1", true},
                                     {"off", false},
                                     {"FALSE", false},
                                     {"No", false},
                                     {"0", false}}) {
    // Each value is given to a switch that is off by default and to one that is on, so a result
    // that merely repeated the default would show in one of them.
    const SCOPED_SETTING setting_off("test_off", value);
    const SCOPED_SETTING setting_on("test_on", value);
    EXPECT_EQ(off.is_on(), is_on) << value;
    EXPECT_EQ(on.is_on(), is_on) << value;
  }
  // The scoped settings ended with the loop, so both switches are back at their defaults.
  EXPECT_FALSE(off.is_on());
  EXPECT_TRUE(on.is_on());
}

// A value that was set before its setting was declared, as by a host before it loads a library, is checked when it is
// read.
TEST(Settings, ReadAValueSetBeforeTheDeclarationAsAnInputError) {
  // These have to stand before the declarations: once a setting is known, setting a value outside
  // its form or range is refused at once.
  const SCOPED_SETTING early_switch("test_late_switch", "2");
  const SCOPED_SETTING early_wait("test_late_wait", "-1");
  const CFG_SWITCH late_switch{"test_late_switch", false, ""};
  const CFG_WAIT late_wait{"test_late_wait", 5, ""};
  EXPECT_INPUT_ERROR(late_switch.is_on(), "The setting test_late_switch must be on or off, not \"2\"");
  EXPECT_INPUT_ERROR(late_wait.get(), "The setting test_late_wait must be a number from 0 to 4294967295, not \"-1\"");
}

TEST(Settings, ReadNumbers) {
  const CFG_COUNT count{"test_count", 5, ""};
  const CFG_WAIT wait{"test_wait", 7, "", {.zero_keeps_default = true}};
  // This default is a phrase and not a number, so the reader supplies one through get_or(), and
  // given() tells that nothing was set.
  const CFG_WAIT outside{"test_outside", CFG_DEFAULT_IN_WORDS{"the device's"}, ""};
  EXPECT_EQ(count.default_text(), "5");
  EXPECT_EQ(wait.default_text(), "7, *0 = default*");
  EXPECT_EQ(outside.default_text(), "the device's");
  EXPECT_EQ(count.get(), 5);
  EXPECT_EQ(outside.get_or(9), 9U);
  EXPECT_EQ(outside.given(), std::nullopt);
  // "010" is ten, as a leading zero does not mean octal, while 0x does mean hexadecimal. "0"
  // counts as 0 but makes the wait fall back to its default of 7.
  const std::tuple<const char*, int, std::uint32_t> cases[]{
      {"010", 10, 10}, {"0x1F", 31, 31}, {"0", 0, 7}, {"2147483647", 2147483647, 2147483647U}};
  for (const auto& [value, counted, waited] : cases) {
    const SCOPED_SETTING set_count("test_count", value);
    const SCOPED_SETTING set_wait("test_wait", value);
    EXPECT_EQ(count.get(), counted) << value;
    EXPECT_EQ(wait.get(), waited) << value;
  }
  // One value that only the wait can hold, as it is past the largest int.
  const SCOPED_SETTING largest("test_wait", "0xFFFFFFFF");
  EXPECT_EQ(wait.get(), 4294967295U);
}

// The range is the reader's: a count is read as an int, a wait into a 32-bit word, or less where the word holds more.
TEST(Settings, TakeOnlyAValueOfTheirFormAndRangeWhereverItIsSet) {
  const CFG_SWITCH a_switch{"test_switch", false, ""};
  const CFG_TEXT text{"test_text", ""};
  const CFG_COUNT count{"test_count", 0, ""};
  const CFG_WAIT wait{"test_wait", 0, ""};
  // The bound is 268435455, or 0x0FFFFFFF, so 0x10000000 is the first value refused.
  const CFG_WAIT narrow{"test_narrow", 0, "", {.most = (1U << 28) - 1}};
  // Includes the largest value of each number setting, an empty value, which a switch takes too,
  // and a name that no setting has, which is not checked.
  const std::pair<const char*, const char*> taken[]{
      {"test_switch", "Yes"},       {"test_switch", ""},           {"test_text", "any words -1"},
      {"test_count", "2147483647"}, {"test_count", "0"},           {"test_wait", "0xFFFFFFFF"},
      {"test_wait", "4294967295"},  {"test_narrow", "0x0FFFFFFF"}, {"no_setting_of_ours", "maybe"},
  };
  for (const auto& [name, value] : taken) {
    EXPECT_EQ(cfg_check_value(name, value), "") << name << '=' << value;
  }
  // Beside the first values past each range stand numbers with something left over, such as "12a"
  // and "0x50 00", and "0x", which has no digits.
  const std::pair<const char*, const char*> refused[]{
      {"test_switch", "maybe"},     {"test_switch", "2"},          {"test_count", "2147483648"},
      {"test_count", "-1"},         {"test_count", "ten"},         {"test_wait", "-1"},
      {"test_wait", "-2147483648"}, {"test_wait", "0x100000000"},  {"test_wait", "0x50 00"},
      {"test_wait", "12a"},         {"test_wait", "0x"},           {"test_wait", "--1"},
      {"test_wait", "on"},          {"test_narrow", "0x10000000"},
  };
  // Not a structured binding, which a lambda of clang 14 cannot take.
  for (const std::pair<const char*, const char*>& refusal : refused) {
    const char* const name = refusal.first;
    const char* const value = refusal.second;
    const std::string error = cfg_check_value(name, value);
    EXPECT_THAT(error, ::testing::StartsWith(std::string("The setting ") + name)) << value;
    // Set through the library, it is refused alike, and the earlier value stays.
    const SCOPED_SETTING earlier(name, "1");
    EXPECT_INPUT_ERROR(cfg_set_value(name, value), error) << value;
    EXPECT_EQ(cfg_get_value(name), "1") << value;
  }
  EXPECT_EQ(count.check("2147483648"),
            "The setting test_count must be a number from 0 to 2147483647, not \"2147483648\"");
  EXPECT_EQ(narrow.check("0x10000000"),
            "The setting test_narrow must be a number from 0 to 268435455, not \"0x10000000\"");
  // As the docs' table shows them.
  EXPECT_EQ(a_switch.values_text(), "on/off");
  EXPECT_EQ(text.values_text(), "text");
  EXPECT_EQ(count.values_text(), "0 to 2147483647");
  EXPECT_EQ(wait.values_text(), "0 to 4294967295");
  EXPECT_EQ(narrow.values_text(), "0 to 268435455");
}

TEST(Settings, ComeFromAnIniFile) {
  const CFG_SWITCH pof{"asm2_pof", false, ""};
  const CFG_TEXT block_types{"asm2_force_assemble_block_types", ""};
  const CFG_WAIT wait{"fbgen_uibmmr_dly", 0, ""};
  const TEMP_FOLDER folder;
  const std::string long_value(5000, 'v');
  // The section and the indentation do not become part of a name, and the value of 5000 letters
  // has to come back whole.
  const std::string good = "b = 1\n[section]\n  asm2_force_assemble_block_types = " + long_value +
                           "\n; comment\nb = 2\nasm2_pof = on\na = 3\n";
  // Other tools may share the file: a name that none of ours reads is no error, but it is not set, and told once.
  EXPECT_THAT(cfg_read_ini_file(folder.write("good.ini", good)), ElementsAre("b", "a"));
  EXPECT_EQ(cfg_get_value("b"), "");
  EXPECT_EQ(cfg_get_value("a"), "");
  EXPECT_EQ(block_types.get(), long_value);
  EXPECT_TRUE(pof.is_on());
  // The file's values stay in the store after the reading, so they are emptied by hand; the check
  // below that asm2_pof is still empty depends on it.
  cfg_set_value("asm2_pof", "");
  cfg_set_value("asm2_force_assemble_block_types", "");

  // Both files begin with a valid line that is not applied, as the check after them shows: a file
  // is taken as a whole or not at all.
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("bad.ini", "asm2_pof = 1\nnonsense\n")), "bad.ini:2");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("range.ini", "asm2_pof = 1\nfbgen_uibmmr_dly = -5\n")),
                     "range.ini: The setting fbgen_uibmmr_dly must be a number from 0 to 4294967295, not \"-5\"");
  EXPECT_EQ(cfg_get_value("asm2_pof"), "");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path("missing.ini")),
                     "missing.ini: cannot open the file: No such file or directory");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path()), folder.path() + " is a folder, not a settings file");
}

// inih would end the file at a NUL byte, and drop every line after it with its errors.
TEST(Settings, RefuseAnIniFileWithANulByteByItsLine) {
  const CFG_SWITCH pof{"asm2_pof", false, ""};
  const CFG_WAIT wait{"fbgen_uibmmr_dly", 0, ""};
  const TEMP_FOLDER folder;
  // The NUL is added as a character, because a string made from a plain literal would end at it.
  // It stands in the third line, which the error names.
  const std::string text =
      std::string("asm2_pof = on\n; note\nfbgen_uibmmr_dly = 1") + '\0' + "\nfbgen_uibmmr_dly = -1\n";
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("nul.ini", text)),
                     "nul.ini:3: a NUL byte; a settings file is text");
  EXPECT_FALSE(pof.is_on());
}

// Of a name given twice, in the file, or in a file and then through the library, the last value wins.
TEST(Settings, TakeTheLastValueOfANameGivenTwice) {
  const CFG_WAIT wait{"fbgen_uibmmr_dly", 0, ""};
  const TEMP_FOLDER folder;
  // Puts back the earlier value at the end, whatever the file and the library set in between.
  const SCOPED_SETTING restored("fbgen_uibmmr_dly", "");
  EXPECT_THAT(cfg_read_ini_file(folder.write("twice.ini", "fbgen_uibmmr_dly = 1\nfbgen_uibmmr_dly = 2\n")),
              ElementsAre());
  EXPECT_EQ(wait.get(), 2U);
  cfg_set_value("fbgen_uibmmr_dly", "3");
  EXPECT_EQ(wait.get(), 3U);
}

// A file that never ends is read no further than the bound.
TEST(Settings, RefuseAnIniFileLargerThanTheBound) {
  const CFG_SWITCH pof{"asm2_pof", false, ""};
  const TEMP_FOLDER folder;
  const std::string line = "asm2_pof = on\n";
  // The filler is one comment, so it sets nothing. The first line, the filler and the final
  // newline add up to exactly CFG_MAX_INI_FILE_BYTES, the largest size taken.
  std::string largest = line + std::string(CFG_MAX_INI_FILE_BYTES - line.size() - 1, ';') + '\n';
  EXPECT_THAT(cfg_read_ini_file(folder.write("largest.ini", largest)), ElementsAre());
  EXPECT_TRUE(pof.is_on());
  cfg_set_value("asm2_pof", "");

  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("larger.ini", largest + ';')),
                     msg_text("larger.ini is %d bytes long, more than the %d bytes that a settings file can be",
                              CFG_MAX_INI_FILE_BYTES + 1, CFG_MAX_INI_FILE_BYTES));
  // The device reports no size in advance, so the bound has to hold during the reading, and the
  // message cannot tell a length.
  EXPECT_INPUT_ERROR(
      cfg_read_ini_file("/dev/zero"),
      msg_text("/dev/zero gives more than the %d bytes that a settings file can be", CFG_MAX_INI_FILE_BYTES));
  EXPECT_EQ(cfg_get_value("asm2_pof"), "");
}

TEST(Assignments, FallBackToTheDefaultAndKeepTheCallersLock) {
  ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
  manager->set_value(ACF_ACR_CONFIGURATION_FILE, std::string("a.xml"));
  EXPECT_EQ(acf_get_value(ACF_ACR_CONFIGURATION_FILE, manager, "none"), "a.xml");
  EXPECT_TRUE(acf_get_value(ACF_ENABLE_CRAM_HASH, manager, true));
  // The manager is reached through a static getter and may be seen by others, so the value is
  // taken out again, which also shows the default returning.
  manager->clear_value(ACF_ACR_CONFIGURATION_FILE);
  EXPECT_EQ(acf_get_value(ACF_ACR_CONFIGURATION_FILE, manager, "none"), "none");
  {
    const ACF_SCOPED_READ_LOCK outer(manager);
    { const ACF_SCOPED_READ_LOCK inner(manager); }
    // The end of the inner lock must not release the outer one, which the caller still holds.
    EXPECT_TRUE(manager->is_read_locked());
  }
  EXPECT_FALSE(manager->is_read_locked());
}

}  // namespace
