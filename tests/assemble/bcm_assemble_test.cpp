/*
 * Runs the step that turns a design's block instances into device bits, with three assembler
 * types, and checks the resulting CRAM text, statistics, debug lines and errors. A test sets up
 * its devices, builds a TEST_ASSEMBLY from design text, then calls run_step for the BCM step alone
 * or assembly.assemble for the whole flow, and reads the bits back through row. In that text an x
 * is a bit that nothing has set. Settings, threads and devices are changed through scoped objects,
 * which must stay alive while the assembly runs.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "asm2_ibit_listener.h"
#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_bcm_assemble.h"
#include "assembly_fixture.h"
#include "sample_files.h"
#include "support/asm2_statistics.h"
#include "tiny_device.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using TYPE = ASM2_IBCM_ASSEMBLE::TYPE;

// What a fitter's host could hand over: names that the device lacks, which the assembly skips.
constexpr DBCM_DESIGN::NAMES AS_GIVEN = DBCM_DESIGN::NAMES::AS_GIVEN;

// The blocks here are placed in rows of eight bits, so index 5 reads bits 40 to 47 of the sector.
std::string row(TEST_ASSEMBLY& assembly, std::uint32_t index, std::string_view sector = "CORE_0_0") {
  return assembly.bits(SAMPLE_KIND::CRAM, 8 * index, 8, sector);
}

// The BCM step alone. Gives its counts of blocks, attributes and bits.
std::vector<int> run_step(TEST_ASSEMBLY& assembly, TYPE type, ASM2_IBIT_LISTENER* listener = nullptr,
                          const std::vector<ASM2_ASSEMBLE_CONTROL::ENTRY>& table = {}) {
  ASMM_IINSTANCE& model = *assembly.instance().get_asmm_iinstance();
  HOST_PROJECT& project = assembly.project();
  ASM2_ASSEMBLE_CONTROL control(model, "tiny", table);

  // The cast is to a reference, so a different statistics class behind the interface would throw
  // std::bad_cast here.
  auto& statistics = dynamic_cast<ASM2_STATISTICS&>(*ASM2_ISTATISTICS::get_instance());
  statistics.begin("test");
  vantor_create_ibcm_assemble(model, *assembly.instance().get_iconvert_dbcm(), type)
      ->assemble(control, project.get_dbcm_chip(), project.get_dbcm_device(), assembly.device(),
                 project.get_pr_partitions(), listener);
  statistics.end();

  std::stringstream table_text;
  table_text << statistics;
  std::string word;
  // Skips the printed table up to the word bcm, which the three counts follow.
  while (table_text >> word && word != "bcm") {
  }
  // If that word is not found, the stream has already failed and the reads leave -1 in place, so a
  // lost statistics row cannot pass for counts of 0, 0, 0.
  std::vector<int> counts(3, -1);
  table_text >> counts[0] >> counts[1] >> counts[2];
  return counts;
}

// Runs its tests once per assembler type. The member is built before a test's body and outlives
// it, so each TEST_ASSEMBLY in a body finds the tiny device.
class EveryBcmAssembler : public ::testing::TestWithParam<TYPE> {
  SCOPED_DEVICES m_devices{{tiny_device()}};
};

// A2B_COMPARE has to meet the same expectations as A2B, which also shows that its comparison
// passes while the two tables agree.
INSTANTIATE_TEST_SUITE_P(, EveryBcmAssembler, ::testing::Values(TYPE::DEPRECATED, TYPE::A2B, TYPE::A2B_COMPARE));

// Row 0 reads 1101 for the mask, 01 for RIGHT, 0 for the bit that keep shares with pull, and 1 for
// A__B: the firm ZERO of pull beats the weak HIGH of keep. lut1 sets nothing and gets eight
// default zeros. twin has two places, so rows 2 and 3 both read 0010, 10 for LEFT, 1 for HIGH and
// a default 0. Row 4 has no instance.
TEST_P(EveryBcmAssembler, PlacesValuesAndDefaults) {
  // Each instance counts six attributes, set or defaulted, which makes 18. Three times eight bits
  // make 24, and counting the twin's eight twice makes 32.
  TEST_ASSEMBLY assembly(core_design_text(
      instance_text("lut0", "lut", {"mask=1101", "mux/select=RIGHT", "keep=HIGH", "pull=ZERO", "loan/mode=A__B"}) +
      instance_text("lut1", "lut") + instance_text("twin", "lut", {"mask=0010", "mux/select=LEFT", "keep=HIGH"})));
  // The deprecated assembler counts the twin's bits once for each of its places.
  EXPECT_THAT(run_step(assembly, GetParam()), ElementsAre(3, 18, GetParam() == TYPE::DEPRECATED ? 32 : 24));
  EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 40),
            "11010101"
            "00000000"
            "00101010"
            "00101010"
            "xxxxxxxx");
}

// lut0 and overlay occupy the same row, and keep sets bit 6 weakly, so HIGH against LOW is no
// conflict and the instance written first decides. Both orders are run, since one alone could also
// pass through a fixed preference for a value or a uid.
TEST_P(EveryBcmAssembler, TheEarlierInstanceOfTheFileKeepsAWeakBit) {
  for (const bool high_first : {true, false}) {
    const std::string high = instance_text("overlay", "lut", {"keep=HIGH"});
    const std::string low = instance_text("lut0", "lut", {"keep=LOW"});
    TEST_ASSEMBLY assembly(core_design_text(high_first ? high + low : low + high));
    run_step(assembly, GetParam());
    EXPECT_EQ(row(assembly, 0), high_first ? "00000010" : "00000000");
  }
}

TEST_P(EveryBcmAssembler, ABitConflictIsAnInputError) {
  // The two instances share a row and differ in the second mask bit, 1 against 0. The message
  // names the later instance, and bits count from 0, hence mask_1.
  TEST_ASSEMBLY overlap(
      core_design_text(instance_text("lut0", "lut", {"mask=0100"}) + instance_text("overlay", "lut", {"mask=0000"})));
  EXPECT_THAT(input_error_of([&] { run_step(overlap, GetParam()); }),
              AllOf(HasSubstr("Bit Conflict:"), HasSubstr("Block UID = overlay"), HasSubstr("mask_1")));

  // One instance can contradict itself: pull and force drive the same bit, named keep_0, to 0 and
  // to 1.
  TEST_ASSEMBLY contradiction(core_design_text(instance_text("lut0", "lut", {"pull=ZERO", "force=ONE"})));
  EXPECT_INPUT_ERROR(run_step(contradiction, GetParam()), "keep_0");
}

TEST_P(EveryBcmAssembler, LeavesOutWhatTheControlRefusesUnlessItIsForced) {
  const std::vector<ASM2_ASSEMBLE_CONTROL::ENTRY> table{{"tiny", {"lut"}, ASM2_ASSEMBLE_CONTROL::MODE::DISABLE_SOME}};
  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut") + instance_text("lut1", "lut")));
  // Refused blocks are missing from the statistics as well as from the image.
  EXPECT_THAT(run_step(assembly, GetParam(), nullptr, table), ElementsAre(0, 0, 0));
  EXPECT_EQ(row(assembly, 1), "xxxxxxxx");

  // The names are split at spaces and tabs, and those at the ends do no harm. Forcing lut takes it
  // out of the disabled set, which then prints as {}. pin was not in the set, so forcing it adds
  // nothing but its debug line.
  const SCOPED_SETTING force("asm2_force_assemble_block_types", " pin\tlut ");
  const DEBUG_CAPTURE debug;
  run_step(assembly, GetParam(), nullptr, table);
  EXPECT_EQ(row(assembly, 1), "00000000");
  EXPECT_THAT(debug.text(),
              HasSubstr("Forcing block: pin\nForcing block: lut\nSuppressing blocks: {DISABLE_SOME {}}\n"));
}

// The entries before the last are passed over for different reasons: CORE_9_9 and lut1 name no
// sector of the device, pin0 and the dsp twin cannot be assembled, mask is a known symbol without
// a place, and blank has no attributes. None of them stops the step, so the last instance still
// gets its bits.
TEST(BcmAssemble, SkipsWhatTheDatabaseLacks) {
  const SCOPED_DEVICES devices({tiny_device()});
  TEST_ASSEMBLY assembly(
      design_text(sector_text("CORE_9_9", instance_text("lut0", "lut")) +
                  sector_text("lut1", instance_text("lut1", "lut")) +
                  sector_text("CORE_0_0", instance_text("pin0", "pin") + instance_text("twin", "dsp") +
                                              instance_text("mask", "lut") + instance_text("blank0", "blank")) +
                  sector_text("CORE_0_1", instance_text("core_0_1_lut1", "lut", {"mask=1111"}))),
      AS_GIVEN);
  const DEBUG_CAPTURE debug;
  // The two blocks are mask and core_0_1_lut1, with six attributes each, but just the second has
  // eight bits to place.
  EXPECT_THAT(run_step(assembly, TYPE::A2B), ElementsAre(2, 12, 8));  // the unplaced uid is a block too
  EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 64), std::string(64, 'x'));
  EXPECT_EQ(row(assembly, 1, "CORE_0_1"), "11110000");
  EXPECT_THAT(debug.lines(), IsSupersetOf({"Unassemblable uid : pin0", "Unassemblable uid : twin",
                                           "Unknown UID  = mask", "Missing all attributes for block: blank"}));
}

// With the setting on, the values that lut0 lacks become defaults, giving 00001000, where 10 is
// LEFT. With it off, that 10 is written alone and the rest stays x. For css0 the setting makes no
// difference: its missing first attribute leaves xx in both runs.
TEST(BcmAssemble, LeavesUndefinedAttributesUnsetForCssOrWithoutDefaults) {
  const SCOPED_DEVICES devices({tiny_device()});
  const std::string design = core_design_text(instance_text("lut0", "lut", {"mux/select=LEFT"}) +
                                              instance_text("css0", "cs_css", {"second=10"}));
  for (const bool populate : {true, false}) {
    const SCOPED_SETTING setting("asm2_populate_missing_attributes", populate ? "on" : "off");
    TEST_ASSEMBLY assembly(design);
    run_step(assembly, TYPE::A2B);
    EXPECT_EQ(row(assembly, 0), populate ? "00001000" : "xxxx10xx");
    EXPECT_EQ(row(assembly, 5), "xx10xxxx");
  }
}

// The shared bit keeps the 0 of pull=ZERO, and the clash with force=ONE is printed instead of
// ending the step. lut1 follows the clash, so its 1 in bit 8 shows that assembly went on.
TEST(BcmAssemble, ConflictDebuggingPrintsAndGoesOn) {
  const SCOPED_DEVICES devices({tiny_device()});
  const SCOPED_SETTING setting("asm_conflict_debug", "on");
  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut", {"pull=ZERO", "force=ONE"}) +
                                          instance_text("lut1", "lut", {"mask=1000"})));
  ::testing::internal::CaptureStdout();
  run_step(assembly, TYPE::A2B);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(printed, ::testing::StartsWith("Bit Conflict:"));
  // The last occurrence is at position 0 as well, so the conflict was printed exactly once.
  EXPECT_EQ(printed.rfind("Bit Conflict:"), 0U);
  EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 16),
            "00000000"
            "10000000");
}

TEST(BcmAssemble, TransceiversOfOv5uAreAssembledOnlyOnRequest) {
  std::vector<SAMPLE_DEVICE> both{tiny_device("ov5u"), tiny_device("ov5v")};
  // Both devices get the same block in row 7, so the two differ just in the name they were made
  // with.
  for (SAMPLE_DEVICE& device : both) {
    device.add_block_type("t4402a").in_section(SAMPLE_KIND::CRAM, 8).add_vector("gain", 1);
    device.sector_type("default").place("xcvr", "t4402a", {{SAMPLE_KIND::CRAM, 7}});
  }
  const SCOPED_DEVICES devices(both);
  // Builds a new assembly per call, so a bit set for one expectation cannot show up in the next.
  const auto bit_on = [](const char* device) {
    TEST_ASSEMBLY assembly(design_text(sector_text("CORE_0_0", instance_text("xcvr", "t4402a", {"gain=1"})), device));
    assembly.assemble();
    return row(assembly, 7)[0];
  };
  EXPECT_EQ(bit_on("ov5u"), 'x');
  EXPECT_EQ(bit_on("ov5v"), '1');
  const SCOPED_SETTING setting("asm2_assemble_hssi", "on");
  EXPECT_EQ(bit_on("ov5u"), '1');
}

TEST(BcmAssemble, CompareModeStopsWhereTheTwoTablesDiffer) {
  const SCOPED_THREADS threads(1);  // a death test forks
  const SCOPED_DEVICES devices({tiny_device()});
  SAMPLE_DEVICE altered = tiny_device();
  altered.block_type("lut").attribute("keep").m_values[1].m_pattern = "1";
  // Written after the devices were set up, so the database keeps the old pattern for HIGH while
  // the external converter's table holds the new one.
  sample_write_bcm2bits(devices.folder().path(altered.get_directory()), altered);

  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut", {"keep=HIGH"})));
  // Without the compare setting the difference between the tables raises no error.
  assembly.assemble();
  const SCOPED_SETTING compare("asm2_bcm_assemble_compare", "on");
  // The comparison prints to std::cout, but a death test matches stderr, so the child process
  // first points cout at cerr's buffer. The outer parentheses keep the comma expression a single
  // macro argument.
  EXPECT_INTERNAL_ERROR((std::cout.rdbuf(std::cerr.rdbuf()), assembly.assemble()), "COMPARE ERROR");
  EXPECT_INTERNAL_ERROR((std::cout.rdbuf(std::cerr.rdbuf()), assembly.assemble()),
                        "lut0(lut):keep_0: bv = 2 bv_deprecated = 4\n");
}

// Sectors are listed from CORE_0_15 down to CORE_0_1. Up to number 12, the 1 in lut0's mask
// clashes with overlay's default 0, so 15, 14 and 13 pass and CORE_0_12 is the first failure in
// list order. That one must be reported, whichever thread fails first.
TEST(BcmAssemble, ReportsTheFirstFailingSectorOnAnyNumberOfThreads) {
  constexpr int SECTORS = 16;
  const SCOPED_DEVICES devices({tiny_device("tiny", "orvik", SECTORS)});
  std::string sectors;
  for (int x1 = SECTORS - 1; x1 > 0; --x1) {
    const std::string prefix = "core_0_" + std::to_string(x1) + '_';
    sectors += sector_text("CORE_0_" + std::to_string(x1),
                           instance_text(prefix + "lut0", "lut", {x1 <= 12 ? "mask=1000" : "mask=0000"}) +
                               instance_text(prefix + "overlay", "lut"));
  }
  TEST_ASSEMBLY assembly(design_text(sectors));
  // Eight threads are tried four times, because a dependence on timing may not show in a single
  // run.
  for (const int threads : {1, 8, 8, 8, 8}) {
    const SCOPED_THREADS scope(threads);
    // A failed run can leave bits behind, so the next one starts on a new image.
    assembly.start_new_image();
    EXPECT_INPUT_ERROR(assembly.assemble(), "Block UID = core_0_12_overlay");
  }
}

// Both CORE_0_0 entries write the same weak bit, so its value tells which was assembled first.
// HIGH from the earlier entry must win in each of the 20 runs, even with eight threads available.
TEST(BcmAssemble, ASectorThatIsListedAgainIsAssembledInListOrder) {
  const SCOPED_DEVICES devices({tiny_device()});
  const SCOPED_THREADS threads(8);
  TEST_ASSEMBLY assembly(design_text(sector_text("CORE_0_0", instance_text("lut0", "lut", {"keep=HIGH"})) +
                                     sector_text("CORE_0_1", "") +
                                     sector_text("CORE_0_0", instance_text("overlay", "lut", {"keep=LOW"}))));
  for (int run = 0; run < 20; ++run) {
    assembly.start_new_image();
    run_step(assembly, TYPE::A2B);
    EXPECT_EQ(row(assembly, 0), "00000010");
  }
}

// Writes down what it hears: "." for a used bit and "u" for an unused one.
class RECORDER final : public ASM2_IBIT_LISTENER {
 public:
  // Appends to one plain string without a lock, so the listener relies on being called by one
  // thread at a time.
  void bit_listen(ASMMDB_SYMBOL, ASMMDB_SYMBOL, IASMMDB::BIT_VALUE, ASMMDB_TYPE_DPOS, int, bool used) override {
    m_heard += used ? '.' : 'u';
  }
  void begin_block_listen(ASMMDB_SYMBOL, ASMMDB_SYMBOL uid, int, bool) override { m_heard += ' ' + uid.str() + ':'; }
  void end_block_listen(ASMMDB_SYMBOL) override {}
  void begin_sector_listen(ASMMDB_SYMBOL sector) override { m_heard += '[' + sector.str(); }
  void end_sector_listen(ASMMDB_SYMBOL) override { m_heard += ']'; }
  IMASKS* get_pr_masks() override { return nullptr; }
  IMASKS* get_asd_masks() override { return nullptr; }

  std::string m_heard;
};

// used_mask 1001 gives .uu. for the mask, used: false gives uu for the select bits, and the last
// two bits are defaults and heard as used, which makes .uu.uu.. in all. Each entry of the sector
// list opens and closes its own bracket, so CORE_0_0 is heard twice and the empty CORE_0_1 once.
TEST(BcmAssemble, AListenerHearsTheListInOrderAndIsRemovedAfterwards) {
  const SCOPED_DEVICES devices({tiny_device()});
  const SCOPED_THREADS threads(8);
  TEST_ASSEMBLY assembly(design_text(sector_text("CORE_0_0", R"(
      instance { uid: "lut0" type: "lut" attribute { name: "mask" bits: "1111" used_mask: "1001" }
                                         attribute { name: "mux/select" value: "LEFT" used: false } })") +
                                     sector_text("CORE_0_1", "") +
                                     sector_text("CORE_0_0", instance_text("lut1", "lut"))));
  ASMM_IASSEMBLER& assembler = assembly.instance().get_asmm_iinstance()->get_assembler();
  RECORDER recorder;
  run_step(assembly, TYPE::A2B, &recorder);
  EXPECT_EQ(recorder.m_heard, "[CORE_0_0 lut0:.uu.uu..][CORE_0_1][CORE_0_0 lut1:........]");
  EXPECT_EQ(assembler.get_listener(), nullptr);

  // After this call the same step ends in a bit conflict, so the second check for a null listener
  // covers leaving the step through an error.
  assembly.image().set_bit_routing(0, false);
  EXPECT_INPUT_ERROR(run_step(assembly, TYPE::A2B, &recorder), "Bit Conflict");
  EXPECT_EQ(assembler.get_listener(), nullptr);
}

// The design puts core_0_1_lut1 in CORE_0_1, yet its bits land in row 1 of the default sector
// CORE_0_0, and CORE_0_1 stays unset. The instances after it have a type or uid that cannot be
// placed, and none of them ends the run.
TEST(DeprecatedBcmAssemble, PlacesEverythingInTheFirstSector) {
  SAMPLE_DEVICE device = tiny_device();
  device.add_block_type("virtual").add_vector("level", 2);  // attributes, but no addressable bits
  const SCOPED_DEVICES devices({device});
  TEST_ASSEMBLY assembly(
      design_text(sector_text("CORE_0_1", instance_text("core_0_1_lut1", "lut", {"mask=1111"}) +
                                              instance_text("level", "virtual") + instance_text("lut0", "dsp") +
                                              instance_text("stranger", "lut") + instance_text("twin", "mask") +
                                              instance_text("blank0", "blank"))),
      AS_GIVEN);
  const SCOPED_SETTING deprecated("asm2_bcm_assemble_a2b", "off");
  // Read only for the A2B assembler: the rows below are those of the deprecated one.
  const SCOPED_SETTING not_read("asm2_bcm_assemble_compare", "on");
  const DEBUG_CAPTURE debug;
  ::testing::internal::CaptureStdout();
  assembly.assemble();
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("== WARNING: UNKNOWN UID = level (Skipping)\n"));
  EXPECT_EQ(row(assembly, 1), "11110000");
  EXPECT_EQ(row(assembly, 1, "CORE_0_1"), "xxxxxxxx");
  EXPECT_THAT(debug.lines(), IsSupersetOf({"<BLOCK Unknown>:<UID OK> dsp:lut0", "<BLOCK OK>:<UID Unknown> lut:stranger",
                                           "Missing block: mask"}));
}

// The allowance is per process, and the tests before this one may have used some of it, so the lines are counted in
// a fresh process, whose exit code is the count.
TEST(DeprecatedBcmAssemble, NamesTenUnknownUidsAtMost) {
  // The threadsafe style starts the test program anew for the child instead of just forking, so
  // nothing of the allowance is used up there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto exit_with_the_count = [] {
    // This lambda is called at once, so its devices, capture and assembly are destroyed before
    // _Exit, which runs no destructors.
    const auto count = [] {
      const SCOPED_DEVICES devices({tiny_device()});
      std::string strangers;
      for (int uid = 0; uid < 12; ++uid) {
        strangers += instance_text("stranger" + std::to_string(uid), "lut");
      }
      TEST_ASSEMBLY assembly(core_design_text(strangers), AS_GIVEN);
      const DEBUG_CAPTURE debug;
      // Two runs over twelve unknown uids give 24 chances to print. A limit renewed for each run
      // would let 20 lines through; 10 shows that one limit spans both.
      run_step(assembly, TYPE::DEPRECATED);
      run_step(assembly, TYPE::DEPRECATED);
      return std::ranges::count_if(
          debug.lines(), [](std::string_view line) { return line.starts_with("<BLOCK OK>:<UID Unknown> lut:"); });
    }();
    std::_Exit(static_cast<int>(count));
  };
  EXPECT_EXIT(exit_with_the_count(), ::testing::ExitedWithCode(10), "");
}

// The A2B assembler skips a pin and leaves unfilled attributes unset; the deprecated one turns
// both into input errors.
TEST(DeprecatedBcmAssemble, RefusesWhatItCannotConvertOrPlace) {
  const SCOPED_DEVICES devices({tiny_device()});
  TEST_ASSEMBLY no_intent(core_design_text(instance_text("pin0", "pin")));
  EXPECT_INPUT_ERROR(run_step(no_intent, TYPE::DEPRECATED), "m_intent_instance");

  const SCOPED_SETTING setting("asm2_populate_missing_attributes", "off");
  TEST_ASSEMBLY incomplete(core_design_text(instance_text("lut0", "lut")));
  EXPECT_INPUT_ERROR(run_step(incomplete, TYPE::DEPRECATED), "MISSING BCM Attributes for block type = lut\n");
  // The setting is still off, so both cs_css attributes are given to let the run get as far as the
  // uid.
  TEST_ASSEMBLY unplaced(core_design_text(instance_text("mask", "cs_css", {"first=00", "second=00"})), AS_GIVEN);
  EXPECT_INPUT_ERROR(run_step(unplaced, TYPE::DEPRECATED), "Bad UID = mask");
}

}  // namespace
