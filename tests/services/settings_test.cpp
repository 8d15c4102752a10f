#include "acf_sys.h"
#include "cfg_sys.h"
#include "test_support.h"

namespace {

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

TEST(Settings, ComeFromAnIniFile) {
  const TEMP_FOLDER folder;
  const std::string long_value(5000, 'v');
  cfg_read_ini_file(folder.write("good.ini", "a = 1\n[section]\n  b = " + long_value + "\n; comment\na = 2\n"));
  EXPECT_EQ(cfg_get_value("a"), "2");
  EXPECT_EQ(cfg_get_value("b"), long_value);

  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.write("bad.ini", "c = 1\nnonsense\n")), "bad.ini:2");
  EXPECT_EQ(cfg_get_value("c"), "");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path("missing.ini")), "missing.ini");
  EXPECT_INPUT_ERROR(cfg_read_ini_file(folder.path()), folder.path());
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
