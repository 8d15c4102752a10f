#include "acf_sys.h"
#include "cfg_sys.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The names in the first column of the tables of docs/settings.md, each between backquotes.
std::vector<std::string> documented_settings() {
  std::vector<std::string> names;
  for (const std::string& line : lines_of(read_file(source_path("docs/settings.md")))) {
    if (!line.starts_with("| `")) {
      continue;
    }
    const std::string first_cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = first_cell.find('`'); open != std::string::npos; open = first_cell.find('`', open)) {
      const std::size_t close = first_cell.find('`', open + 1);
      names.push_back(first_cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  std::ranges::sort(names);
  return names;
}

TEST(Settings, AreTheDocumentedOnes) {
  EXPECT_THAT(cfg_get_known_names(), ElementsAreArray(documented_settings()));
  EXPECT_TRUE(cfg_is_known("asm_max_threads"));
  EXPECT_TRUE(cfg_is_known("fbgen_usr_xcvr56_load_dly"));
  EXPECT_FALSE(cfg_is_known("fbgen_usr_xcvr56_chunk_dly"));
  EXPECT_FALSE(cfg_is_known("ASM_MAX_THREADS"));
}

TEST(Settings, ReadSwitches) {
  for (const auto& [value, is_on] : {std::pair{"ON", true},
                                     {"True", true},
                                     {"yes", true},
                                     {"1", true},
                                     {"off", false},
                                     {"FALSE", false},
                                     {"No", false},
                                     {"0", false}}) {
    const SCOPED_SETTING setting("key", value);
    EXPECT_EQ(cfg_is_on("key", !is_on), is_on) << value;
    EXPECT_FALSE(cfg_is_on("KEY"));
  }
  EXPECT_TRUE(cfg_is_on("key", true));
  const SCOPED_SETTING setting("key", "2");
  EXPECT_INPUT_ERROR(cfg_is_on("key"), "key");
}

TEST(Settings, ReadIntegers) {
  for (const auto& [value, number] : {std::pair{"010", 10},
                                      {"-0x1F", -31},
                                      {"0xFFFFFFFF", -1},
                                      {"", 5},
                                      {"-2147483648", std::numeric_limits<int>::min()}}) {
    const SCOPED_SETTING setting("key", value);
    EXPECT_EQ(cfg_get_int_value("key", 5), number) << value;
  }
  for (const char* value : {"12a", "0x", "--1", "on", "4294967296", "-2147483649"}) {
    const SCOPED_SETTING setting("key", value);
    EXPECT_INPUT_ERROR(cfg_get_int_value("key", 5), "key") << value;
  }
}

// The ranges are those of the readers: a count is read as an int, a wait into a 32-bit word, and the firmware's load
// wait below the count of buses, which begins at bit 28 of its word.
TEST(Settings, TakeOnlyAValueOfTheirFormAndRange) {
  const std::pair<const char*, const char*> taken[]{
      {"asm2_pof", "Yes"},
      {"asm2_pof", ""},
      {"asm2_force_assemble_block_types", "any words -1"},
      {"asm_max_threads", "2147483647"},
      {"asm_max_threads", "0"},
      {"fbgen_ov_bbus_iph_dly", "0xFFFFFFFF"},
      {"fbgen_ov_bbus_iph_dly", "4294967295"},
      {"fbgen_ov_fw_load_dly", "0x0FFFFFFF"},
      {"no_setting_of_ours", "maybe"},
  };
  for (const auto& [name, value] : taken) {
    EXPECT_EQ(cfg_check_value(name, value), "") << name << '=' << value;
  }
  const std::pair<const char*, const char*> refused[]{
      {"asm2_pof", "maybe"},
      {"asm_conflict_debug", "2"},
      {"asm_max_threads", "2147483648"},
      {"asm_max_threads", "-1"},
      {"asm2_asd_generate_test_data", "ten"},
      {"fbgen_ov_bbus_iph_dly", "-1"},
      {"fbgen_ov_bbus_iph_dly", "-2147483648"},
      {"fbgen_ov_bbus_iph_dly", "0x100000000"},
      {"fbgen_usr_cram_wr_dly", "0x50 00"},
      {"fbgen_ov_fw_load_dly", "0x10000000"},
  };
  for (const auto& [name, value] : refused) {
    EXPECT_THAT(cfg_check_value(name, value), ::testing::StartsWith(std::string("The setting ") + name)) << value;
  }
}

TEST(Settings, ComeFromAnIniFile) {
  const TEMP_FOLDER folder;
  const std::string long_value(5000, 'v');
  const std::string good = "b = 1\n[section]\n  asm2_force_assemble_block_types = " + long_value +
                           "\n; comment\nb = 2\nasm2_pof = on\na = 3\n";
  // Other tools may share the file: a name that none of ours reads is no error, but it is not set, and told once.
  EXPECT_THAT(cfg_read_ini_file(folder.write("good.ini", good)), ElementsAre("b", "a"));
  EXPECT_EQ(cfg_get_value("b"), "");
  EXPECT_EQ(cfg_get_value("a"), "");
  EXPECT_EQ(cfg_get_value("asm2_force_assemble_block_types"), long_value);
  EXPECT_TRUE(cfg_is_on("asm2_pof"));
  cfg_set_value("asm2_pof", "");
  cfg_set_value("asm2_force_assemble_block_types", "");

  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("bad.ini", "asm2_pof = 1\nnonsense\n")), "bad.ini:2");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("range.ini", "asm2_pof = 1\nfbgen_uibmmr_dly = -5\n")),
                     "range.ini: The setting fbgen_uibmmr_dly must be a number from 0 to 4294967295, not \"-5\"");
  EXPECT_EQ(cfg_get_value("asm2_pof"), "");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path("missing.ini")),
                     "missing.ini: cannot open the file: No such file or directory");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path()), folder.path() + " is a folder, not a settings file");
}

// A file that never ends is read no further than the bound.
TEST(Settings, RefuseAnIniFileLargerThanTheBound) {
  const TEMP_FOLDER folder;
  const std::string line = "asm2_pof = on\n";
  std::string largest = line + std::string(CFG_MAX_INI_FILE_BYTES - line.size() - 1, ';') + '\n';
  EXPECT_THAT(cfg_read_ini_file(folder.write("largest.ini", largest)), ElementsAre());
  EXPECT_TRUE(cfg_is_on("asm2_pof"));
  cfg_set_value("asm2_pof", "");

  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("larger.ini", largest + ';')),
                     msg_text("larger.ini is %d bytes long, more than the %d bytes that a settings file can be",
                              CFG_MAX_INI_FILE_BYTES + 1, CFG_MAX_INI_FILE_BYTES));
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
  manager->clear_value(ACF_ACR_CONFIGURATION_FILE);
  EXPECT_EQ(acf_get_value(ACF_ACR_CONFIGURATION_FILE, manager, "none"), "none");
  {
    const ACF_SCOPED_READ_LOCK outer(manager);
    { const ACF_SCOPED_READ_LOCK inner(manager); }
    EXPECT_TRUE(manager->is_read_locked());
  }
  EXPECT_FALSE(manager->is_read_locked());
}

}  // namespace
