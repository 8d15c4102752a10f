// Part registration, the device type, and the mapping of kinds.
#include <map>

#include "asm2_iregister.h"
#include "dev_sys.h"
#include "device_fixture.h"
#include "pof_sys.h"
#include "support/asm2_util.h"

namespace {

using testing::ElementsAre;
using REGISTRY = ASMMDB_ITYPE_FACTORY_REGISTRY;

// Installs five devices that differ in what registration has to cope with: second names in mixed
// case, a derived device, a device without files, and a family that the registration of all parts
// passes over. The tests register into a registry of their own, except where they create a device
// type, which uses the global one.
class Parts : public DEVICE_TEST {
 protected:
  Parts() {
    SAMPLE_DEVICE orvik = tiny_device("ov", "orvik");
    // The first part has two names that differ only in case, and so gives one registered name; the
    // second has two distinct names and gives two. The flags at the end decide the status: neither
    // gives 1, both give 2, and the second alone gives 3.
    orvik.m_parts = {{"OV_FINAL", "ov_final"}, {"OV-Sold", "OV_DEBUG", "", {}, true, true}};
    SAMPLE_DEVICE brismark = tiny_device("bk", "brismark");
    brismark.m_parts = {{"bk_derived_part", "", "bk_derived", {}, false, true}};
    SAMPLE_DEVICE korrigan("kg", "korrigan");
    // Without files there is no database to find, which is what the tests of "kg" rely on.
    korrigan.m_has_files = false;
    install({orvik, brismark, korrigan, tiny_device("md", "maudric"), tiny_device("vs", "velshar")});
  }

  // The part is looked up by name first, since registration takes the device and the part as
  // enums.
  void register_one(const char* name) const {
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(name);
    m_registrar->asmm_register_one_part(DEV_PART_MANAGER().get_device_of(part), part);
  }

  // The factory hands over a raw pointer that the caller owns, so it is wrapped at once.
  static std::unique_ptr<ASM2_ITYPE_DEVICE> make_type(const char* part) {
    return std::unique_ptr<ASM2_ITYPE_DEVICE>(vantor_create_itype_device(true, part));
  }

  // The registry has to be declared before the registrar, because members are initialized in the
  // order of declaration and the registrar's initializer dereferences this pointer.
  std::unique_ptr<REGISTRY> m_registry = asmmdb_create_type_factory_registry();
  std::unique_ptr<ASM2_IREGISTER> m_registrar{vantor_create_iregister(*m_registry)};
};

TEST_F(Parts, AllPartsOfFourFamiliesAreRegisteredInLowerCase) {
  const DEBUG_CAPTURE debug;
  m_registrar->asmm_register_all_parts();
  // "md" is absent although it is installed: its family, maudric, is not among the four.
  EXPECT_THAT(m_registry->get_devices(), ElementsAre("ov", "bk", "kg", "vs"));
  EXPECT_THAT(m_registry->get_parts("ov"), ElementsAre("ov_final", "ov-sold", "ov_debug"));
  EXPECT_STREQ(m_registry->get_family_name("ov_debug"), "orvik");
  EXPECT_EQ(m_registry->get_pof_status("ov_final"), 1);
  EXPECT_EQ(m_registry->get_pof_status("ov_debug"), 2);
  EXPECT_EQ(m_registry->get_pof_status("bk_derived_part"), 3);
  EXPECT_NE(m_registry->get_type_factory("ov"), nullptr);

  // The device and its parts are registered even when the database is missing. The type factory
  // then stays null, and a debug line tells which path was tried.
  EXPECT_EQ(m_registry->get_type_factory("kg"), nullptr);
  EXPECT_THAT(debug.lines(), ElementsAre("Unable to find " + m_folder.path("devices/korrigan/kg/kg_asmm.ddb")));
}

TEST_F(Parts, OnePartBringsItsBaseDevicesDatabaseWhateverItsFamily) {
  m_registrar->asmm_register_all_parts();
  // The part belongs to "bk_derived", yet the registry names the base device "bk", whose database
  // it shares.
  EXPECT_STREQ(m_registry->get_device_name("bk_derived_part"), "bk");
  EXPECT_EQ(m_registry->get_type_factory("bk"), nullptr);

  // Registering all parts left "bk" without a type factory and passed over "md". Registering a
  // single part loads the database in both cases.
  register_one("bk_derived_part");
  register_one("md_part");
  EXPECT_NE(m_registry->get_type_factory("bk"), nullptr);
  EXPECT_NE(m_registry->get_type_factory("md"), nullptr);
  EXPECT_STREQ(m_registry->get_family_name("md_part"), "maudric");
}

TEST_F(Parts, TheDeviceTypeNamesItsPart) {
  // The part goes into the global registry, where make_type looks it up, and not into m_registry.
  // The lookup ignores case: "Shouted" finds "shouted" and keeps the caller's spelling, while the
  // family "ORVIK" comes back in lower case.
  asmmdb_get_type_factory_registry().add_part("ORVIK", "ov", "shouted", 1);
  const auto type = make_type("Shouted");
  EXPECT_EQ(type->get_part_name(), "Shouted");
  EXPECT_EQ(type->get_device_name(), "ov");
  EXPECT_EQ(type->get_family_name(), "orvik");
  EXPECT_EQ(type->get_icd_device(), "ov_icd");
  EXPECT_EQ(type->get_icd_version(), "1.0");
  EXPECT_EQ(type->get_sof_bounds().get_section(SAMPLE_KIND::CRAM).get_width(), 21U);

  EXPECT_INPUT_ERROR(make_type("kg_part"), "Unknown device_name = kg");
  // "ov" names a device and not a part, so a type that already exists refuses it as well.
  EXPECT_INTERNAL_ERROR(type->initialize(false, "ov"), "part name");
}

// Each device lacks one of the two ICD names, so each check is reached on its own; an empty string
// counts as undefined.
TEST_F(Parts, ADatabaseWithoutIcdNamesIsUnsound) {
  SAMPLE_DEVICE no_device = tiny_device("a", "orvik");
  no_device.m_icd_device = "";
  SAMPLE_DEVICE no_version = tiny_device("b", "orvik");
  no_version.m_icd_version = "";
  install({no_device, no_version});
  EXPECT_INTERNAL_ERROR(make_type("a_part"), "Undefined icd_device");
  EXPECT_INTERNAL_ERROR(make_type("b_part"), "Undefined icd_version");
}

TEST_F(Parts, TheFamilyAndTheSettingsChooseTheImage) {
  // A non-null const_get_pb marks an image that is laid out by a format file. These three families
  // have one by default, and velshar does not.
  for (const char* part : {"ov_final", "bk_derived_part", "md_part"}) {
    EXPECT_NE(IMAGE(part)->get_sectors()->const_get_pb(), nullptr) << part;
  }
  EXPECT_EQ(IMAGE("vs_part")->get_sectors()->const_get_pb(), nullptr);
  {
    // The block ends this setting before write_empty_sof is turned on, so that the errors below
    // come from one setting alone.
    const SCOPED_SETTING setting("asm2_pof", "on");
    EXPECT_INPUT_ERROR(IMAGE("vs_part"), "Invalid family velshar");
  }

  const SCOPED_SETTING setting("write_empty_sof", "on");
  // With write_empty_sof the image is made without a device type, so the ICD name stays empty. A
  // velshar image cannot do without the type and stops.
  EXPECT_EQ(IMAGE("ov_final")->get_sectors()->get_icd_device(), "");
  EXPECT_INPUT_ERROR(IMAGE("vs_part"), "m_asmm_type_device != NULL");
  EXPECT_INPUT_ERROR(IMAGE("kg_part"), "Invalid family korrigan");
}

// Takes a plain int so that the tests can also pass numbers that no mapping covers.
POF_SECTION_TYPE get_section(int kind) { return ASM2_UTIL::get_section(static_cast<IASMMDB_PARSE_SECTION_TYPE>(kind)); }

// The sector matters because one section can stand for different kinds: section 3 is kind 3 in a
// CORE sector and kind 8 in an IO sector.
int get_nspace(int section, POF_SECTOR_TYPE sector = POF_SECTOR_TYPE::CORE) {
  return static_cast<int>(ASM2_UTIL::get_nspace(static_cast<POF_SECTION_TYPE>(section), sector));
}

TEST(KindMapping, KindsAndSectionsMapBothWays) {
  // Each pair is checked in both directions. Kinds 0 to 5 keep their number and the others move,
  // such as kind 6 to section 9 and back.
  const std::map<int, int> sections{{0, 0}, {1, 1},  {2, 2},  {3, 3},   {4, 4},  {5, 5},
                                    {6, 9}, {7, 12}, {9, 11}, {16, 36}, {17, 37}};
  for (const auto& [kind, section] : sections) {
    EXPECT_EQ(static_cast<int>(get_section(kind)), section);
    EXPECT_EQ(get_nspace(section), kind);
  }
  // Kind 8 shares CFF with another kind, so it is left out of the table: the way back needs the
  // sector to choose between them.
  EXPECT_EQ(get_section(8), POF_SECTION_TYPE::CFF);
  EXPECT_EQ(get_nspace(3, POF_SECTOR_TYPE::IO), 8);

  // These map one way only.
  for (const std::pair<int, int>& bus : {std::pair{10, 25}, {11, 26}, {14, 34}, {15, 35}}) {
    // Section 25, for example, gives kind 10, but asking for the section of kind 10 stops.
    EXPECT_EQ(get_nspace(bus.second), bus.first);
    EXPECT_INTERNAL_ERROR(get_section(bus.first), "Unknown nspace = " + std::to_string(bus.first));
  }
}

TEST(KindMapping, WhatHasNoCounterpartStops) {
  // The three values are a gap among the mapped kinds, the first number past the highest one, 17,
  // and a negative number.
  for (const int kind : {12, 18, -1}) {
    EXPECT_INTERNAL_ERROR(get_section(kind), "Unknown nspace = " + std::to_string(kind));
  }
  for (const int section : {13, 43, 44}) {
    EXPECT_INTERNAL_ERROR(get_nspace(section), "Unknown nspace = " + std::to_string(section));
  }
  // get_sector lets MAX_TYPE through unchanged, whereas get_asmmdb_sector below stops on a type
  // that it cannot map.
  EXPECT_EQ(ASM2_UTIL::get_sector(POF_SECTOR_TYPE::MAX_TYPE), POF_SECTOR_TYPE::MAX_TYPE);
  for (const int type : {6, 9, 21}) {
    EXPECT_INTERNAL_ERROR(ASM2_UTIL::get_asmmdb_sector(static_cast<POF_SECTOR_TYPE>(type)),
                          "Unknown sector type = " + std::to_string(type));
  }
}

}  // namespace
