#include <filesystem>
#include <optional>
#include <string>

#include "acr_configuration.pb.h"
#include "assembly_fixture.h"
#include "gen_string.h"
#include "pb_sys.h"
#include "pof_sys.h"
#include "programming_sequence.pb.h"
#include "sample_devices.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char SEQUENCE_FILE[] = "programming_sequence.pb.enc";
constexpr char STEPS_FILE[] = "acr.progseq.csv.enc";
constexpr char ROWS_FILE[] = "acr.msar.csv.enc";

template <class MESSAGE>
std::string normalized(const std::string& content) {
  MESSAGE message;
  pb_parse(content, "message", message);
  return message.ShortDebugString();
}

std::string acr_register(const std::string& address, const std::string& value) {
  return "<register><absolute_address>" + address + "</absolute_address><size>32</size><value>" + value +
         "</value><tags><configurable/></tags></register>";
}

// A part of a derived device, which finds its files with its base device.
class Vsections : public ::testing::Test {
 protected:
  std::string device_file(const std::string& name) const { return m_devices.folder().path("14nm/ov7/" + name); }
  void replace(const std::string& name, std::string_view content) const {
    m_devices.folder().write("14nm/ov7/" + name, content);
  }

  // The first byte of the lane's equalizer is 0x03.
  void assemble(const std::optional<std::string>& xml = std::nullopt, bool names_xml = false) {
    const std::string project = xml || names_xml ? "project { acr_configuration_file: 'acr.xml' }" : "";
    m_assembly.emplace(project + R"(part: "OV7L1" sector { name: "HSSI_0_0_serdes_a" instance {
      uid: "hssi0a_lane" type: "serdes" attribute { name: "equalizer" bits: "11000000000000000000000000000001" }
      attribute { name: "rate" value: "HALF" } } })");
    if (xml) {
      m_assembly->folder().write("acr.xml", "<map>" + *xml + "</map>");
    }
    m_assembly->assemble();
  }

  std::optional<std::string> find(const std::string& name, int type, int subtype) {
    const POF_IVSECTIONS& vsections = m_assembly->image().get_sectors()->get_vsections();
    for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
      if (const POF_IVSECTION& vsection = vsections.get_vsection(index); vsection.get_name() == name) {
        EXPECT_EQ(static_cast<int>(vsection.get_type()), type);
        EXPECT_EQ(static_cast<int>(vsection.get_subtype()), subtype);
        return vsection.get_data();
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> sequence() { return find("PROGRAMMING_SEQUENCE", 7, 63); }
  std::optional<std::string> acr() { return find("ACR_CONFIGURATION", 8, 80); }

  void expect_acr(const std::string& text) {
    EXPECT_EQ(normalized<PB::ACR_CONFIGURATION>(acr().value()), normalized<PB::ACR_CONFIGURATION>(text));
  }

  SCOPED_DEVICES m_devices{{sample_orvik()}};
  MESSAGE_CAPTURE m_messages;
  std::optional<TEST_ASSEMBLY> m_assembly;
};

TEST_F(Vsections, SequenceIsSortedByNameAndKnowsWhereNocBlocksLie) {
  replace(SEQUENCE_FILE, R"(
    blocks { name: "serdes" sections { type: "AXI4LITE" } }
    blocks { name: "noctw8_sdm_pln" sections { type: "DVMM" } sections { type: "NO_KIND" } }
    blocks { name: "noctw8_uib0_fn" sections { type: "DVMM" } sections { type: "AXI4LITE" } }
    blocks { name: "noctw8_hps_fn" sections { type: "DVMM" offsets { first: 0 second: 2 } } }
    blocks { name: "nocssmpll" sections { type: "AXI4LITE" } }
    blocks { name: "serdes" sections { type: "DVMM" offsets { first: 4294967295 second: 4294967295 marker: -50 } } })");
  assemble();
  // From word 1 on, each block of an edge takes two DVMM2 words and, but for the PLL, one AXI4LITE word.
  EXPECT_EQ(normalized<PB::BLOCKS_PROGRAMMING_SEQUENCE>(sequence().value()),
            normalized<PB::BLOCKS_PROGRAMMING_SEQUENCE>(R"(
    blocks { name: "nocssmpll" sections { type: "AXI4LITE" } }
    blocks { name: "noctw8_hps_fn" sections { type: "DVMM" base { first: 15 } offsets { first: 0 second: 2 } } }
    blocks { name: "noctw8_sdm_pln" sections { type: "DVMM" base { second: 3 } } sections { type: "NO_KIND" } }
    blocks { name: "noctw8_uib0_fn" sections { type: "DVMM" base { first: 7 second: 9 } }
                                    sections { type: "AXI4LITE" base { first: 3 second: 4 } } }
    blocks { name: "serdes" sections { type: "DVMM" offsets { first: 4294967295 second: 4294967295 marker: -50 } } })"));
}

TEST(Sequence, DeviceWithoutANocGetsNoOffsets) {
  const SCOPED_DEVICES devices({sample_brismark()});
  const std::string text = "blocks { name: 'nocssmpll' sections { type: 'DVMM' } }";
  devices.folder().write(std::string("10nm/bk6/") + SEQUENCE_FILE, text);
  TEST_ASSEMBLY assembly("part: 'BK6A1'");
  assembly.assemble();
  EXPECT_EQ(normalized<PB::BLOCKS_PROGRAMMING_SEQUENCE>(
                assembly.image().get_sectors()->get_vsections().get_vsection(0).get_data()),
            normalized<PB::BLOCKS_PROGRAMMING_SEQUENCE>(text));
}

TEST_F(Vsections, UnusableSequenceIsAnInputError) {
  const std::string whole = read_file(device_file(SEQUENCE_FILE));
  replace(SEQUENCE_FILE, whole.substr(0, whole.size() - 4));
  EXPECT_INPUT_ERROR(assemble(), "Failed to open file - '" + device_file(SEQUENCE_FILE) + "'.");
  replace(SEQUENCE_FILE, "\x0a\x7f\x01");
  EXPECT_INPUT_ERROR(assemble(), "Error in parsing pb file");
}

TEST_F(Vsections, DeviceWithoutTheFilesGetsNeitherSection) {
  for (const char* name : {SEQUENCE_FILE, STEPS_FILE, ROWS_FILE}) {
    ASSERT_TRUE(std::filesystem::remove(device_file(name)));
  }
  assemble("");
  EXPECT_FALSE(sequence() || acr());
  EXPECT_THAT(m_messages.texts(), IsEmpty());

  assemble(acr_register("0", "1"));
  EXPECT_FALSE(acr());
  EXPECT_THAT(m_messages.texts(), ElementsAre(HasSubstr("ACR")));
}

class Acr : public Vsections {
 protected:
  Acr() {
    replace(STEPS_FILE, "100,1ff,4,2\n");
    replace(ROWS_FILE, "hssi0a_lane,dvmm2,8,4,104,4,asm2_decode_copy_func\n");
  }

  static constexpr char MAIN_DIE_ALONE[] =
      R"(sections { seq_num: 4 action: 2 blocks { address: 0x104 data: "\3\0\0\x80" length: 4 } })";
};

TEST_F(Acr, MainDieWinsOverTheUsersRegisters) {
  assemble();
  expect_acr(MAIN_DIE_ALONE);
  assemble(acr_register("104", "ffffffff") + acr_register("100", "61626364") + acr_register("200", "5"));
  expect_acr(R"(sections { seq_num: 0 action: 0 blocks { address: 0x200 data: "\5\0\0\0" length: 4 } }
                sections { seq_num: 4 action: 2 blocks { address: 0x100 data: "dcba\3\0\0\x80" length: 8 } })");
  EXPECT_THAT(m_messages.texts(), IsEmpty());
}

TEST_F(Acr, MissingUserFileIsPostedAndTheAssemblyGoesOn) {
  assemble(std::nullopt, true);
  // A relative path starts at the design's folder, which is named.
  EXPECT_THAT(m_messages.texts(),
              ElementsAre(HasSubstr("acr.xml"), ::testing::StartsWith("It was looked for in the folder /")));
  expect_acr(MAIN_DIE_ALONE);
}

TEST_F(Acr, FailureAddsNoSection) {
  EXPECT_INPUT_ERROR(assemble(acr_register("102", "1")), "ACR Configuration address overlaped!!!");
  for (const DBCM_VSECTIONS::SECTION& section : m_assembly->project().get_dbcm_chip().get_vsections()->get_sections()) {
    EXPECT_NE(section.name, "ACR_CONFIGURATION");
  }
  replace(STEPS_FILE, "");
  EXPECT_INPUT_ERROR(assemble(acr_register("0", "1")), "ACR XML file exist but progseq_size = 0; msar_size = 1");
}

TEST_F(Acr, EmptyRowCoversNothing) {
  replace(ROWS_FILE, "x0y0_lab0,cram,0,0,0,0,asm2_decode_copy_func\n");
  const DEBUG_CAPTURE debug;
  assemble(acr_register("8", "1"));
  expect_acr(R"(sections { seq_num: 0 action: 0 blocks { address: 0 data: "" length: 0 }
                                                blocks { address: 8 data: "\1\0\0\0" length: 4 } })");
  EXPECT_THAT(debug.lines(), ::testing::Contains("Copied 0 ACR data = 00000000 ..."));
}

TEST_F(Acr, RowThatContradictsTheDeviceIsAnInternalError) {
  const std::pair<std::string, const char*> cases[] = {
      {"nobody,dvmm2,0,4", "Unknown uid = nobody"},
      {"hssi0a_lane,DVMM2,0,4", "Unknown nspace = DVMM2 in uid = hssi0a_lane"},
      {"hssi0a_lane,dvmm2,1d,4", "size >= configuration.src_starting_address + configuration.src_size"},
      {"hssi0a_lane,dvmm2,fffffffe,4", "size >= configuration.src_starting_address + configuration.src_size"},
  };
  for (const auto& [source, text] : cases) {
    replace(ROWS_FILE, source + ",100,4,asm2_decode_copy_func\n");
    EXPECT_INTERNAL_ERROR(assemble(), text);
  }
}

}  // namespace
