#include <stdexcept>

#include "files_fixture.h"
#include "pof_metadata_by_name.h"

namespace {

using testing::ElementsAre;
using enum POF_SECTOR_TYPE;
using SECTION = POF_SECTION_TYPE;
using TYPE = POF_IVSECTION::TYPE;
using SUBTYPE = POF_IVSECTION::SUBTYPE;

std::vector<bool> present_marks(const POF_ISECTORS& sectors) {
  std::vector<bool> marks;
  marks.reserve(static_cast<std::size_t>(sectors.get_n_sectors()));
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    marks.push_back(sectors.get_sector(index).is_present());
  }
  return marks;
}

TEST(FormatFile, RefusesWhatIsUnsound) {
  const std::string grid = R"(kind: SOF grids { kind: "IO" width0: 1 width1: 2 } )";
  const auto with_section = [&](const std::string& fields) {
    return grid + R"(sectors { kind: "IO" sections { type: "CFF" )" + fields + "} }";
  };
  const std::pair<std::string, const char*> cases[] = {
      {"", "meta.pb: It is not the format of SOF files."},
      {"kind: MSF", "not the format of SOF files"},
      {"kind: SOF\n  grid {}", "meta.pb:2:"},
      {grid + R"(grids { kind: "IO" })", "two grids of kind IO"},
      {grid + R"(grids { kind: "MAX_TYPE" })", "no sector kind \"MAX_TYPE\""},
      {grid + R"(grids { kind: "UIB" width0: 4000000000 })", "above its limit"},
      {grid + R"(sectors { kind: "IO" x0: 1 })", "IO(1,0) lies outside its grid"},
      {grid + R"(sectors { kind: "CORE" })", "CORE(0,0) lies outside its grid"},
      {grid + R"(sectors { kind: "IO" x1: 1 } sectors { kind: "IO" x1: 1 })", "IO(0,1) is listed twice"},
      {grid + R"(sectors { kind: "IO" fenra_type: "" })", "fenra type is empty"},
      {grid + R"(sectors { kind: "IO" sections { type: "IOCSR" } })", "no section type \"IOCSR\""},
      {with_section(R"(name: "cff" } sections { type: "CFF" name: "again")"), "section CFF twice"},
      {with_section(R"(name: "Cff")"), "lower case"},
      {with_section(R"(name: "cff" bits: 9 bytes: 1)"), "bits of section CFF do not fit"},
      {with_section(R"(name: "cff" bytes: 2000000000)"), "above its limit"},
      {with_section(R"(name: "cff" bits: 8 bytes: 1 width0: 3 width1: 3)"), "widths of section CFF"},
      {with_section(R"(name: "cff" bytes: 4 subsections { bits: 9 bytes: 1 })"), "subsection 0 of section CFF"},
      {with_section(R"(name: "cff" bytes: 4 subsections { offset: 2147483647 bytes: 2 })"),
       "Subsection 0 lies outside"},
  };
  for (const auto& [text, error] : cases) {
    const std::string& format = text;
    EXPECT_INPUT_ERROR(make_format(format), error) << text;
  }
}

TEST(SectorSet, StartsAsZerosInTheLayoutOfItsFormat) {
  const auto sectors = make_sectors();
  const POF_ISECTIONS& core = sectors->get_sector(0);
  EXPECT_EQ(core.get_section_by_index(0).get_type().get_section_name(), "options");
  EXPECT_EQ(&core.get_section_by_index(1), core.get_section(SECTION::CRAM));
  EXPECT_THAT(core.get_section(SECTION::CRAM)->bytes(), ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(core.get_section(SECTION::ERAM), nullptr);
  EXPECT_EQ(core.get_section(SECTION::MAX_SECTION), nullptr);
  EXPECT_THROW(core.get_section_by_index(2), std::out_of_range);
  EXPECT_THROW(sectors->get_sector(-1), std::out_of_range);

  const POF_ITYPE_SECTION& chains = *sectors->get_type().get_sector(1).get_section_type(SECTION::CFF);
  EXPECT_THAT(*chains.get_subsection(0), testing::FieldsAre(1, 11, 2));
  EXPECT_EQ(chains.get_subsection(1), nullptr);

  EXPECT_EQ(sectors->get_type().get_width0(HSSI), 1);
  EXPECT_EQ(sectors->get_type().get_width1(HSSI), 2);
  EXPECT_EQ(sectors->get_type().get_width0(IO), 0);
}

TEST(SectorSet, FindsASectorOnlyByItsExactPlaceAndName) {
  const auto sectors = make_sectors();
  EXPECT_EQ(sectors->get_sector(CORE, 0, 0, "N/A"), &sectors->get_sector(0));
  EXPECT_EQ(sectors->get_sector(HSSI, 0, 0, "slow"), &sectors->get_sector(2));
  for (const char* name : {"", "N/A", "FAST"}) {
    EXPECT_EQ(sectors->get_sector(HSSI, 0, 0, name), nullptr) << name;
  }
  EXPECT_EQ(sectors->get_sector(HSSI, -1, -1, "fast"), nullptr);
  EXPECT_EQ(sectors->get_sector(HSSI, 0, 1, "fast"), nullptr);
  EXPECT_EQ(sectors->get_sector(CORE, 1 << 16, 0, "fast"), nullptr);
  EXPECT_EQ(sectors->get_sector(PCTRL, 0, 0, "N/A"), nullptr);
}

TEST(SectorSet, MarksChangeNothingButPresence) {
  const auto sectors = make_sectors();
  EXPECT_THAT(present_marks(*sectors), ElementsAre(true, true, true));
  EXPECT_TRUE(sectors->mark_present_sector(HSSI, 0, 0, "slow"));
  EXPECT_FALSE(sectors->mark_present_sector(HSSI, 0, 0, "other"));
  EXPECT_THAT(present_marks(*sectors), ElementsAre(true, false, true));

  EXPECT_TRUE(sectors->mark_unused_location(HSSI, 0, 0));
  EXPECT_TRUE(sectors->mark_unused_location(HSSI, 0, 1));
  EXPECT_FALSE(sectors->mark_unused_location(HSSI, 1, 0));
  EXPECT_THAT(present_marks(*sectors), ElementsAre(true, false, false));
  EXPECT_NE(sectors->get_sector(HSSI, 0, 0, "fast"), nullptr);
}

TEST(SectorSet, ChecksumFollowsTheBytes) {
  const auto sectors = make_sectors();
  const POF_IHASH& hash = *sectors->get_hash();
  EXPECT_NE(hash.get_value(), CRC_OF_DIGITS);
  fill_sections(*sectors);
  EXPECT_EQ(hash.get_value(), CRC_OF_DIGITS);
}

TEST(SectorSet, ACopyIsEqualUntilItsPaddingIsRemoved) {
  const auto sectors = make_sectors();
  fill_sections(*sectors, std::string(9, '\xFF'));
  sectors->set_comment("first");
  const std::unique_ptr<POF_ISECTORS> copy(sectors->copy());
  EXPECT_TRUE(*copy == *sectors);
  EXPECT_EQ(copy->get_comment(), "first");

  POF_ISECTION& cram = *copy->get_sector(0).get_section(SECTION::CRAM);
  cram.remove_padding();
  EXPECT_THAT(cram.bytes(), ElementsAre(0xFF, 0xFF, 0x1F, 0));
  EXPECT_FALSE(*copy == *sectors);
}

TEST(VirtualSections, TheSectorSetReplacesItsListWithACopy) {
  const auto sectors = make_sectors();
  std::string data = "before";
  POF_VSECTIONS list;
  list.add_vsection({"fw", TYPE::T_FIRMWARE, SUBTYPE::FIRMWARE_DATA, data, 5});
  sectors->set_vsections(list);
  sectors->set_vsections(list);
  sectors->set_vsections(sectors->get_vsections());
  data = "after";

  ASSERT_EQ(sectors->get_vsections().get_n_vsections(), 1U);
  EXPECT_EQ(sectors->get_vsections().get_vsection(0).get_data(), "before");
  EXPECT_EQ(sectors->get_vsections().get_vsection(0).get_tag(), 5);
  EXPECT_THROW(sectors->get_vsections().get_vsection(1), std::out_of_range);
}

TEST(VirtualSections, HashesSumSignedBytes) {
  POF_VSECTIONSD list;
  EXPECT_EQ(list.hash32(), 0U);
  list.add_vsection({"a", TYPE::T_ACR, SUBTYPE::ACR_CONFIGURATION, "\x0A\xFF"});
  list.add_vsection({"b", TYPE::T_ACR, SUBTYPE::ACR_CONFIGURATION, "\x80"});
  EXPECT_EQ(list.get_vsection(0).hash64(), 9U);
  // 9 - 128 is 0xFFFFFFFF'FFFFFF89.
  EXPECT_EQ(list.hash32(), 0x76U);
}

TEST(VirtualSections, PrintTheirKinds) {
  std::ostringstream out;
  out << TYPE{7} << ' ' << TYPE{9} << ' ' << SUBTYPE{2} << ' ' << SUBTYPE{3} << ' ' << SUBTYPE{61} << ' '
      << SUBTYPE{62};
  EXPECT_EQ(out.str(),
            "T_PROGRAMMING_SEQUENCE NO_SUCH_TYPE FIRMWARE_CALCODE FIRMWARE_CALCODE TENREL_SEBRAM NO_SUCH_TYPE");
}

TEST(MetadataByName, ShowsEachFieldAsText) {
  POF_METADATA2_BY_NAME table;
  EXPECT_THAT(table.get_names(), ElementsAre("bootloader", "comment", "creator", "device", "icd_device", "icd_version",
                                             "pofid", "project_hash"));
  EXPECT_EQ(table.get_value("POFID"), "<UNDEFINED>");
  EXPECT_INTERNAL_ERROR(table.get_value("pofid"), "m_metadata != nullptr");

  const auto sectors = make_sectors();
  sectors->set_bootloader(gen_as_bytes("\x01\xAB"));
  sectors->set_comment("words");
  sectors->set_creator("tool");
  sectors->set_device("part");
  sectors->set_icd_device("icd");
  sectors->set_pofid(0x1A2B);
  sectors->set_project_hash("\x02\xCD");
  table.set_metadata(sectors.get());
  std::vector<std::string> values;
  for (const std::string& name : table.get_names()) {
    values.push_back(table.get_value(name));
  }
  EXPECT_THAT(values, ElementsAre("01ab", "words", "tool", "part", "icd", "", "0x1a2b", "0x02cd"));
}

}  // namespace
