// The flow that users of partial reconfiguration and ASD live by, through the program.

#include "fio_sys.h"
#include "test_support.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class RegionsFlow : public ::testing::Test {
 protected:
  // Assembles an example of examples/pr, copied beside the others, into NAME/top.sof.
  PROGRAM_RESULT assemble(const std::string& name) {
    const std::string design =
        m_folder.write(name + ".design", read_file(source_path("examples/pr/" + name + ".design")));
    FIO_FILE_SYSTEM::mkdir(m_folder.path(name));
    return run_host("corvane_asm", {design, "-o", m_folder.path(name + "/top.sof")});
  }

  bool exists(const std::string& name) const { return FIO_FILE_SYSTEM::exists(m_folder.path(name)); }

  TEMP_FOLDER m_folder;
};

TEST_F(RegionsFlow, ANewPersonaPassesAndAChangedStaticBitFails) {
  const PROGRAM_RESULT base = assemble("base");
  ASSERT_EQ(base.status, 0) << base.err;
  EXPECT_TRUE(exists("base/top.static.msf"));
  EXPECT_TRUE(exists("base/blinky.pmsf"));
  EXPECT_THAT(base.out, HasSubstr("PR bitstream ID = 0x1 ; " + m_folder.path("base/blinky.pmsf") + "\n"));
  EXPECT_THAT(base.out, HasSubstr("; " + m_folder.path("base/top.static.msf") + "\n"));

  const PROGRAM_RESULT blink = assemble("blink");
  ASSERT_EQ(blink.status, 0) << blink.err;
  EXPECT_TRUE(exists("blink/blinky.pmsf"));
  EXPECT_THAT(blink.err, Not(HasSubstr("Error")));

  // The changed bit lies in the static region and outside the new persona's: it fails two checks, and is named once,
  // in whole sentences.
  const PROGRAM_RESULT broken = assemble("broken");
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(lines_of(broken.err),
              ElementsAre("Error (16026): Preserved logic verification failed for preserved CRAM bits.",
                          "    Error (18935): The bit at block UID x0y0_lab0 - logic, bit lut_mask_15 of lut_mask, "
                          "address: CORE(0,0) CRAM <data=9 add=7>, original value: 0, current value: 1"));
  EXPECT_FALSE(exists("broken/top.static.msf"));
  EXPECT_FALSE(exists("broken/blinky.pmsf"));
}

TEST_F(RegionsFlow, APersonaBeforeItsBaseSaysToAssembleTheBaseFirst) {
  const PROGRAM_RESULT blink = assemble("blink");
  EXPECT_EQ(blink.status, 1);
  EXPECT_THAT(
      lines_of(blink.err),
      ElementsAre("Error (16020): The static MSF file \"" + m_folder.path("base/top.static.msf") +
                      "\" from the base revision cannot be located. Static region verification will be skipped.",
                  "    Assemble the base revision first: a new persona is verified against the files that it "
                  "writes"));
  EXPECT_FALSE(exists("blink/top.static.msf"));
  EXPECT_FALSE(exists("blink/blinky.pmsf"));
  EXPECT_FALSE(exists("base"));
}

TEST_F(RegionsFlow, AnAsdDesignWritesItsSensitivityMap) {
  const std::string design = read_file(source_path("examples/asd.design"));
  const PROGRAM_RESULT result =
      run_host("corvane_asm", {m_folder.write("asd.design", design), "-o", m_folder.path("top.sof")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(exists("top.smh"));
  EXPECT_THAT(result.out, HasSubstr("SEU sensitivity ID = 0x"));
  EXPECT_THAT(result.out, AllOf(HasSubstr("shared across the 2 ASD regions"), HasSubstr("critical for ASD region 3"),
                                HasSubstr("critical for ASD region 5")));
}

}  // namespace
