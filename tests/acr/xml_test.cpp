#include <string>
#include <vector>

#include <fmt/format.h>

#include "acr/asm2_acr_xml_parser.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using REGISTERS = std::vector<ASM2_ACR_REGISTER>;

const std::string TAG = "<tags><configurable/></tags>";

std::string configurable(const std::string& settings) { return "<register>" + settings + TAG + "</register>"; }

std::string sized(const std::string& value, const std::string& size) {
  return configurable("<value>" + value + "</value><size>" + size + "</size>");
}

class AcrXml : public ::testing::Test {
 protected:
  static REGISTERS read_path(const std::string& path) {
    REGISTERS registers;
    asm2_create_register_setting_list_from_xml(path, registers);
    return registers;
  }

  REGISTERS read_document(const std::string& text) { return read_path(m_folder.write("acr.xml", text)); }
  REGISTERS read(const std::string& body) { return read_document("<map>" + body + "</map>"); }
  std::string format_error() const { return "File format error: " + m_folder.path("acr.xml") + " -- Error Count: 1"; }

  TEMP_FOLDER m_folder;
};

TEST_F(AcrXml, ValuesBecomeLittleEndianBytesOfTheRegistersWidth) {
  const struct {
    std::string value, size, bytes;
  } cases[] = {
      {"0x12345", "32", "\x45\x23\x01\0"s},
      {"ABCD", "64", "\xcd\xab\0\0\0\0\0\0"s},
      {"0XFFEEDDCC", "32", "\xcc\xdd\xee\xff"s},
      {"", "32", "\0\0\0\0"s},
      {"", "", ""},
      {"1<note>2</note>&#51;4", " 32 bits", "\x34\x12\0\0"s},
      // Nothing is trimmed: the pairs are "2 " and " 1".
      {" 12 ", "32", "\x02\x01\0\0"s},
  };
  for (const auto& [value, size, bytes] : cases) {
    EXPECT_THAT(read(sized(value, size)), ElementsAre(ASM2_ACR_REGISTER{0, bytes})) << value;
  }
}

TEST_F(AcrXml, TakesConfigurableRegistersAtAnyDepthInAnyCase) {
  const REGISTERS registers = read(
      "<bank><REGISTER><Absolute_Address>0x123456789A</Absolute_Address><SIZE>32</SIZE><Value>7</Value>"
      "<Tags><other/><CONFIGURABLE>no</CONFIGURABLE></Tags></REGISTER></bank>"
      "<register><absolute_address>20</absolute_address><size>48</size><value>1</value><tags/></register>"
      "<register><configurable/></register>"
      "<size>64</size><value>9</value>" +
      configurable("<absolute_address>10</absolute_address>"));
  EXPECT_THAT(registers, ElementsAre(ASM2_ACR_REGISTER{0x123456789A, "\x07\0\0\0"s}, ASM2_ACR_REGISTER{0x10, ""}));
}

TEST_F(AcrXml, SettingsInsideAnUnknownChildOverrideTheRegisters) {
  EXPECT_THAT(read(configurable("<size>64</size><value>1</value><field><size>32</size><value>2</value></field>")),
              ElementsAre(ASM2_ACR_REGISTER{0, "\x02\0\0\0"s}));
}

TEST_F(AcrXml, StrayTagMarksTheNextRegisterOfItsOwnFileOnly) {
  const std::string plain = "<register><size>32</size></register>";
  EXPECT_EQ(read("<configurable/>" + plain + plain + "<configurable/>").size(), 1);
  EXPECT_THAT(read(plain), IsEmpty());
}

TEST_F(AcrXml, RefusesRegistersThatDoNotAddUp) {
  EXPECT_INPUT_ERROR(read(sized("123456789", "32")),
                     "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size / 4 >= "
                     "ASM2_ACR_XML_CONTENT_HANDLER::s_register_value.size()");
  EXPECT_INPUT_ERROR(read(sized("1", "48")), "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size % 32 == 0");
  EXPECT_INPUT_ERROR(read(sized("-1", "32")), "byte <= UCHAR_MAX");
  EXPECT_INPUT_ERROR(read(sized("1", "-32")), format_error());
  EXPECT_INPUT_ERROR(read(sized("1", "1048608")), format_error());
  EXPECT_EQ(read(sized("1", "1048576")).at(0).m_value.size(), 131072);
}

TEST_F(AcrXml, MalformedFileLeavesNothingBehind) {
  EXPECT_INPUT_ERROR(read("<register><absolute_address>4</absolute_address><size>64</size>" + TAG + "<value>1"),
                     format_error());
  EXPECT_THAT(read("<register/>" + configurable("")), ElementsAre(ASM2_ACR_REGISTER{}));
  EXPECT_INPUT_ERROR(read_document(""), format_error());
  EXPECT_INPUT_ERROR(read_path(m_folder.path()), "Error Count: 1");
}

TEST_F(AcrXml, MissingFileHasNoRegisters) {
  const DEBUG_CAPTURE debug;
  EXPECT_THAT(read_path("absent.xml"), IsEmpty());
  EXPECT_THAT(debug.lines(), ElementsAre("Skip ACR XML parse. File not found: absent.xml"));
}

TEST_F(AcrXml, PathIsNeverAUrl) {
  const SCOPED_WORKING_DIRECTORY here(m_folder.path());
  m_folder.write("http:/localhost/a%20\xc3\xa9.xml", sized("1", "32"));
  EXPECT_EQ(read_path("http://localhost/a%20\xc3\xa9.xml").size(), 1);
}

TEST_F(AcrXml, OpensNothingThatTheFileRefersTo) {
  const std::string secret = m_folder.write("secret", "55");
  EXPECT_INPUT_ERROR(read_document("<!DOCTYPE register [<!ENTITY e SYSTEM '" + secret + "'>]>" + sized("&e;", "32")),
                     format_error());

  const std::string dtd = m_folder.write("broken.dtd", "<!not a declaration");
  EXPECT_EQ(read_document("<!DOCTYPE register SYSTEM '" + dtd + "'>" + sized("1", "32")).size(), 1);
}

TEST_F(AcrXml, EntitiesExpandOnlySoFar) {
  std::string entities = "<!ENTITY e0 '7'>";
  for (int level = 1; level <= 12; ++level) {
    entities += fmt::format("<!ENTITY e{0} '&e{1};&e{1};'>", level, level - 1);
  }
  const std::string doctype = "<!DOCTYPE register [" + entities + "]>";
  EXPECT_THAT(read_document(doctype + sized("&e2;", "32")), ElementsAre(ASM2_ACR_REGISTER{0, "\x77\x77\0\0"s}));
  EXPECT_INPUT_ERROR(read_document(doctype + sized("&e12;", "65536")), format_error());
  EXPECT_INPUT_ERROR(read_document("<!DOCTYPE a [<!ENTITY % p ''>%p;]><a/>"), format_error());
}

}  // namespace
