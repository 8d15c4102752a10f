/*
 * Drives the whole assembly from a project to an image and checks what surrounds the bits: the
 * order of the profiled steps, the vsections handed over, and how failures come back.
 * assemble_to_bits answers false and leaves its text in msg_last_error instead of throwing. Tests
 * of a plain instance lend it the project and image of a TEST_ASSEMBLY, through which the bits are
 * then read.
 */
#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "pof_sys.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

class Flow : public ::testing::Test {
  SCOPED_DEVICES m_devices{{tiny_device()}};
};

std::vector<std::string> vsections_of(ASM2_IDEVICE& image) {
  const POF_IVSECTIONS& vsections = image.get_sectors()->get_vsections();
  std::vector<std::string> texts;
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    const POF_IVSECTION& section = vsections.get_vsection(index);
    // Puts name, type, subtype and data into one string, so a single comparison covers all four.
    texts.push_back(msg_text("%s %d %d %s", section.get_name(), static_cast<int>(section.get_type()),
                             static_cast<int>(section.get_subtype()), section.get_data()));
  }
  return texts;
}

TEST_F(Flow, RunsItsStepsInOrder) {
  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut")));
  const PROFILE_CAPTURE profile;
  const DEBUG_CAPTURE debug;
  assembly.assemble();
  EXPECT_THAT(profile.steps(),
              ElementsAre("assemble_to_bits", "pre_assemble", "assemble_sof_bits", "assemble_bcm_bits",
                          "attributes_to_bits", "add_bits_to_device", "post_assemble", "assemble_vsections_bits"));
  // These lines may come in any order and among others. The design has no pin, yet its missing
  // intent is reported, so that message does not depend on the instances.
  EXPECT_THAT(debug.lines(), IsSupersetOf({"NYI: dump_asmre", "NYI: dump_asm_netlist", "family name=orvik",
                                           "Suppressing blocks: {ENABLE_ALL}", "Missing DBCM INTENT for pin"}));
}

// private is left out by in_sof: false. A gives no type or subtype and gets 0 for both. The two
// sections named B stay separate and keep their places around A.
TEST_F(Flow, HandsTheMarkedVsectionsToTheImageInOrder) {
  TEST_ASSEMBLY assembly(design_text(R"(
      vsection { name: "B" type: 4 subtype: 40 data: "one" }  vsection { name: "private" in_sof: false }
      vsection { name: "A" data: "two" }  vsection { name: "B" type: 4 subtype: 40 data: "three" })"));
  assembly.assemble();
  EXPECT_THAT(vsections_of(assembly.image()), ElementsAre("B 4 40 one", "A 0 0 two", "B 4 40 three"));
}

// Comparing needs the external converter, which a plain instance lacks.
TEST_F(Flow, AnInputErrorIsAResultAndTheInstanceStaysUsable) {
  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut", {"mask=1001"})));
  const std::unique_ptr<ASM2_IINSTANCE> plain(vantor_create_iinstance(assembly.device().get_type().get_type_factory()));
  {
    // The setting ends with this block, so the same instance runs next without comparing.
    const SCOPED_SETTING setting("asm2_bcm_assemble_compare", "on");
    EXPECT_FALSE(plain->assemble_to_bits(assembly.project(), assembly.image()));
    EXPECT_EQ(msg_last_error(), "m_attributes_to_bits != NULL");
  }
  EXPECT_TRUE(plain->assemble_to_bits(assembly.project(), assembly.image()));
  // A successful run clears the text that the failed one left.
  EXPECT_EQ(msg_last_error(), "");
  EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 4), "1001");
}

TEST_F(Flow, AnInstanceWithoutAnExternalConverterRefusesOnlyWhatNeedsOne) {
  TEST_ASSEMBLY assembly(core_design_text(instance_text("lut0", "lut", {"mask=0110"})));
  const std::unique_ptr<ASM2_IINSTANCE> plain(vantor_create_iinstance(assembly.device().get_type().get_type_factory()));
  EXPECT_TRUE(plain->assemble_to_bits(assembly.project(), assembly.image()));
  EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 4), "0110");

  const SCOPED_SETTING compare("asm2_bcm_assemble_compare", "on");
  EXPECT_FALSE(plain->assemble_to_bits(assembly.project(), assembly.image()));
  EXPECT_EQ(msg_last_error(), "m_attributes_to_bits != NULL");
}

TEST(EmptyPartitions, AnswerOnlyTheirCount) {
  EXPECT_EQ(vantor_get_empty_partitions()->get_npartitions(), 0);
  EXPECT_INTERNAL_ERROR(vantor_get_empty_partitions()->get_name(0), "Should not reach here");
}

}  // namespace
