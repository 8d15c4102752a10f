/*
 * Checks where the regions assembler's debug output goes under different settings. Opening the
 * stream either creates a log named after the revision file or leaves output on the general debug
 * stream, and the getters tell which of the two happened. The stream is shared by the process and
 * a log stays open until it is closed explicitly, so the tests depend on the order of setting,
 * opening, writing and closing.
 */
#include "fio_sys.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_vdebug.h"
#include "test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The stream is the process's: each test starts and ends without a log.
class RegionsVdebug : public ::testing::Test {
 protected:
  RegionsVdebug() { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }
  ~RegionsVdebug() override { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }

  TEMP_FOLDER m_folder;
};

TEST_F(RegionsVdebug, IsOffWithoutSettings) {
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_folder.path("top.pmsf").c_str());
  // Addresses are compared, to prove that this is the general stream object itself.
  EXPECT_EQ(&ASM2_IREGIONS_VDEBUG::get_vdebug(), &IASM2::s_vdebug_min);
  EXPECT_THAT(ASM2_IREGIONS_VDEBUG::get_vdebug_msg(), IsEmpty());
  EXPECT_FALSE(ASM2_IREGIONS_VDEBUG::is_vdebug());
}

// Debugging counts as on, but with both settings active no log file is created.
TEST_F(RegionsVdebug, AGeneralDebugSwitchWinsOverTheLog) {
  const SCOPED_SETTING general("asm2_debug_msg", "on");
  const SCOPED_SETTING regions("asm_debug_regions", "on");
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_folder.path("top.pmsf").c_str());
  EXPECT_TRUE(ASM2_IREGIONS_VDEBUG::is_vdebug());
  EXPECT_EQ(&ASM2_IREGIONS_VDEBUG::get_vdebug(), &IASM2::s_vdebug_min);
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(m_folder.path("top.asm_debug_regions.log")));
}

TEST_F(RegionsVdebug, WritesALogBesideTheRevisionAndKeepsIt) {
  const SCOPED_SETTING regions("asm_debug_regions", "on");
  // Has to exist before the stream is opened, since opening is what sends the message checked
  // below.
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  {
    // Opens the log on entry; leaving the block does not close it, as the checks after it show.
    const ASM2_REGIONS_VDEBUG_SCOPE scope(m_folder.path("top.pmsf"));
    ASM2_IREGIONS_VDEBUG::get_vdebug() << "first\n";
  }
  EXPECT_TRUE(ASM2_IREGIONS_VDEBUG::is_vdebug());
  EXPECT_EQ(ASM2_IREGIONS_VDEBUG::get_vdebug_msg(),
            "Refer to \"top.asm_debug_regions.log\" file for more detailed information.");
  EXPECT_THAT(debug.lines(), ElementsAre(HasSubstr("Dumping regions assembler debug information to " +
                                                   m_folder.path("top.asm_debug_regions.log"))));

  // A later step keeps writing to the first log, which lands whole when it is closed.
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_folder.path("other.smh").c_str());
  ASM2_IREGIONS_VDEBUG::get_vdebug() << "second\n";
  // The file is read only after this close, when both lines are sure to have been written out.
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(m_folder.path("other.asm_debug_regions.log")));
  EXPECT_EQ(read_file(m_folder.path("top.asm_debug_regions.log")), "first\nsecond\n");
}

TEST_F(RegionsVdebug, FallsBackToTheDebugChannelWhenTheLogCannotBeOpened) {
  const SCOPED_SETTING regions("asm_debug_regions", "on");
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  // The folder "missing" does not exist, so the file cannot be created. Debugging stays on, but
  // there is no log for the message to refer to, so that text is empty.
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(m_folder.path("missing/top.pmsf").c_str());
  EXPECT_TRUE(ASM2_IREGIONS_VDEBUG::is_vdebug());
  EXPECT_THAT(ASM2_IREGIONS_VDEBUG::get_vdebug_msg(), IsEmpty());
  EXPECT_EQ(&ASM2_IREGIONS_VDEBUG::get_vdebug(), &IASM2::s_vdebug_min);
  EXPECT_THAT(debug.text(), HasSubstr("Unable to redirect regions assembler debug information to " +
                                      m_folder.path("missing/top.asm_debug_regions.log") + ". Fail to open the file."));
}

}  // namespace
