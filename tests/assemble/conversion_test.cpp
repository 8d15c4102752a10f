// The ways from a design's values to lumet's: the view, the copying converter and the external converter.

#include <sstream>

#include "asm2_iconvert_dbcm.h"
#include "assemble/asm2_dbcm.h"
#include "assembly_fixture.h"
#include "sample_files.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Writes the view's work list as index:sector pairs. The index is the sector's place in the
// design, so gaps show what was left out.
std::string work_list_of(TEST_ASSEMBLY& assembly) {
  const ASM2_DBCM dbcm(assembly.project().get_dbcm_chip(), assembly.device().get_type().get_type_factory());
  std::string text;
  for (const ASM2_DBCM::SECTOR_ID_AND_UID& item : dbcm.find_sector_id_and_uids()) {
    text += std::to_string(item.index) + ':' + item.symbol.str() + ' ';
  }
  return text;
}

// With the setting off, HSSI_0_1 goes because its tile is absent. HSSI_0_2, where a lut comes
// before a present tile, goes as well. HSSI_0_3 has no instances and stays, as does CORE_0_0 with
// its lut. The kept sectors hold on to their indexes 3 and 4.
TEST(DbcmView, AbsentTilesAreLeftOutOnRequest) {
  SAMPLE_DEVICE device = tiny_device();
  device.add_block_type("tile").add_enumeration("is_present", {{"FALSE", ""}, {"TRUE", ""}});
  device.add_sector_type("hssi");
  for (int x1 = 0; x1 < 4; ++x1) {
    device.add_sector(POF_SECTOR_TYPE::HSSI, 0, x1, "hssi");
  }
  const SCOPED_DEVICES devices({device});
  TEST_ASSEMBLY assembly(
      design_text(sector_text("HSSI_0_0", instance_text("a", "tile", {"is_present=TRUE"})) +
                  sector_text("HSSI_0_1", instance_text("b", "tile", {"is_present=FALSE"})) +
                  sector_text("HSSI_0_2", instance_text("c", "lut") + instance_text("d", "tile", {"is_present=TRUE"})) +
                  sector_text("HSSI_0_3", "") + sector_text("CORE_0_0", instance_text("e", "lut"))),
      DBCM_DESIGN::NAMES::AS_GIVEN);
  EXPECT_EQ(work_list_of(assembly), "0:HSSI_0_0 1:HSSI_0_1 2:HSSI_0_2 3:HSSI_0_3 4:CORE_0_0 ");
  const SCOPED_SETTING setting("asm2_hssi_assemble_absent_tile", "off");
  EXPECT_EQ(work_list_of(assembly), "0:HSSI_0_0 3:HSSI_0_3 4:CORE_0_0 ");
}

// In family 44, CB_0_0 is read as CORE_0_0 and keeps its design index 1, while CB_0_1 is left out.
// In the other family neither name yields a sector.
TEST(DbcmView, OnlyFamily44CallsItsCoreSectorCb) {
  const SCOPED_DEVICES devices({tiny_device("tiny", "orvik"), tiny_device("small", "maudric")});
  for (const char* device : {"tiny", "small"}) {
    const int family = DEV_PART_MANAGER().get_family_of(dstr_get_dev_device_enum_by_string(device));
    // Makes sure that small is of family 44 and tiny is not; otherwise the loop could pass without
    // trying both branches.
    ASSERT_EQ(family == 44, device == std::string_view("small"));
    TEST_ASSEMBLY assembly(design_text(sector_text("CB_0_1", "") + sector_text("CB_0_0", ""), device),
                           DBCM_DESIGN::NAMES::AS_GIVEN);
    EXPECT_EQ(work_list_of(assembly), family == 44 ? "1:CORE_0_0 " : "");
  }
}

// Holds an assembly of one lut0 and offers its values in two forms: flat refers to the chip and
// the uid, while flattened gives an instance whose values a test can overwrite before converting
// it. load must come first, since the other methods use the optional assembly without checking it.
class Conversion : public ::testing::Test {
 protected:
  // Positions of mux/select and loan/mode among lut's attributes, as get_enum takes them; mask is
  // at 0.
  static constexpr int SELECT = 1;
  static constexpr int LOAN = 5;

  // Gives the device intents that disagree with its database, and loads a design of one "lut0".
  void load(const std::vector<std::string>& settings, const std::function<void(SAMPLE_BLOCK_TYPE&)>& alter = {}) {
    // The change goes into a fresh description and the intents written from it. The database was
    // set up with the fixture and keeps the unaltered lut.
    SAMPLE_DEVICE device = tiny_device();
    if (alter) {
      alter(device.block_type("lut"));
    }
    sample_write_intents(m_devices.folder().path(device.get_directory()), device);
    m_assembly.emplace(core_design_text(instance_text("lut0", "lut", settings)));
  }

  const DBCM_CHIP& chip() { return m_assembly->project().get_dbcm_chip(); }
  DBCM_FLATTENED_INSTANCE flattened() { return chip().flatten(chip().get_instance(0)); }
  DBCM_FLAT_INSTANCE flat() { return {*flattened().get_intent(), &chip(), DBCM_SYMBOL("lut0")}; }

  template <typename INSTANCE>
  std::unique_ptr<ASMM_IATTRIBUTES> convert(INSTANCE instance, const char* type = "lut") {
    ASM2_ICONVERT_DBCM& converter = *m_assembly->instance().get_iconvert_dbcm();
    return std::unique_ptr<ASMM_IATTRIBUTES>(converter.create_from(DBCM_SYMBOL(type), instance));
  }

  SCOPED_THREADS m_threads{1};  // death tests fork
  SCOPED_DEVICES m_devices{{tiny_device()}};
  // Declared last, so it is destroyed before the devices it was built on.
  std::optional<TEST_ASSEMBLY> m_assembly;
};

// mux/select is not set and comes out as its default, OFF. The double underscore in A__B is part
// of the value and must survive both conversions.
TEST_F(Conversion, BothFormsCopyValuesAndFillInDefaults) {
  load({"mask=0110", "loan/mode=A__B"});
  for (const auto& attributes : {convert(flat()), convert(flattened())}) {
    EXPECT_THAT(attributes->get_bits(0).words(), ElementsAre(0b0110U));
    EXPECT_EQ(attributes->get_enum(SELECT).str(), "OFF");
    EXPECT_EQ(attributes->get_enum(LOAN).str(), "A__B");
  }
}

TEST_F(Conversion, AFlattenedValueLosesItsPrefixAndIsChecked) {
  load({});
  DBCM_FLATTENED_INSTANCE instance = flattened();
  instance.set_symbol(DBCM_SYMBOL("mux__select"), DBCM_SYMBOL("TOP__MUX__RIGHT"));
  EXPECT_EQ(convert(instance)->get_enum(SELECT).str(), "RIGHT");
  EXPECT_INPUT_ERROR(convert(instance, "dsp"), "Undefined Block Type: dsp");
  // lut0 is a known name, but a uid and not a block type, so finding the symbol is not enough to
  // pass.
  EXPECT_INPUT_ERROR(convert(instance, "lut0"), "Undefined Block Type: lut0");
  EXPECT_INPUT_ERROR(convert(instance, ""), "Undefined Block Type: NULL");

  instance.set_symbol(DBCM_SYMBOL("loan__mode"), DBCM_SYMBOL("LOAN__PLAIN"));
  EXPECT_INPUT_ERROR(convert(instance), "!sv.is_null()");
  // The bad loan__mode value is still in the instance, but mask comes ahead of it, so the width
  // error is the one reported.
  instance.set_bitvec(DBCM_SYMBOL("mask"), CVTL_BOOL_VECTOR(5));
  EXPECT_INPUT_ERROR(convert(instance), "Mismatched bitvec attribute lut:mask: expected 4 width, received 5 width");
}

// Each load makes the intents differ in one way: an extra value, an extra vector, an extra
// enumeration, then a missing attribute. The unknown value counts as an input error because the
// design names it; differing sets of attributes are internal errors.
TEST_F(Conversion, IntentsThatDisagreeWithTheDatabaseAreCaught) {
  load({"keep=MIDDLE"}, [](SAMPLE_BLOCK_TYPE& lut) { lut.attribute("keep").m_values.push_back({"MIDDLE", "l"}); });
  EXPECT_INPUT_ERROR(m_assembly->assemble(), "Could not find enum for MIDDLE");

  load({}, [](SAMPLE_BLOCK_TYPE& lut) { lut.add_vector("hue", 1); });
  EXPECT_INTERNAL_ERROR(convert(flat()), "Unknown bitvec attribute: lut:hue");
  load({}, [](SAMPLE_BLOCK_TYPE& lut) { lut.add_enumeration("drive", {{"ON", ""}}); });
  EXPECT_INTERNAL_ERROR(convert(flattened()), "Unknown enum attribute name: lut:drive");

  // Drops loan/mode, the last attribute. Full assembly reports its flat name, while the copying
  // converter reports how many are missing.
  load({}, [](SAMPLE_BLOCK_TYPE& lut) { lut.m_attributes.pop_back(); });
  EXPECT_INTERNAL_ERROR(m_assembly->assemble(), "Unknown flat name loan__mode for block lut");
  EXPECT_INTERNAL_ERROR(convert(flat()), "Missing 1 attributes for BLOCK_TYPE = lut");
}

TEST_F(Conversion, TheViewPrintsItsIndexAndCannotBeWritten) {
  load({});
  const ASM2_DBCM dbcm(chip(), m_assembly->device().get_type().get_type_factory());
  std::ostringstream text;
  text << dbcm;
  EXPECT_THAT(text.str(), ::testing::StartsWith("ASM2_DBCM{\n   m_attributes = {\n   {\n      m_type = 0x"));
  EXPECT_THAT(text.str(), HasSubstr("      m_intent = cs_css { first second }\n"
                                    "      m_intent_indexes = {\n"
                                    "          [0] = 0\n         {\n         }\n"
                                    "         [1] = 1\n         {\n         }\n      }\n   }\n\n"));
  EXPECT_THAT(text.str(), HasSubstr("\n            RIGHT : RIGHT\n"));

  ASM2_DBCM::INSTANCE cursor;
  dbcm.update_instance(&cursor, DBCM_SYMBOL("lut0"));
  EXPECT_INTERNAL_ERROR(cursor.attributes.set_enum(SELECT, {}), "Not available");
}

TEST_F(Conversion, TheExternalConverterAnswersInTheDatabasesNames) {
  load({});
  const auto symbol = [&](const char* name) { return m_assembly->symbol(name); };
  const ASMMDB_ITYPE_FACTORY& factory = m_assembly->device().get_type().get_type_factory();
  // The database's family replaces the one that is given.
  const std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> converter(vantor_create_bcm2bits("other", "tiny"));
  // The model is handed the converter by reference, so the converter is declared first and
  // destroyed after it.
  const std::unique_ptr<ASMM_IINSTANCE> model(lumet_create_iinstance_deprecated(factory, *converter));

  EXPECT_THAT(converter->get_bit_names_from_attribute_name(symbol("lut"), symbol("mux/select")),
              ElementsAre(symbol("mux_select_0"), symbol("mux_select_1")));
  // The two values follow the order of the names above: mux_select_0 is 1 and mux_select_1 is 0,
  // the pattern 10 of LEFT.
  EXPECT_THAT(converter->get_custom_attribute_values(symbol("lut"), symbol("mux/select"), {true, false}),
              ElementsAre(symbol("LEFT")));

  // Attributes fresh from the factory have no values, and the error names mux/select by its flat
  // name, mux__select.
  const std::unique_ptr<ASMM_IATTRIBUTES> unset(model->get_value_factory().create_empty_attributes(symbol("lut")));
  const std::unique_ptr<ASMM_IBITS> bits(model->get_value_factory().create_empty_bits(symbol("lut")));
  EXPECT_INPUT_ERROR(converter->attributes_to_bits(*unset, *bits), " lut : mux__select has <NULL> value");

  // Made without a device name, it still accepts a model; the error comes when a conversion is
  // asked for.
  const std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> placeholder(vantor_create_bcm2bits());
  placeholder->set_instance(*model);
  EXPECT_INTERNAL_ERROR(placeholder->attributes_to_bits(*unset, *bits), "m_device_str.size() > 0");
}

}  // namespace
