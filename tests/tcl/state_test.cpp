// The scripting state's answers that Tcl cannot reach: sector-qualified forms, and devices that lack things.

#include <filesystem>
#include <iostream>
#include <sstream>

#include "asm2_idevice.h"
#include "asm2_iscripting0.h"
#include "asm2_tcl_package.h"
#include "atcl_sys.h"
#include "gen_string.h"
#include "pof_sys.h"
#include "sample_devices.h"
#include "sample_writer.h"
#include "scripting/asm2_istate.h"
#include "test_support.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using DEVICE_POSITION = ASM2_ISCRIPTING0::DEVICE_POSITION;

constexpr POF_SECTOR_TYPE CORE = POF_SECTOR_TYPE::CORE;
constexpr ASMMDB_SYMBOL NO_TILE;

// Two sectors on a grid of two by two, so that two places inside it are empty. The core has no MCU, and the uid ghost
// is placed only as a skipped block.
SAMPLE_DEVICE gappy_device() {
  SAMPLE_DEVICE device("gappy", "orvik");
  device.m_parts = {{.m_user_string = "gappy_a"}};
  device.add_block_type("cell").in_section(CRAM, 2).add_vector("mask", 2);
  SAMPLE_SECTOR_TYPE& core = device.add_sector_type("default");
  core.add_section(CRAM, 4, 4);
  core.place("cell0", "cell", {{CRAM, 0, 0}});
  core.place("ghost", "cell", {{CRAM, 2, 0}}).m_is_skipped = true;
  device.add_sector(CORE, 0, 0, "default");
  device.add_sector(CORE, 1, 1, "default");
  return device;
}

// A family that lists no uids.
SAMPLE_DEVICE korrigan_device() {
  SAMPLE_DEVICE device("kor", "korrigan");
  device.m_parts = {{.m_user_string = "kor_a"}};
  device.add_block_type("cell").in_section(CRAM, 2).add_vector("mask", 2);
  device.add_sector_type("default").add_section(CRAM, 4, 4).place("cell0", "cell", {{CRAM, 0, 0}});
  device.add_sector(CORE, 0, 0, "default");
  return device;
}

// A block whose attribute has a bit in CRAM and one in BEADBUS_0, which the database knows and a SOF does not carry.
SAMPLE_DEVICE split_device() {
  SAMPLE_DEVICE device("split", "orvik");
  device.m_parts = {{.m_user_string = "split_a"}};
  SAMPLE_BLOCK_TYPE& pair = device.add_block_type("pair");
  pair.in_section(CRAM, 2).add_bit("near").in_section(BEADBUS_0).add_bit("far");
  pair.add_vector("both", 2, {"near", "far"}).add_vector("one", 1, {"near"});
  SAMPLE_SECTOR_TYPE& core = device.add_sector_type("default").add_section(CRAM, 4, 4).add_section(BEADBUS_0, 8);
  core.place("pair0", "pair", {{CRAM, 0, 0}, {BEADBUS_0, 0}});
  device.add_sector(CORE, 0, 0, "default");
  return device;
}

class ScriptingState : public testing::Test {
 protected:
  void SetUp() override {
    sample_install_devices(m_folder.path(), {gappy_device(), korrigan_device(), split_device()});
  }

  // The text that a query writes, or its error.
  std::string answer(const char* query) {
    std::ostringstream out;
    const std::string error = input_error_of([&] { m_state.fprint(out, query); });
    return out.str() + (error == "(no input error)" ? "" : "error: " + error);
  }
  void TearDown() override { m_state.cleanup(); }

  ASM2_ISCRIPTING0& m_state = *asm2_get_iscripting0();
  TEMP_FOLDER m_folder;
};

TEST_F(ScriptingState, AnEmptyPlaceInsideTheGridHasNoType) {
  const int handle = m_state.open_part("gappy_a");
  const DEVICE_POSITION position = m_state.get_bit_address_2d(handle, CRAM, 1, 0);
  ASSERT_TRUE(m_state.set_bit(handle, position, true));

  EXPECT_INPUT_ERROR(m_state.get_bit(handle, CORE, 0, 1, position, NO_TILE), "sector has no type");
  EXPECT_INPUT_ERROR(m_state.set_bit(handle, CORE, 1, 0, position, false, NO_TILE), "sector has no type");
  EXPECT_INPUT_ERROR(m_state.is_bit_defined_at_address_cram(handle, CORE, 0, 1, 1, 0, NO_TILE), "sector has no type");
  EXPECT_INPUT_ERROR(m_state.set_attribute(handle, CORE, 1, 0, "cell0", "mask", "00", NO_TILE), "sector has no type");
  EXPECT_INPUT_ERROR(m_state.get_max_cram_bdata(handle, CORE, 0, 1, NO_TILE), "sector has no type");

  EXPECT_TRUE(m_state.get_bit(handle, position));
  EXPECT_FALSE(m_state.is_bit_defined(handle, CORE, 1, 1, position, NO_TILE));
}

// A handle that was never given out, and one that is closed, are input errors that name the handles that are open; a
// closed one has its fixed text first.
TEST_F(ScriptingState, NamesAHandleNeverGivenOutWithTheOpenOnes) {
  using testing::ThrowsMessage;
  EXPECT_THAT([&] { m_state.get_part_name(0); }, ThrowsMessage<MSG_USER_ERROR>("There is no handle 0; none is open"));
  EXPECT_THAT([&] { m_state.close_handle(3); }, ThrowsMessage<MSG_USER_ERROR>("There is no handle 3; none is open"));
  const int first = m_state.open_part("gappy_a");
  const int second = m_state.open_part("gappy_a");
  const int third = m_state.open_part("gappy_a");
  m_state.close_handle(second);
  EXPECT_THAT([&] { m_state.get_checksum(-1); },
              ThrowsMessage<MSG_USER_ERROR>("There is no handle -1; open handles: 0, 2"));
  EXPECT_THAT([&] { m_state.get_attribute(3, "cell0", "mask"); },
              ThrowsMessage<MSG_USER_ERROR>("There is no handle 3; open handles: 0, 2"));
  EXPECT_THAT([&] { m_state.get_part_name(second); },
              ThrowsMessage<MSG_USER_ERROR>("device != NULL: handle 1 is closed; open handles: 0, 2"));
  m_state.close_handle(second);  // again: nothing happens
  EXPECT_EQ(m_state.get_part_name(first), "gappy_a");
  EXPECT_EQ(m_state.get_part_name(third), "gappy_a");
  m_state.close_handle(first);
  m_state.close_handle(third);
  EXPECT_THAT([&] { m_state.write_sof(first, m_folder.path("never.sof").c_str()); },
              ThrowsMessage<MSG_USER_ERROR>("device != NULL: handle 0 is closed; none is open"));
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("never.sof")));
}

TEST_F(ScriptingState, RefusesWhatTheDeviceLacks) {
  const int handle = m_state.open_part("gappy_a");
  EXPECT_EQ(m_state.get_max_cram_badd(handle), 4);
  EXPECT_INPUT_ERROR(m_state.get_max_mcu_offset(handle), "unexpected size");
  EXPECT_INPUT_ERROR(m_state.get_max_eram_bdata(handle, CORE, 1, 1, NO_TILE), "unexpected size");

  // Kind and offset are the low five bits and those above them.
  const auto position = [](IASMMDB_PARSE_SECTION_TYPE kind, std::uint64_t offset) {
    return DEVICE_POSITION(offset << 5 | static_cast<std::uint64_t>(kind));
  };
  EXPECT_EQ(m_state.get_bit_address_2d(handle, CRAM, 1, 0), position(CRAM, 4));
  EXPECT_EQ(DEVICE_POSITION(18), DEVICE_POSITION());
  for (const DEVICE_POSITION outside :
       {position(MCU, 0), position(CRAM, 16), position(CRAM, 4 + (1ULL << 32)), DEVICE_POSITION()}) {
    EXPECT_FALSE(m_state.set_bit(handle, outside, true)) << outside;
    EXPECT_FALSE(m_state.is_bit_defined(handle, outside)) << outside;
    EXPECT_INPUT_ERROR(m_state.get_bit(handle, outside), "asmm_sector.get_bit(");
  }
  EXPECT_FALSE(m_state.is_bit_defined(handle, position(CRAM, 4)));

  EXPECT_INPUT_ERROR(m_state.get_attribute(handle, "ghost", "mask"), "block != NULL");
  EXPECT_INPUT_ERROR(m_state.set_attribute(handle, "ghost", "mask", "11"), "block != NULL");
  EXPECT_INPUT_ERROR(m_state.get_bit(handle, "cell", "mask_0"), "Unknown uid = cell");
  EXPECT_INPUT_ERROR(m_state.get_bit_address(handle, "default", "mask_0"), "Unknown uid = default");
}

TEST_F(ScriptingState, AnAttributeIsWrittenWhollyOrNotAtAll) {
  const int handle = m_state.open_part("split_a");
  EXPECT_FALSE(m_state.set_bit(handle, "pair0", "far", true));
  EXPECT_FALSE(m_state.set_attribute(handle, "pair0", "both", "11"));
  EXPECT_FALSE(m_state.is_bit_defined(handle, "pair0", "near"));

  EXPECT_TRUE(m_state.set_attribute(handle, "pair0", "one", "1"));
  EXPECT_EQ(m_state.get_attribute(handle, "pair0", "one"), "1");
  EXPECT_INPUT_ERROR(m_state.get_attribute(handle, "pair0", "both"), "The bit pair0.far is not defined");
}

TEST_F(ScriptingState, AnImageWithoutVirtualSectionsHasNoFirmwareAndNoAcr) {
  const int handle = m_state.open_part("gappy_a");
  EXPECT_EQ(m_state.get_firmware_data(handle, "boot"), "CANNOT_FIND_SETTING");
  EXPECT_TRUE(m_state.list_firmware_settings(handle).empty());
  EXPECT_TRUE(m_state.list_acr_sections(handle).empty());
  EXPECT_EQ(m_state.get_acr_register_value(handle, "sec1", 4), "-1");
  EXPECT_FALSE(m_state.set_acr_register_value(handle, "sec1", 4, 5));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(m_state.set_firmware_data(handle, "boot", "AB"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FAIL: Unable to find vsection boot\n");
  EXPECT_EQ(m_state.get_metadata_value(handle, "POFID"), "<UNDEFINED>");
}

TEST_F(ScriptingState, ShowsTheMetadataInLowerCaseHexadecimal) {
  const int handle = m_state.open_part("gappy_a");
  POF_ISECTORS& sectors = *static_cast<ASM2_ISTATE&>(m_state).get_device(handle)->get_sectors();
  sectors.set_bootloader(gen_as_bytes("\x01\xAB"));
  sectors.set_project_hash("\x01\xAB");
  sectors.set_pofid(0x1A2B);
  sectors.set_comment("as it stands");

  EXPECT_EQ(m_state.get_metadata_value(handle, "bootloader"), "01ab");
  EXPECT_EQ(m_state.get_metadata_value(handle, "project_hash"), "0x01ab");
  EXPECT_EQ(m_state.get_metadata_value(handle, "pofid"), "0x1a2b");
  const std::string query = "/metadata/" + std::to_string(handle);
  EXPECT_THAT(answer(query.c_str()), testing::MatchesRegex("bootloader = 01ab\ncomment = as it stands\ncreator = .*\n"
                                                           "device = gappy_a\nicd_device = .*\nicd_version = .*\n"
                                                           "pofid = 0x1a2b\nproject_hash = 0x01ab\n"));
  EXPECT_EQ(answer((query + "/comment").c_str()), "as it stands\n");
}

TEST_F(ScriptingState, WithoutAnInstanceNoBitCanBeReached) {
  const SCOPED_SETTING empty("write_empty_sof", "on");
  testing::internal::CaptureStdout();
  const int handle = m_state.open_part("gappy_a");
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("empty device is created"));

  constexpr const char* ERROR = "asm2 instance not available";
  EXPECT_INPUT_ERROR(m_state.get_bit(handle, "cell0", "mask_0"), ERROR);
  EXPECT_INPUT_ERROR(m_state.set_attribute(handle, "cell0", "mask", "11"), ERROR);
  EXPECT_INPUT_ERROR(m_state.get_bit_at_address_cram(handle, 0, 0), ERROR);
  EXPECT_INPUT_ERROR(m_state.get_max_cram_bdata(handle), ERROR);
  EXPECT_INPUT_ERROR(m_state.get_bit_at_address_beadbus(handle, 0, "cell0"), ERROR);
}

TEST_F(ScriptingState, AFamilyWithoutUidListsIsRefusedByGetUidsAndListsNothing) {
  EXPECT_INPUT_ERROR(m_state.get_uids("kor", "cell"), "Unrecognized device family");
  EXPECT_INPUT_ERROR(m_state.get_uids("kor", "nothing"), "Unrecognized device family");
  EXPECT_EQ(answer("/devices/kor/cell/uids"), "");
  EXPECT_EQ(answer("/devices/kor/blocks"),
            "# block(num_uids, num_attributes, num_bcm_bits, num_frba_bits)\nerror: Unrecognized device family");
  EXPECT_EQ(answer("/devices/gappy/cell/uids"),
            "Instances available at: CORE(0,0)\ncell0\nghost\n"
            "Instances available at: CORE(1,1)\ncore_1_1_cell0\ncore_1_1_ghost\n");
}

// A Tcl word keeps the symbol that it was found as, and must not carry it over to another device's names.
TEST_F(ScriptingState, TclWordsAnswerForTheDeviceOfTheirHandle) {
  const std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> interpreter(Tcl_CreateInterp(), Tcl_DeleteInterp);
  atcl_set_interpreter(interpreter.get());
  ASSERT_EQ(Asm2_Init(nullptr), TCL_OK);
  Tcl_Obj* const words[] = {Tcl_NewStringObj("::corvane::asm2::get_bit", -1), Tcl_NewIntObj(0),
                            Tcl_NewStringObj("cell0", -1), Tcl_NewStringObj("mask_1", -1)};
  for (Tcl_Obj* word : words) {
    Tcl_IncrRefCount(word);
  }
  const auto get_bit = [&](int handle, const std::string& uid) {
    Tcl_SetIntObj(words[1], handle);
    if (Tcl_GetString(words[2]) != uid) {
      Tcl_SetStringObj(words[2], uid.c_str(), -1);
    }
    const int code = Tcl_EvalObjv(interpreter.get(), 4, words, 0);
    return std::to_string(code) + ' ' + Tcl_GetStringResult(interpreter.get());
  };

  int handle = m_state.open_part("gappy_a");
  ASSERT_TRUE(m_state.set_bit(handle, "cell0", "mask_1", true));
  EXPECT_EQ(get_bit(handle, "cell0"), "0 1");
  ASSERT_TRUE(m_state.set_bit(handle, "cell0", "mask_1", false));
  EXPECT_EQ(get_bit(handle, "cell0"), "0 0");

  // Another device has a cell0 of its own, elsewhere, and no ghost.
  SAMPLE_DEVICE other("other", "orvik");
  other.m_parts = {{.m_user_string = "other_a"}};
  other.add_block_type("cell").in_section(CRAM, 2).add_vector("mask", 2);
  other.add_sector_type("default").add_section(CRAM, 4, 4).place("cell0", "cell", {{CRAM, 2, 2}});
  other.add_sector(CORE, 0, 0, "default");
  m_state.cleanup();
  sample_install_devices(m_folder.path(), {gappy_device(), other});
  handle = m_state.open_part("other_a");
  EXPECT_EQ(get_bit(handle, "cell0"), "1 asmm_sector.get_bit(ASMMDB_TYPE_DPOS(dpos.get_dpos()), bit) == true");
  ASSERT_TRUE(m_state.set_bit(handle, "cell0", "mask_1", true));
  EXPECT_EQ(get_bit(handle, "cell0"), "0 1");
  EXPECT_EQ(get_bit(handle, "ghost"), "1 Unknown uid = ghost, only cell0");

  for (Tcl_Obj* word : words) {
    Tcl_DecrRefCount(word);
  }
  atcl_set_interpreter(nullptr);
}

// A uid's word also keeps where the uid lies, which another device of the family does not share.
TEST_F(ScriptingState, TclWordsFindTheirUidInEachDeviceOfAFamily) {
  SAMPLE_DEVICE other("other", "orvik");
  other.m_parts = {{.m_user_string = "other_a"}};
  other.add_block_type("cell").in_section(CRAM, 2).add_vector("mask", 2);
  SAMPLE_SECTOR_TYPE& core = other.add_sector_type("default").add_section(CRAM, 4, 4);
  core.place("pad", "cell", {{CRAM, 0, 0}});
  core.place("cell0", "cell", {{CRAM, 2, 2}});
  other.add_sector(CORE, 0, 0, "default");
  sample_install_devices(m_folder.path(), {gappy_device(), other});

  const std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> interpreter(Tcl_CreateInterp(), Tcl_DeleteInterp);
  atcl_set_interpreter(interpreter.get());
  ASSERT_EQ(Asm2_Init(nullptr), TCL_OK);
  Tcl_Obj* const uid = Tcl_NewStringObj("cell0", -1);
  Tcl_IncrRefCount(uid);
  const auto get_bit = [&](int handle) {
    Tcl_Obj* const words[] = {Tcl_NewStringObj("::corvane::asm2::get_bit", -1), Tcl_NewIntObj(handle), uid,
                              Tcl_NewStringObj("mask_1", -1)};
    for (Tcl_Obj* word : words) {
      Tcl_IncrRefCount(word);
    }
    const int code = Tcl_EvalObjv(interpreter.get(), 4, words, 0);
    for (Tcl_Obj* word : words) {
      Tcl_DecrRefCount(word);
    }
    return std::to_string(code) + ' ' + Tcl_GetStringResult(interpreter.get());
  };

  // The other device's first placed block is pad, and its bit differs from cell0's.
  for (const auto& [part, first_uid] : {std::pair{"gappy_a", "cell0"}, std::pair{"other_a", "pad"}}) {
    const int handle = m_state.open_part(part);
    ASSERT_TRUE(m_state.set_bit(handle, first_uid, "mask_1", false)) << part;
    ASSERT_TRUE(m_state.set_bit(handle, "cell0", "mask_1", true)) << part;
    EXPECT_EQ(get_bit(handle), "0 1") << part;
    EXPECT_EQ(get_bit(handle), "0 1") << part;
    m_state.cleanup();  // an open part admits no other
  }

  Tcl_DecrRefCount(uid);
  atcl_set_interpreter(nullptr);
}

}  // namespace
