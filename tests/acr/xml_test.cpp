/*
 * Tests how an XML file becomes a list of registers, each an address and its bytes. Small helpers
 * build the text of a register, and the fixture writes it to acr.xml and reads it back into a new
 * list. The tests go from the conversion of values and the choice of registers to refusals with
 * their exact place, warnings, and the limits on what the XML itself may do, such as entities and
 * outside files.
 */
#include <string>
#include <vector>

#include <fmt/format.h>

#include "acr/asm2_acr_xml_parser.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using REGISTERS = std::vector<ASM2_ACR_REGISTER>;

// A register is taken only if it is marked with this tag. The element's presence counts, not its
// text.
const std::string TAG = "<tags><configurable/></tags>";

std::string configurable(const std::string& settings) { return "<register>" + settings + TAG + "</register>"; }

// Value and size are passed as text so that a test can give malformed ones. The address is always
// 0.
std::string sized(const std::string& value, const std::string& size) {
  return configurable("<absolute_address>0</absolute_address><value>" + value + "</value><size>" + size + "</size>");
}

// Every read starts with an empty list, so a register too many can only come from state that the
// parser kept from an earlier file. read() wraps its text in a root element; read_document() takes
// a whole document, for tests that need their own prologue or line breaks.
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
  // The size gives the number of bytes and zeros fill the high end: 0x12345 in 32 bits is 45 23 01
  // 00. In the fourth case the text of the inner element and the character reference &#51;, a "3",
  // join the digits to 1234. The suffix s keeps the zero bytes, at the first of which a plain
  // literal would end.
  const struct {
    std::string value, size, bytes;
  } cases[] = {
      {"0x12345", "32", "\x45\x23\x01\0"s},
      {"ABCD", "64", "\xcd\xab\0\0\0\0\0\0"s},
      {"0XFFEEDDCC", "32", "\xcc\xdd\xee\xff"s},
      {"1<note>2</note>&#51;4", "32", "\x34\x12\0\0"s},
      // The blanks of an indented file are no digits: read in pairs, " 12 " would be 0x0102.
      {" 12 ", "32", "\x12\0\0\0"s},
      {"\n      0x123\n    ", "\n 32\t", "\x23\x01\0\0"s},
      // Given without digits, a value is zero; left out, it is refused.
      {"", "32", "\0\0\0\0"s},
      {"0x", "64", "\0\0\0\0\0\0\0\0"s},
      {"  ", "32", "\0\0\0\0"s},
  };
  for (const auto& [value, size, bytes] : cases) {
    EXPECT_THAT(read(sized(value, size)), ElementsAre(ASM2_ACR_REGISTER{0, bytes})) << value;
  }
}

TEST_F(AcrXml, TakesConfigurableRegistersAtAnyDepthInAnyCase) {
  // Two registers count: the one nested in a bank, in mixed case, and the last. The second has
  // tags but not the right one, so its size of 48 is not even checked. In the third the element
  // stands outside tags, which gives neither a register nor a refusal. The loose size and value
  // belong to no register.
  const REGISTERS registers = read(
      "<bank><REGISTER><Absolute_Address>0x123456789A</Absolute_Address><SIZE>32</SIZE><Value>7</Value>"
      "<Tags><other/><CONFIGURABLE>no</CONFIGURABLE></Tags></REGISTER></bank>"
      "<register><absolute_address>20</absolute_address><size>48</size><value>1</value><tags/></register>"
      "<register><configurable/></register>"
      "<size>64</size><value>9</value>" +
      configurable("<absolute_address>10</absolute_address><size>32</size><value>5</value>"));
  EXPECT_THAT(registers,
              ElementsAre(ASM2_ACR_REGISTER{0x123456789A, "\x07\0\0\0"s}, ASM2_ACR_REGISTER{0x10, "\x05\0\0\0"s}));
}

TEST_F(AcrXml, SettingsInsideAnUnknownChildOverrideTheRegisters) {
  // The last setting read wins, so the inner size of 32 leaves four bytes instead of eight.
  EXPECT_THAT(read(configurable("<absolute_address>0</absolute_address><size>64</size><value>1</value>"
                                "<field><size>32</size><value>2</value></field>")),
              ElementsAre(ASM2_ACR_REGISTER{0, "\x02\0\0\0"s}));
}

TEST_F(AcrXml, StrayTagMarksTheNextRegisterOfItsOwnFileOnly) {
  const std::string plain =
      "<register><absolute_address>4</absolute_address><size>32</size><value>1</value></register>";
  // The first tag marks the first register and is used up by it, so the second is not taken. The
  // last tag has no register after it.
  EXPECT_EQ(read("<configurable/>" + plain + plain + "<configurable/>").size(), 1);
  // The tag left over at the end of the file before must not mark this register.
  EXPECT_THAT(read(plain), IsEmpty());
}

// Each refusal says what is wrong in words, and then the check's fixed text.
TEST_F(AcrXml, RefusesRegistersThatDoNotAddUp) {
  // A hexadecimal digit takes 4 bits, so size / 4 is the number of digits that fit: 8 for 32 bits,
  // and none for a size of 0.
  const std::string too_many_digits =
      ": ASM2_ACR_XML_CONTENT_HANDLER::s_register_size / 4 >= ASM2_ACR_XML_CONTENT_HANDLER::s_register_value.size()";
  EXPECT_INPUT_ERROR(read(sized("123456789", "32")),
                     "its value has 9 hexadecimal digits, more than the 8 that its 32 bits hold" + too_many_digits);
  EXPECT_INPUT_ERROR(read(sized("1", "0")), "its size is 0 bits, which holds no value" + too_many_digits);
  EXPECT_INPUT_ERROR(read(sized("1", "48")),
                     "its size of 48 bits is no whole number of 32-bit words: "
                     "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size % 32 == 0");
  // 1048608 is the limit plus one word of 32 bits. As a whole number of words it passes the other
  // checks and fails only for its width.
  EXPECT_INPUT_ERROR(read(sized("1", "1048608")),
                     "a register of 1048608 bits is wider than the 1048576 bits that one may have");
  // The limit itself is allowed: 1048576 / 8 = 131072 bytes.
  EXPECT_EQ(read(sized("1", "1048576")).at(0).m_value.size(), 131072);
}

// Left out or misspelt, a setting would put the register at address 0 or fill it with zeros; read as far as its digits
// go, "0xZZ" would be 0 too. The place is where the register's or the setting's start tag ends.
TEST_F(AcrXml, RefusesAConfigurableRegisterWithoutItsSettingsOrWithOtherThanNumbers) {
  const auto refusal = [&](const std::string& settings) {
    return input_error_of([&] { read_document("<map>\n  <register>\n" + settings + TAG + "</register></map>"); });
  };
  const std::string address = "<absolute_address>0x10</absolute_address>";
  const std::string size = "<size>32</size>";
  const std::string value = "<value>1</value>";
  const std::string place = m_folder.path("acr.xml") + ":";
  // Some numbers are just too large: 0x10000000000000000 is 2^64, and 4294967328 is 2^32 + 32,
  // which cut to 32 bits would pass for a valid size of 32.
  const std::pair<std::string, std::string> cases[]{
      {"<absolute_adress>0x10</absolute_adress>" + size + value,
       "2:13: a configurable register has no absolute_address"},
      {address + value, "2:13: a configurable register has no size"},
      {address + size, "2:13: a configurable register has no value"},
      {"<absolute_address>0xZZ</absolute_address>" + size + value,
       "3:19: absolute_address \"0xZZ\" is no hexadecimal number of 64 bits"},
      {"<absolute_address>0x10000000000000000</absolute_address>" + size + value,
       "3:19: absolute_address \"0x10000000000000000\" is no hexadecimal number of 64 bits"},
      {"<absolute_address>-1</absolute_address>" + size + value,
       "3:19: absolute_address \"-1\" is no hexadecimal number of 64 bits"},
      {address + size + "<value>0xZZ</value>", "3:64: value \"0xZZ\" is no hexadecimal number"},
      {address + size + "<value>-1</value>", "3:64: value \"-1\" is no hexadecimal number"},
      {address + size + "<value>1 2</value>", "3:64: value \"1 2\" is no hexadecimal number"},
      {address + "<size>32 bits</size>" + value, "3:48: size \"32 bits\" is no decimal number of 32 bits"},
      {address + "<size>-32</size>" + value, "3:48: size \"-32\" is no decimal number of 32 bits"},
      {address + "<size>4294967328</size>" + value, "3:48: size \"4294967328\" is no decimal number of 32 bits"},
      {address + "<size>48</size>" + value,
       "2:13: its size of 48 bits is no whole number of 32-bit words: "
       "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size % 32 == 0"},
      {address + "<size>0</size>" + value,
       "2:13: its size is 0 bits, which holds no value: ASM2_ACR_XML_CONTENT_HANDLER::s_register_size / 4 >= "
       "ASM2_ACR_XML_CONTENT_HANDLER::s_register_value.size()"},
  };
  for (const auto& [settings, error] : cases) {
    EXPECT_EQ(refusal(settings), place + error) << settings;
  }
  // A register without the tag is not written, so what it holds is not checked.
  EXPECT_THAT(read("<register><value>0xZZ</value></register>"), IsEmpty());
}

// Other tools' files may hold elements of their own, and those are taken in silence; a likely slip for a setting or a
// tag gets a warning, once in a file, at its first place.
TEST_F(AcrXml, WarnsOnceOfAnUnknownElementThatIsNearAKnownOne) {
  const std::string slips =
      "<map>\n<register><absolute_address>4</absolute_address><size>32</size><value>9</value><sise>64</sise>"
      "<description>sise</description><field/>" +
      TAG +
      "</register>\n<register><SISE/><tags><configurabel/></tags></register>\n<register><absolute_adress/>"
      "<tags><other/></tags></register></map>";
  const MESSAGE_CAPTURE capture;
  // The 64 in the misspelt element has no effect: the register keeps its 32 bits.
  EXPECT_THAT(read_document(slips), ElementsAre(ASM2_ACR_REGISTER{4, "\x09\0\0\0"s}));
  const std::string place = m_folder.path("acr.xml") + ":";
  EXPECT_THAT(capture.texts(),
              ElementsAre(place + "2:86: sise is no element of a register and is ignored; near it is size",
                          place + "3:39: configurabel is no element of a register's tags and is ignored; near it is "
                                  "configurable",
                          place + "4:29: absolute_adress is no element of a register and is ignored; near it is "
                                  "absolute_address"));
  EXPECT_THAT(capture.ids(), ElementsAre(0, 0, 0));
}

TEST_F(AcrXml, MalformedFileLeavesNothingBehind) {
  // The text ends in the middle of a value, when the address, the size and the tag have already
  // been read.
  EXPECT_INPUT_ERROR(read("<register><absolute_address>4</absolute_address><size>64</size>" + TAG + "<value>1"),
                     format_error());
  // If any of that were kept, the empty register here could take it over. Only the complete
  // register may appear, with its own address and width.
  EXPECT_THAT(read("<register/>" + sized("1", "32")), ElementsAre(ASM2_ACR_REGISTER{0, "\x01\0\0\0"s}));
  // An empty file is malformed, whereas a missing one just has no registers.
  EXPECT_INPUT_ERROR(read_document(""), format_error());
  EXPECT_INPUT_ERROR(read_path(m_folder.path()),
                     "Error Count: 1 -- " + m_folder.path() + " is a folder, not a file in XML");
  // A device or a pipe that never ends is read no further than the bound.
  EXPECT_INPUT_ERROR(read_path("/dev/zero"),
                     "Error Count: 1 -- /dev/zero gives more than the 268435456 bytes that a file in XML can be");
}

// Where the parser stopped, and why in its words.
TEST_F(AcrXml, AMalformedFileSaysWhereAndWhy) {
  const std::string error = input_error_of([&] { read_document("<map>\n<register>\n  </value>\n</map>"); });
  EXPECT_THAT(error, StartsWith(format_error() + " -- " + m_folder.path("acr.xml") + ":3:"));
  EXPECT_THAT(error, HasSubstr("register"));
}

TEST_F(AcrXml, MissingFileHasNoRegisters) {
  // A missing file is no error; only the debug output mentions it.
  const DEBUG_CAPTURE debug;
  EXPECT_THAT(read_path("absent.xml"), IsEmpty());
  EXPECT_THAT(debug.lines(), ElementsAre("Skip ACR XML parse. File not found: absent.xml"));
}

TEST_F(AcrXml, PathIsNeverAUrl) {
  const SCOPED_WORKING_DIRECTORY here(m_folder.path());
  // Written with one slash after "http:" and read with two, which a file system takes as the same
  // path. The name must be used as it stands: %20 stays three characters and is not turned into a
  // blank.
  m_folder.write("http:/localhost/a%20\xc3\xa9.xml", sized("1", "32"));
  EXPECT_EQ(read_path("http://localhost/a%20\xc3\xa9.xml").size(), 1);
}

TEST_F(AcrXml, OpensNothingThatTheFileRefersTo) {
  // The content is a valid value on purpose: if the entity were read, the register would hold 0x55
  // and there would be no error.
  const std::string secret = m_folder.write("secret", "55");
  EXPECT_INPUT_ERROR(read_document("<!DOCTYPE register [<!ENTITY e SYSTEM '" + secret + "'>]>" + sized("&e;", "32")),
                     format_error());

  // The declaration is malformed, so loading this file would show as an error. The register comes
  // through because the reference is not followed.
  const std::string dtd = m_folder.write("broken.dtd", "<!not a declaration");
  EXPECT_EQ(read_document("<!DOCTYPE register SYSTEM '" + dtd + "'>" + sized("1", "32")).size(), 1);
}

TEST_F(AcrXml, EntitiesExpandOnlySoFar) {
  std::string entities = "<!ENTITY e0 '7'>";
  // Each level doubles the one below: e2 expands to four sevens, e12 to 4096.
  for (int level = 1; level <= 12; ++level) {
    entities += fmt::format("<!ENTITY e{0} '&e{1};&e{1};'>", level, level - 1);
  }
  const std::string doctype = "<!DOCTYPE register [" + entities + "]>";
  EXPECT_THAT(read_document(doctype + sized("&e2;", "32")), ElementsAre(ASM2_ACR_REGISTER{0, "\x77\x77\0\0"s}));
  // 65536 bits have room for 16384 digits, so the 4096 would fit. The refusal comes from the limit
  // on expansion, not from the check of the width.
  EXPECT_INPUT_ERROR(read_document(doctype + sized("&e12;", "65536")), format_error());
  // A parameter entity is refused even when it expands to nothing.
  EXPECT_INPUT_ERROR(read_document("<!DOCTYPE a [<!ENTITY % p ''>%p;]><a/>"), format_error());
}

}  // namespace
