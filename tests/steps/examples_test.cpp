// The examples, from the design file through the program to a SOF that is read again.

#include <algorithm>
#include <string>

#include "acr_configuration.pb.h"
#include "assembly_fixture.h"
#include "fio_sys.h"
#include "pb_sys.h"
#include "pof_sys.h"
#include "programming_sequence.pb.h"
#include "sample_writer.h"

namespace {

using ::testing::HasSubstr;

class Examples : public ::testing::Test {
 protected:
  Examples() { sample_use_devices(sample_devices_directory()); }

  PROGRAM_RESULT corvane_asm(const std::string& design_path) const {
    return run_host("corvane_asm", {design_path, "-o", m_sof});
  }

  // Replaces the image with the SOF that the program makes of the example.
  void read_example(const std::string& name, TEST_ASSEMBLY& assembly) const {
    const PROGRAM_RESULT result = corvane_asm(source_path("examples/" + name));
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(assembly.image().read_sof(FIO_PATH(m_sof))) << msg_last_error();
  }

  TEMP_FOLDER m_folder;
  std::string m_sof = m_folder.path("out.sof");
};

TEST_F(Examples, VelsharSofOpensWithTheSameBits) {
  TEST_ASSEMBLY read("part: 'VS4A1'");
  ASSERT_NO_FATAL_FAILURE(read_example("velshar.design", read));
  // A frame has 160 bits. The routing starts with frame 32, and the inverters lie in frame 8.
  EXPECT_EQ(read.bits(SAMPLE_KIND::CRAM, 32 * 160, 11), "01111011100");
  EXPECT_EQ(read.bits(SAMPLE_KIND::CRAM, 8 * 160 + 8, 6), "100010");

  TEST_ASSEMBLY assembled(read_file(source_path("examples/velshar.design")));
  assembled.assemble();
  const POF_ISECTIONS& expected = assembled.image().get_sectors()->get_sector(0);
  const POF_ISECTIONS& actual = read.image().get_sectors()->get_sector(0);
  using enum POF_SECTION_TYPE;
  for (const POF_SECTION_TYPE type : {OPTIONS, CRAM, CFF, ERAM}) {
    EXPECT_TRUE(std::ranges::equal(actual.get_section(type)->bytes(), expected.get_section(type)->bytes()))
        << pof_section_type_name(type);
  }
}

TEST_F(Examples, AcrSofCarriesTheSequenceAndTheRegisters) {
  TEST_ASSEMBLY read("part: 'OV7A1'");
  ASSERT_NO_FATAL_FAILURE(read_example("acr.design", read));
  const POF_IVSECTIONS& vsections = read.image().get_sectors()->get_vsections();
  ASSERT_EQ(vsections.get_n_vsections(), 2);

  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  ASSERT_EQ(vsections.get_vsection(0).get_name(), "PROGRAMMING_SEQUENCE");
  ASSERT_TRUE(sequence.ParseFromString(vsections.get_vsection(0).get_data()));
  ASSERT_EQ(sequence.blocks_size(), 11);
  EXPECT_EQ(sequence.blocks(0).ShortDebugString(),
            R"(name: "nocssmpll" sections { type: "DVMM" base { first: 1 second: 1 } )"
            "offsets { first: 1 second: 1 } offsets { first: 0 second: 1 } }");

  PB::ACR_CONFIGURATION expected;
  pb_parse(R"(
    sections { seq_num: 1 action: 1
               blocks { address: 0x1000 data: "\0\0\0\0\0\0\0\0" "\x2d\0\0\0" "\x45\x23\x01\0" length: 16 } }
    sections { seq_num: 2 action: 3
               blocks { address: 0x2000 data: "\0\0\0\0" length: 4 }
               blocks { address: 0x2100 data: "\x0d\xf0\0\0\xfe\xca\0\0" length: 8 } })",
           "expected", expected);
  ASSERT_EQ(vsections.get_vsection(1).get_name(), "ACR_CONFIGURATION");
  EXPECT_EQ(vsections.get_vsection(1).get_data(), expected.SerializeAsString());
}

TEST_F(Examples, MalformedAcrFileFailsTheRunWithoutASof) {
  const std::string design = m_folder.write("acr.design", read_file(source_path("examples/acr.design")));
  const std::string xml = m_folder.write("acr.xml", read_file(source_path("examples/acr.xml")).substr(0, 300));
  const PROGRAM_RESULT result = corvane_asm(design);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("File format error: " + xml + " -- Error Count: 1"));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(m_sof));
}

}  // namespace
