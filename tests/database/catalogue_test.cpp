/*
 * Writes a small catalogue into a temporary folder, makes that folder the devices directory and
 * asks about parts, devices, families, firmware and paths. The directory and the loaded catalogue
 * are global state behind free functions and DEV_PART_MANAGER alike, so the fixture sets them up
 * for each test and clears them afterwards. Further tests cover names and numbers that are not in
 * the catalogue, a change of directory, and catalogues that contradict themselves.
 */
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_paths.h"
#include "test_support.h"

namespace {

// Names refer to each other in differing letter case on purpose. The single quotes around one
// 'MAUDRIC' let a test replace the family of the second device alone.
constexpr std::string_view GOOD = R"(
  families { number: 44 name: "Maudric" cnoc_buses: 4 }
  devices { number: 1344 name: "LITE" family: "MAUDRIC" base_device: "die" }
  devices { number: 7 name: "DIE" family: 'MAUDRIC' directory: "node/die"
            firmware { block: "CNT_FW" file: "cnt.khex" size: 5000 } firmware { block: "CNT_FW" file: "b.rom" } }
  parts { user_string: "Part-1" debug_string: "PART1" device: "LITE" traits: 4
          fenra_types { location: "HSSI_0_1" name: "fast" } }
  parts { user_string: "Part2" device: "DIE" })";

class Catalogue : public testing::Test {
 protected:
  // The members exist before this body runs, so the folder is there when its path is set.
  Catalogue() {
    gen_set_device_db_fullpath(m_folder.path());
    use(GOOD);
  }

  // The folder is removed only after this body, so the global path is cleared while it still
  // exists, and no later test finds a catalogue from this one.
  ~Catalogue() override {
    gen_set_device_db_fullpath("");
    dev_forget_catalogue();
  }

  // Without forgetting the loaded catalogue, a text written to the same path could go unnoticed.
  void use(std::string_view text) const {
    m_folder.write(DEV_CATALOGUE_FILE_NAME, text);
    dev_forget_catalogue();
  }

  const TEMP_FOLDER m_folder;
  const DEV_PART_MANAGER m_parts{};
};

TEST_F(Catalogue, LeadsFromAPartToItsDeviceAndFamily) {
  // A part is found by its user string or its debug string, in either letter case. Part2 has no
  // debug string, so its user string stands in further down.
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string("part-1");
  EXPECT_EQ(dstr_get_dev_part_enum_by_string("part1"), part);
  EXPECT_THAT(m_parts.get_part_list(), testing::ElementsAre(part, dstr_get_dev_part_enum_by_string("PART2")));
  EXPECT_STREQ(dstr_get_user_string(part), "Part-1");
  EXPECT_STREQ(dstr_get_debug_string(m_parts.get_part_list()[1]), "Part2");

  const DEV_DEVICE_ENUM lite = m_parts.get_device_of(part);
  const DEV_DEVICE_ENUM die = dstr_get_dev_device_enum_by_string("die");
  EXPECT_EQ(lite, 1344);
  // LITE rests on DIE, whereas DIE has no base device, which is answered with 0, and is its own
  // die.
  EXPECT_EQ(m_parts.get_base_device_of(lite), die);
  EXPECT_EQ(m_parts.get_base_device_of(die), 0);
  EXPECT_EQ(m_parts.get_die_of(die), 7);
  EXPECT_EQ(m_parts.get_family_of(lite), 44);
  EXPECT_STREQ(dstr_get_debug_string(m_parts.get_family_of(lite)), "MAUDRIC");
  EXPECT_EQ(m_parts.get_cnoc_bus_count(m_parts.get_family_of(lite)), 4);

  EXPECT_TRUE(m_parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_SUPPORTED));
  EXPECT_FALSE(m_parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_PRELIMINARY));
  EXPECT_EQ(m_parts.get_fenra_type(part, "HSSI_0_1"), "fast");
  EXPECT_EQ(m_parts.get_fenra_type(part, "HSSI_0_0"), "");
  // LITE names no directory, so the path goes through its base device to "node/die".
  EXPECT_EQ(DEV_PATH::get_part_file_path("part1", "a.pb.enc"), m_folder.path("node/die/a.pb.enc"));

  // A derived device downloads the firmware of its die, in the catalogue's order.
  for (const DEV_DEVICE_ENUM device : {lite, die}) {
    const std::vector<DEV_FIRMWARE_FILE> firmware = m_parts.get_firmware_files(device);
    ASSERT_EQ(firmware.size(), 2U);
    EXPECT_EQ(firmware[0].m_block, "CNT_FW");
    EXPECT_EQ(firmware[0].m_path, m_folder.path("node/die/cnt.khex"));
    EXPECT_EQ(firmware[0].m_size, 5000U);
    EXPECT_EQ(firmware[1].m_path, m_folder.path("node/die/b.rom"));
    // A file without a size in the catalogue reports 0.
    EXPECT_EQ(firmware[1].m_size, 0U);
  }
}

TEST_F(Catalogue, AnswersForWhatItLacks) {
  // Parts and devices are looked up separately: "die" is no part and "part1" is no device.
  EXPECT_EQ(dstr_get_dev_part_enum_by_string("die"), DEV_PART_GENERIC);
  EXPECT_FALSE(dstr_exists_dev_device_enum_by_string("part1"));
  EXPECT_EQ(m_parts.get_family_of(DEV_DEVICE_GENERIC), DEV_FAMILY_GENERIC);
  EXPECT_EQ(m_parts.get_cnoc_bus_count(DEV_FAMILY_GENERIC), 0);
  EXPECT_EQ(m_parts.get_fenra_type(DEV_PART_GENERIC, "HSSI_0_1"), "");
  EXPECT_STREQ(dstr_get_user_string(DEV_PART_ENUM{3}), "");
  EXPECT_EQ(DEV_PATH::get_part_file_path("part3", "a"), "");

  // A failed call must also empty the path it was given, so that a caller who ignores the result
  // does not go on with the old one.
  FIO_PATH path("left over");
  EXPECT_FALSE(DEV_PATH::build_device_level_file_path(DEV_FAMILY_ENUM{52}, DEV_DEVICE_ENUM{7}, "a", &path));
  EXPECT_EQ(path.fullpath(), "");
}

TEST_F(Catalogue, CurrentDeviceIsGenericUntilSet) {
  EXPECT_EQ(DMGR_UTILITY::get_current_device()->get_basic_info().get_part_enum(), DEV_PART_GENERIC);
  DMGR_UTILITY::set_current_device(dstr_get_dev_part_enum_by_string("part2"));
  EXPECT_EQ(DMGR_UTILITY::get_current_device()->get_basic_info().get_family_enum(), 44);
  // Parts are numbered from 1 in the order of the catalogue, so Part2 is 2.
  EXPECT_EQ(DMGR_UTILITY::get_current_device()->get_basic_info().get_part_enum(), 2);
}

TEST_F(Catalogue, FollowsTheDevicesDirectory) {
  // Fetched before the directory changes, to show at the end that the string outlives the
  // catalogue it came from.
  const char* name = dstr_get_user_string(DEV_PART_ENUM{1});
  gen_set_device_db_fullpath(m_folder.path("elsewhere"));
  EXPECT_INPUT_ERROR(m_parts.get_part_list(), "elsewhere/parts.catalogue");
  // The failed load above is not remembered: once the file exists, the next question reads it, and
  // an empty catalogue is a valid one without parts.
  m_folder.write("elsewhere/parts.catalogue", "");
  EXPECT_THAT(m_parts.get_part_list(), testing::IsEmpty());
  EXPECT_STREQ(name, "Part-1");
}

TEST_F(Catalogue, RefusesContradictions) {
  // Each row holds a text to find, its replacement and a part of the expected message. Repeats are
  // found regardless of case: "part1" clashes with the debug string "PART1" of the first part.
  const std::array<std::string, 3> faults[] = {
      {"number: 44", "number: 0", "cannot have the number 0"},
      {"number: 1344", "number: 1345", "cannot have the number 1345"},
      {"number: 1344", "number: 7", "cannot have the number 7"},
      {"'MAUDRIC'", "'ORVIK'", "unknown family"},
      {"base_device: \"die\"", "base_device: \"lite\"", "no base device"},
      {"device: \"DIE\"", "device: \"DIME\"", "unknown device"},
      {"\"Part2\"", "\"part1\"", "part part1 is repeated"},
      {"base_device: \"die\"", "base_device: \"die\" firmware { block: \"CNT_FW\" file: \"x.khex\" }",
       "a derived device has the firmware of its base device"},
      {"\"cnt.khex\"", "\"../cnt.khex\"", "not \"../cnt.khex\""},
      {"block: \"CNT_FW\" file: \"b.rom\"", "file: \"b.rom\"", "needs a block and a file name"},
  };
  for (const auto& [good, bad, error] : faults) {
    std::string text(GOOD);
    // Only the first occurrence is replaced, so each text to find must be in GOOD and must first
    // occur at the place meant. If it is absent, replace() throws std::out_of_range.
    use(text.replace(text.find(good), good.size(), bad));
    EXPECT_THAT(input_error_of([this] { m_parts.get_part_list(); }),
                testing::AllOf(testing::HasSubstr("parts.catalogue"), testing::HasSubstr(error)));
  }
}

}  // namespace
