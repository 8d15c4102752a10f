/*
 * Checks the assembler's messages, debug streams, version text and statistics table through what a
 * user would see of them: captured messages and lines, the error output of a child process and a
 * log file. Messages are posted through asm2_post and read back from a capture object that has to
 * be alive at that time. Several tests change state that outlives a single call, such as message
 * suppression, the patch list, the working directory and the profiling clock. They undo it, hold
 * it in a scoped object or, for the patch list, confine it to a child process.
 */
#include <filesystem>

#include "asm2_iversion.h"
#include "gen_profile.h"
#include "mem_sys.h"
#include "support/asm2_msgs.h"
#include "support/asm2_statistics.h"
#include "support/asm2_vdebug.h"
#include "test_support.h"
#include "ver_sys.h"

using testing::ElementsAre;

namespace {

TEST(Messages, AreRegisteredAtLoad) {
  EXPECT_TRUE(MEM_INITIALIZER::is_registered("ASM2"));
  EXPECT_EQ(MSG_INDEX::get_default_index()->get_type(20949), MSG_POST_WARNING);
  EXPECT_EQ(MSG_INDEX::get_default_index()->get_type(23734), MSG_POST_ERROR);
}

TEST(Messages, CarryTheirTextsAndIds) {
  const MESSAGE_CAPTURE capture;
  asm2_post(MSG_ASM2::E::ASM2_PR_MISSING_REFERENCE_SMSF_FILE("a/b.smsf", "left"));
  asm2_post(MSG_ASM2::I::ASM2_ASD_SENSITIVITY_PERCENT(12));
  asm2_post(MSG_ASM2::W::ASM2_PR_MISSING_NEW_REVISIONS("base.sof"));
  ASSERT_THAT(capture.ids(), ElementsAre(20367, 19767, 20949));
  // The second argument, the region, comes first in the text, so this also shows that arguments
  // are placed by number and not by order.
  EXPECT_EQ(capture.texts()[0],
            "Unable to perform region left security mask verification. Reference SMSF file \"a/b.smsf\" could not be "
            "located.");
  EXPECT_EQ(capture.texts()[1], "Device has 12% critical bits");
  EXPECT_EQ(capture.records()[2].option, 1);
}

TEST(Messages, OnlyErrorsCannotBeSuppressed) {
  const MESSAGE_CAPTURE capture;
  // The suppressed pass lets only the error 23279 through, and the second pass lets all three
  // through in posting order. Ending with false also leaves the three messages unsuppressed for
  // later tests.
  for (const bool suppressed : {true, false}) {
    for (const int id : {19766, 20949, 23279}) {
      MSG_INDEX::get_default_index()->suppress(id, suppressed);
    }
    asm2_post(MSG_ASM2::I::ASM2_ASD_DATA_SIZE(1));
    asm2_post(MSG_ASM2::W::ASM2_PR_MISSING_NEW_REVISIONS(""));
    asm2_post(MSG_ASM2::E::ASM2_HPR_NOT_SUPPORTED());
  }
  EXPECT_THAT(capture.ids(), ElementsAre(23279, 19766, 20949, 23279));
}

TEST(DebugStreams, SendWholeLinesAtTheirLevel) {
  const DEBUG_CAPTURE capture(MSG_D_MED);
  // A flush does not end a line: the text is held until a line end arrives. The %s must come out
  // as it is, so streamed text is not taken as a format.
  IASM2::s_vdebug_med << "100%s " << 7 << std::flush;
  EXPECT_TRUE(capture.lines().empty());
  // The first line end completes the held line, the second makes an empty one, and endl completes
  // b. The text for the deeper level is dropped.
  IASM2::s_vdebug_med << "\n\nb" << std::endl;
  IASM2::s_vdebug_max << "too deep\n";
  asm2_post(MSG_ASM2::DEBUG_MSG("message %1!d!", 2));
  asm2_post(MSG_ASM2::DEBUG_MSG(MSG_D_MAX, "too deep"));
  EXPECT_THAT(capture.lines(), ElementsAre("100%s 7", "", "b", "message 2"));
}

TEST(Version, ListsThePatches) {
  // The first call fixes the texts, so it is made in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in the child. The patches have to be set before the creator text is first asked for, and
  // _Exit leaves without running static destructors.
  const auto print_creator = [] {
    ver_set_hlx_patches_list({"0.01", "0.02"});
    std::cerr << vantor_get_iversion()->get_creator();
    std::_Exit(0);
  };
  const std::string creator = ver_get_morvik_product_name() + ' ' + ver_get_full_version(true);
  EXPECT_EXIT(print_creator(), testing::ExitedWithCode(0), testing::EndsWith(creator + " Patches 0.01,0.02"));
  // The parent has set no patches, so its own text has no patch part.
  EXPECT_EQ(vantor_get_iversion()->get_creator(), creator);
}

TEST(Statistics, WriteTheirTableWhenAsked) {
  const TEMP_FOLDER folder;
  // The log is written under a relative name, so the working directory decides where it lands.
  const SCOPED_WORKING_DIRECTORY directory(folder.path());
  // Static, so that the clock lambda can read it without a capture.
  static double s_now = 0;
  const auto clock_before = GEN_PROFILE_BINS::set_clock([] { return s_now; });
  ASM2_STATISTICS statistics;
  const auto run = [&] {
    const GEN_PROFILE_SCOPE step("ASM2", "run");
    statistics.begin("run");
    statistics.report({"BCM", 3, 0, 600});
    statistics.report({"CRF", 1, 0, 400});
    // 56 microseconds are 56000 ns. Over 4 blocks that is 14000 ns each, or 500 cycles of 28 ns;
    // over 1000 bits it is 56 ns, or 2 cycles.
    s_now += 0.000056;
    statistics.end();
  };
  run();
  EXPECT_TRUE(folder.list().empty());

  const SCOPED_SETTING setting("asm2_print_statistics", "on");
  // The table shows the counts and time of this run alone, although the same object was already
  // used for the run above.
  run();
  EXPECT_EQ(read_file("asm2_statistics.log"),
            "                NAME         BLOCKS     ATTRIBUTES           BITS\n"
            "                 BCM              3              0            600\n"
            "                 CRF              1              0            400\n"
            "               TOTAL              4              0           1000\n"
            "\n"
            "TIME (sec)     = 5.6e-05\n"
            "Assuming 28ns/cycle (3.47Ghz)\n"
            "        ns/BLOCK = 14000\n"
            "    cycles/BLOCK = 500\n"
            "          ns/BIT = 56\n"
            "      cycles/BIT = 2\n");

  std::filesystem::remove("asm2_statistics.log");
  // A directory of the log's name makes opening the file fail, which must be reported as an input
  // error with the system's reason.
  std::filesystem::create_directory("asm2_statistics.log");
  EXPECT_INPUT_ERROR(run(), "Unable to open statistics file: asm2_statistics.log: Is a directory");
  GEN_PROFILE_BINS::set_clock(clock_before);
}

}  // namespace
