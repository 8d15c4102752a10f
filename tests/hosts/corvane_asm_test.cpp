// From a design file to a SOF, through the program and the shared libraries.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <sys/stat.h>

#include "asm2_iscripting0.h"
#include "assembly_fixture.h"
#include "design.pb.h"
#include "fio_sys.h"
#include "host_usage.h"
#include "pb_sys.h"
#include "pof_sys.h"
#include "sample_designs.h"
#include "sample_devices.h"
#include "sample_writer.h"
#include "tiny_device.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using ARGUMENTS = std::vector<std::string>;

std::ptrdiff_t count_lines(const std::string& text, std::string_view part) {
  return std::ranges::count_if(lines_of(text), [&](const std::string& line) { return line.find(part) != line.npos; });
}

// A design of one instance for the Orvik sample part.
std::string orvik_block(const char* sector, const char* uid, const char* type) {
  return "part: 'OV7A1'\n" + sector_text(sector, instance_text(uid, type));
}

// An example with each `from` replaced by `to`.
std::string edited_example(const char* example, const std::string& from, const std::string& to) {
  std::string design = read_file(source_path(example));
  for (std::size_t at = design.find(from); at != design.npos; at = design.find(from, at + to.size())) {
    design.replace(at, from.size(), to);
  }
  return design;
}

// "top.design:LINE:COLUMN" of the first `text` in a design.
std::string place_of(const std::string& design, const std::string& text) {
  const std::size_t at = design.find(text);
  const auto line = std::count(design.begin(), design.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  const std::size_t line_start = design.rfind('\n', at) + 1;  // 0 on the first line
  return msg_text("top.design:%d:%u", line, at - line_start + 1);
}

class CorvaneAsm : public ::testing::Test {
 protected:
  PROGRAM_RESULT assemble(const std::string& design, ARGUMENTS options = {}) {
    options.insert(options.end(), {m_folder.write("top.design", design), "-o", m_sof});
    return run_host("corvane_asm", options);
  }

  std::string sof_of(const std::string& design, const ARGUMENTS& options = {}) {
    const PROGRAM_RESULT result = assemble(design, options);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_file(m_sof);
  }

  TEMP_FOLDER m_folder;
  std::string m_sof = m_folder.path("top.sof");
};

TEST_F(CorvaneAsm, TheExampleDoesWhatItsCommentsSay) {
  std::string design = read_file(source_path("examples/orvik.design"));
  const PROGRAM_RESULT before = assemble(design);
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.err, "");
  const auto hash = [](const std::string& name) { return MatchesRegex(name + " hash: [0-9a-fA-F]{64}"); };
  const std::vector<std::string> hashes = lines_of(before.out);
  ASSERT_THAT(hashes, ElementsAre(hash("CVP"), hash("IO"), hash("HPIO"), hash("CRAM")));

  design.replace(design.find("0110100110010110"), 1, "1");
  EXPECT_THAT(lines_of(assemble(design).out),
              ElementsAre(hashes[0], hashes[1], hashes[2], AllOf(hash("CRAM"), ::testing::Ne(hashes[3]))));

  sample_use_devices(sample_devices_directory());
  ASM2_ISCRIPTING0& scripting = *asm2_get_iscripting0();
  const int handle = scripting.open_sof(m_sof.c_str());
  std::string mask;
  for (int bit = 0; bit < 16; ++bit) {
    mask += scripting.get_bit_at_address_cram(handle, 8 + bit / 8, bit % 8) ? '1' : '0';
  }
  EXPECT_EQ(mask, "1110100110010110");
  scripting.cleanup();
}

class CorvaneAsmOnEachFamily : public CorvaneAsm, public ::testing::WithParamInterface<SAMPLE_DEVICE (*)()> {};

INSTANTIATE_TEST_SUITE_P(, CorvaneAsmOnEachFamily, ::testing::Values(sample_orvik, sample_brismark, sample_maudric));

TEST_P(CorvaneAsmOnEachFamily, EveryAssemblerAndThreadCountGivesTheSameSof) {
  PB::DESIGN design = sample_random_design(GetParam()());
  const std::string whole = pb_serialize(design);
  const std::string reference = sof_of(whole, {"--set", "asm_max_threads=1"});
  EXPECT_TRUE(sof_of(whole, {"--set", "asm_max_threads=8"}) == reference);
  EXPECT_TRUE(sof_of(whole, {"--set", "asm_max_threads=8", "--set", "asm2_bcm_assemble_compare=on"}) == reference);

  // The deprecated assembler knows the first sector only.
  ASSERT_EQ(design.sector(0).name(), "CORE_0_0");
  design.mutable_sector()->DeleteSubrange(1, design.sector_size() - 1);
  const std::string first_sector = sof_of(pb_serialize(design));
  EXPECT_TRUE(sof_of(pb_serialize(design), {"--set", "asm2_bcm_assemble_a2b=off"}) == first_sector);

  design.clear_sector();
  EXPECT_FALSE(sof_of(pb_serialize(design)) == first_sector);
}

TEST_F(CorvaneAsm, ASofReadsBackPlainOrCompressed) {
  const std::string design = pb_serialize(sample_random_design(sample_orvik()), PB_FORM::TEXT) + R"(
      vsection { name: "NOTES" type: 4 subtype: 40 data: "a\000b" }
      project { user_code: 0x1234 configuration_scheme: 3 design_hash: "\001\002" use_sof1_header: true
                tracelet_crc: "BEEF" tracelet_debug_files: "probe.txt" encrypted_ip { code: "K" core_strings: "fft," })";
  sample_use_devices(sample_devices_directory());
  TEST_ASSEMBLY expected(design + '}');
  expected.assemble();
  const POF_ISECTORS& assembled = *expected.image().get_sectors();

  for (const bool compress : {false, true}) {
    EXPECT_EQ(sof_of(design + (compress ? "compress_output_files: true }" : "}")).starts_with("\x1f\x8b"), compress);
    const std::unique_ptr<ASM2_IDEVICE> image(expected.image().get_asm2_itype_device().create_idevice());
    ASSERT_TRUE(image->read_sof(FIO_PATH(m_sof))) << msg_last_error();
    const POF_ISECTORS& read = *image->get_sectors();

    EXPECT_TRUE(read == assembled);
    EXPECT_EQ(msg_text("%s %s %x %d %s %s", read.get_header(), read.get_device(), read.get_jtag_user_code(),
                       read.get_config_scheme(), read.get_tracelet_crc(), read.get_encrypted_ip_rilt_code()),
              "SOF_1 OV7A1 1234 3 BEEF K");
    EXPECT_EQ(read.get_project_hash(), "\001\002");

    std::map<std::string, std::string> vsections;
    for (std::size_t index = 0; index < read.get_vsections().get_n_vsections(); ++index) {
      const POF_IVSECTION& section = read.get_vsections().get_vsection(index);
      vsections[section.get_name()] = section.get_data();
    }
    EXPECT_EQ(vsections["NOTES"], std::string("a\0b", 3));
    EXPECT_EQ(vsections["TRACELET_DEBUG_FILES"], "probe.txt");
    EXPECT_EQ(vsections["ENCRYPTED_IP_CORE_STRINGS"], "fft");
  }
}

TEST_F(CorvaneAsm, AnInputErrorIsOneLineAndLeavesTheOutputAlone) {
  const auto lab = [](const char* setting) {
    return "part: 'OV7A1' " + sector_text("CORE_0_0", instance_text("x0y0_lab0", "logic", {setting}));
  };
  // A block of a region, misspelt, unset, or of a sector that no region holds.
  const auto blinky = [](const std::string& block) {
    return edited_example("examples/pr/base.design", "block: \"x0y0_lab1\"", "block: \"" + block + '"');
  };
  const std::string misspelt_static = edited_example("examples/pr/base.design", "name: \"static\" block: \"x0y0_lab0\"",
                                                     "name: \"static\" block: \"x5y0_lab0\"");
  const std::string misspelt_asd =
      edited_example("examples/asd.design", "block: \"x1y0_ram0\"", "block: \"x9y9_ram0\"");
  // What a region would take and do nothing with: a tile without HSLP bits, a RAM without ERAM bits, and what only
  // partial reconfiguration reads, in ASD regions.
  const std::string logic_ram =
      edited_example("examples/pr/base.design", "pr {", "pr {\n  initialized_ram: \"x0y0_lab0\"");
  const std::string velshar_tile =
      edited_example("examples/velshar.design", "routing_node { element: 4 parent: 4 }",
                     "routing_node { element: 4 parent: 4 }\npr { partition { name: \"static\" block: \"lab0\" }\n"
                     "     partition { name: \"a\" block: \"lab1\" power_tile: \"lab0\" } }");
  const auto asd = [](const std::string& partition) {
    return edited_example("examples/asd.design", "partition { name: \"5\" block: \"x0y0_lab1\" }", partition);
  };
  const std::string asd_revision =
      asd("partition { name: \"5\" block: \"x0y0_lab1\" revision { base_msf_path: \"top.msf\" } }");
  // A revision's files go beside the SOF, under a plain file name.
  const auto revision_named = [](const char* example, const char* field, const std::string& name) {
    return edited_example(example, std::string(field) + " {",
                          std::string(field) + " {\n  revision_name: \"" + name + '"');
  };
  const std::string up_pmsf = revision_named("examples/pr/base.design", "pr", "../up.pmsf");
  const std::string absolute_pmsf = revision_named("examples/pr/base.design", "pr", "/tmp/rn.pmsf");
  const std::string escape_smh = revision_named("examples/asd.design", "asd", "../escape.smh");
  const std::string asd_restricted =
      asd("partition { name: \"5\" block: \"x0y0_lab1\" restricted_block { uid: \"x0y0_lab1\" } }");
  // A slip that is placed at its own line, not at its instance's.
  const std::string misspelt_attribute =
      edited_example("examples/orvik.design", "name: \"mode\" value: \"NORMAL\"", "name: \"mdoe\" value: \"NORMAL\"");
  const std::string asd_ram = edited_example("examples/asd.design", "asd {", "asd {\n  initialized_ram: \"x1y0_ram0\"");
  // A power tile of the blinky region, and an initialized RAM of the design.
  const auto tile = [](const std::string& uid) {
    return edited_example("examples/pr/base.design", "block: \"x0y0_lab1\"",
                          "block: \"x0y0_lab1\" power_tile: \"" + uid + '"');
  };
  const std::string misspelt_ram =
      edited_example("examples/pr/base.design", "pr {", "pr {\n  initialized_ram: \"x1y0_rm0\"");
  // Wire type 7 in its first byte: no protobuf message.
  const std::string garbage_options =
      edited_example("examples/orvik.design", R"(data: "\n\016\010\001 \001*\010serdes_a")", R"(data: "garbage")");
  // Beside the folder, which must hold only the design afterwards.
  const TEMP_FOLDER settings;
  const std::string out_of_range = settings.write("range.ini", "asm2_pof = on\nfbgen_ov_bbus_iph_dly = -1\n");
  // The ACR example with a file of one configurable register; `end` closes the file.
  const auto acr = [&settings](const char* name, const std::string& settings_text, const char* end = "</register>") {
    const std::string xml = settings.write(
        name, "<registers>\n<register><tags><configurable/></tags>" + settings_text + end + "</registers>");
    return std::pair{edited_example("examples/acr.design", "\"acr.xml\"", '"' + xml + '"'), xml};
  };
  const auto [acr_unplaced, unplaced_xml] = acr("unplaced.xml", "<size>32</size><value>1</value>");
  const auto [acr_no_number, no_number_xml] =
      acr("no_number.xml", "<absolute_address>0xZZ</absolute_address><size>32</size><value>1</value>");
  const auto [acr_damaged, damaged_xml] = acr("damaged.xml", "<size>32</size>", "");
  struct CASE {
    std::string design;
    ARGUMENTS options;
    std::string error;
  };
  const CASE cases[]{
      {misspelt_static,
       {},
       place_of(misspelt_static, "block: \"x5y0_lab0\"") +
           ": partition static: block x5y0_lab0 is no instance of the design, only x0y0_lab0, x0y0_lab1, x1y0_ram0, "
           "x0y0_router0"},
      {blinky("x0y00lab1"),
       {},
       place_of(blinky("x0y00lab1"), "block: \"x0y00lab1\"") +
           ": partition blinky: block x0y00lab1 is no instance of the design, only x0y0_lab1, x0y0_lab0, x1y0_ram0, "
           "x0y0_router0"},
      {blinky("x0y0_lab3"), {}, "partition blinky: block x0y0_lab3 of sector CORE_0_0 has no instance in the design"},
      {blinky("x0y0_lab0"),
       {},
       place_of(blinky("x0y0_lab0"), "block: \"x0y0_lab0\" revision") +
           ": partition blinky: block x0y0_lab0 lies in partition static already, and a block lies in at most one PR "
           "region"},
      {blinky("io_pad0_0"),
       {},
       "partition blinky: block io_pad0_0 lies in sector IO_0_0, and a region holds only blocks of the core sectors"},
      {misspelt_asd,
       {},
       place_of(misspelt_asd, "block: \"x9y9_ram0\"") +
           ": partition root: block x9y9_ram0 is no instance of the design, only x1y0_ram0, x0y0_lab0, x0y0_lab1, "
           "x0y0_router0"},
      {tile("x0y0_lab9"),
       {},
       place_of(tile("x0y0_lab9"), "power_tile") +
           ": partition blinky: power tile x0y0_lab9 is no block of part OV7A1, the nearest are x0y0_lab0, x0y0_lab1, "
           "x0y0_lab2, x0y0_lab3, "},
      {tile("io_pad0_0"),
       {},
       "partition blinky: power tile io_pad0_0 lies in sector IO_0_0, and a region holds only blocks of the core "
       "sectors"},
      {misspelt_ram,
       {},
       place_of(misspelt_ram, "initialized_ram") +
           ": initialized RAM: block x1y0_rm0 is no instance of the design, only x1y0_ram0, x0y0_lab0, x0y0_lab1, "
           "x0y0_router0"},
      {tile("x0y0_lab2"),
       {},
       place_of(tile("x0y0_lab2"), "power_tile") +
           ": partition blinky: power tile x0y0_lab2 is no power tile: part OV7A1 has none, as no block type of it "
           "makes HSLP bits"},
      {velshar_tile,
       {},
       place_of(velshar_tile, "power_tile") +
           ": partition a: power tile lab0 is no power tile: its type logic makes no HSLP bits, only power0, power1"},
      {logic_ram,
       {},
       place_of(logic_ram, "initialized_ram") +
           ": initialized RAM: block x0y0_lab0 of type logic is no RAM: it has no ERAM bits to hold initial contents"},
      {asd_ram,
       {},
       place_of(asd_ram, "initialized_ram") +
           ": initialized RAM belongs to the PR regions, and an ASD region takes none"},
      {asd_revision,
       {},
       place_of(asd_revision, "revision") +
           ": partition 5: a revision belongs to a PR region, and an ASD region takes none"},
      {up_pmsf,
       {},
       place_of(up_pmsf, "revision_name") + ": revision name ../up.pmsf is no plain file name: it holds a /"},
      {absolute_pmsf, {}, "revision name /tmp/rn.pmsf is no plain file name: it holds a /"},
      {escape_smh,
       {},
       place_of(escape_smh, "revision_name") + ": revision name ../escape.smh is no plain file name: it holds a /"},
      {asd_restricted,
       {},
       place_of(asd_restricted, "restricted_block") +
           ": partition 5: restricted blocks belong to PR regions, and an ASD region takes none"},
      {"part: 'OV7A1'\nsector { nmae: 'x' }", {}, "top.design:2:14: a sector has no field named \"nmae\""},
      {"# Notes\nThe design is below.\n", {}, "top.design:2:5: not a design file: a design has no field named \"The\""},
      {"\x01\x02\x03", {}, "top.design: damaged, or no design file"},
      // Slips in a design, each at its own place.
      {"part: 'OV7A1'\nsector {\n  name: 'CORE_0_0'\n",
       {},
       "top.design:4:1: Expected identifier, got the end of the file (a } is missing)"},
      {"part: OV7A1", {}, "top.design:1:7: Expected string, got: OV7A1 (a text goes in double quotes: \"OV7A1\")"},
      {misspelt_attribute,
       {},
       place_of(misspelt_attribute, "attribute { name: \"mdoe\"") +
           ": sector CORE_0_0: instance x0y0_lab0: block type logic has no attribute \"mdoe\", the nearest are mode, "},
      {"part: 'OV9'", {}, "unknown part \"OV9\""},
      {"part: 'kg1a1'", {}, "top.design: part KG1A1 is not supported"},
      {orvik_block("CORE_7_7", "x0y0_lab0", "logic"),
       {},
       "top.design:2:1: sector CORE_7_7: part OV7A1 has no such sector, the nearest are CORE_0_0, CORE_0_1, "
       "CORE_1_0, "},
      {orvik_block("HSSI_0_0", "hssi0a_lane", "serdes"),
       {},
       "sector HSSI_0_0: part OV7A1 has no such sector, the nearest are HSSI_0_0_serdes_a, HSSI_0_0_serdes_b, "},
      {orvik_block("CORE_0_0", "x9y9_lab1", "logic"),
       {},
       "top.design:3:1: sector CORE_0_0: instance x9y9_lab1: its uid is no block of the sector, the nearest are "
       "x0y0_lab1, x0y0_lab0, x0y0_lab2, x0y0_lab3, "},
      {orvik_block("CORE_0_0", "lab0", "logic"),
       {},
       "instance lab0: its uid is no block of the sector; in this sector it is x0y0_lab0"},
      {orvik_block("CORE_0_1", "twin", "logic"),
       {},
       "sector CORE_0_1: instance twin: its uid is no block of the sector; in this sector it is x0y1_twin"},
      {orvik_block("CORE_0_0", "x0y0_lab0", "logicx"),
       {},
       "instance x0y0_lab0: its type logicx is no block type of part OV7A1, the nearest are logic, "},
      {orvik_block("CORE_0_0", "x0y0_lab0", "ram"),
       {},
       "instance x0y0_lab0: its uid is a block of type logic, not ram"},
      {lab("mode=FAST"), {}, "instance x0y0_lab0: attribute mode: it has no value \"FAST\""},
      {lab("lut_mask=0110"), {}, "instance x0y0_lab0: attribute lut_mask: it is 16 bits wide"},
      {"part: 'OV7A1' " + sector_text("CORE_0_0", instance_text("x0y0_probe0", "probe", {"anything=GOES"})),
       {},
       "instance x0y0_probe0: its type probe has no attributes that a design can set"},
      {lab("mode=NORMAL"), {"--set", "asm_max_threads=many"}, "asm_max_threads"},
      {lab("mode=NORMAL"), {"--ini", m_folder.path("no.ini")}, "no.ini"},
      {garbage_options,
       {},
       place_of(garbage_options, "vsection {") + ": vsection OPTIONS: its data is no options record"},
      {acr_unplaced, {}, unplaced_xml + ":2:11: a configurable register has no absolute_address"},
      {acr_no_number, {}, no_number_xml + ":2:57: absolute_address \"0xZZ\" is no hexadecimal number of 64 bits"},
      {acr_damaged, {}, "File format error: " + damaged_xml + " -- Error Count: 1 -- " + damaged_xml + ":2:"},
      {lab("mode=NORMAL"), {"--set", "asm2_pof=maybe"}, "The setting asm2_pof must be on or off, not \"maybe\""},
      {lab("mode=NORMAL"),
       {"--set", "fbgen_ov_bbus_iph_dly=-2147483648"},
       "The setting fbgen_ov_bbus_iph_dly must be a number from 0 to 4294967295, not \"-2147483648\""},
      {lab("mode=NORMAL"),
       {"--ini", out_of_range},
       out_of_range + ": The setting fbgen_ov_bbus_iph_dly must be a number from 0 to 4294967295, not \"-1\""},
      {lab("mode=NORMAL"), {"--ini", "/dev/zero"}, "/dev/zero: a settings file has at most 1048576 bytes"},
      {lab("mode=NORMAL"), {"--devices", m_folder.path("nowhere")}, "nowhere/parts.catalogue"},
  };
  for (const bool output_exists : {false, true}) {
    for (const CASE& refused : cases) {
      const PROGRAM_RESULT result = assemble(refused.design, refused.options);
      EXPECT_EQ(result.status, 1) << refused.error;
      EXPECT_THAT(lines_of(result.err), ElementsAre(AllOf(StartsWith("Error: "), HasSubstr(refused.error))));
    }
    // No region's mask file nor sensitivity map either.
    if (output_exists) {
      EXPECT_EQ(read_file(m_sof), "earlier");
    } else {
      EXPECT_THAT(m_folder.list(), ElementsAre("top.design"));
      m_folder.write("top.sof", "earlier");
    }
  }
}

// A region's name from the design reaches the terminal escaped, in its hash and in the line of its file, which keeps
// the name as it is.
TEST_F(CorvaneAsm, PrintsARegionsNameEscaped) {
  const PROGRAM_RESULT result =
      assemble(edited_example("examples/pr/base.design", "name: \"blinky\"", "name: \"bl\\2332Jinky\""));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(m_folder.path("bl\2332Jinky.pmsf")));
  const std::vector<std::string> lines = lines_of(result.out);
  EXPECT_THAT(lines, Contains(StartsWith("PMSF bl\\x9b2Jinky hash: ")));
  EXPECT_THAT(lines, Contains("PR bitstream ID = 0x1 ; " + m_folder.path("bl\\x9b2Jinky.pmsf")));
  EXPECT_EQ(result.out.find('\233'), std::string::npos);
}

// A name comes before the others when it begins or ends with the wrong one, as one cut short or without its place
// prefix; the others follow by the letters to change in the wrong one, and those as far in name order.
TEST_F(CorvaneAsm, NamesTheNearestNamesFirst) {
  const std::pair<std::string, const char*> cases[]{
      {orvik_block("CORE_0_0", "y0_twin", "logic"), "x0y0_twin, x0y0_spine, x0y0_tap0, x0y0_tap1, x0y0_lab0"},
      {orvik_block("CORE_0_0", "x0y0_lab", "logic"), "x0y0_lab0, x0y0_lab1, x0y0_lab2, x0y0_lab3, x0y0_ram0"},
      {orvik_block("CORE_0_0", "x9y9_lab1", "logic"), "x0y0_lab1, x0y0_lab0, x0y0_lab2, x0y0_lab3, x0y0_ram1"},
      {orvik_block("HSSI_0_0", "hssi0a_lane", "serdes"),
       "HSSI_0_0_serdes_a, HSSI_0_0_serdes_b, HNOC_0_0, AIB_0_0, CORE_0_0"},
      {orvik_block("CORE_7_7", "x0y0_lab0", "logic"), "CORE_0_0, CORE_0_1, CORE_1_0, IO_0_0, AIB_0_0"},
      {orvik_block("CORE", "x0y0_lab0", "logic"), "CORE_0_0, CORE_0_1, CORE_1_0, IO_0_0, PIO_0_1"},
      {orvik_block("CORE_0_0", "x0y0_lab0", "logicx"), "logic, io_pad, router, bead, bridge"},
  };
  for (const auto& [design, nearest] : cases) {
    EXPECT_THAT(lines_of(assemble(design).err), ElementsAre(EndsWith(std::string(", the nearest are ") + nearest)));
  }
}

TEST_F(CorvaneAsm, TheOrvikExampleForTheMaudricPartNamesItsFirstUid) {
  std::string design = read_file(source_path("examples/orvik.design"));
  design.replace(design.find("OV7A1"), 5, "MD2A1");
  const PROGRAM_RESULT result = assemble(design);
  EXPECT_EQ(result.status, 1);
  // The one core sector of that part has uids without the x0y0_ place prefix.
  EXPECT_THAT(result.err, HasSubstr(place_of(design, "instance {") +
                                    ": sector CORE_0_0: instance x0y0_lab0: its uid is no block of the sector, the "
                                    "nearest are lab0, lab1, lab2, lab3, spare_lab\n"));
  EXPECT_THAT(m_folder.list(), ElementsAre("top.design"));
}

TEST_F(CorvaneAsm, AMissingFolderIsPrintedOnceBeforeTheWork) {
  m_sof = m_folder.path("no/such/folder.sof");
  const PROGRAM_RESULT result = assemble("part: 'MD2A1'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(lines_of(result.err), ElementsAre("Error: The folder " + m_folder.path("no/such") + " of the output " +
                                                m_sof + " does not exist; create it first"));
}

TEST_F(CorvaneAsm, AWriteCutShortLeavesTheEarlierSofWholeAndExitsWithOne) {
  std::string design = read_file(source_path("examples/orvik.design"));
  const std::string earlier = sof_of(design);
  design.replace(design.find("0110100110010110"), 1, "1");
  const PROGRAM_RESULT result = [&] {
    const std::string path = m_folder.write("top.design", design);
    const SCOPED_FILE_SIZE_LIMIT limit(earlier.size() / 2);
    return run_host("corvane_asm", {path, "-o", m_sof});
  }();
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(AllOf(StartsWith("Error (23734)"), HasSubstr(m_sof)), "    File too large"));
  EXPECT_EQ(read_file(m_sof), earlier);
  EXPECT_THAT(m_folder.list(), ElementsAre("top.design", "top.sof"));
}

// The first generation's SOF and sensitivity map have writers of their own, which say why a write fails below the
// numbered message. A disk that fills up is what only the write finds: the sensitivity map is written before the SOF.
TEST_F(CorvaneAsm, AFailedFirstGenerationWriteSaysWhy) {
  const std::string velshar = read_file(source_path("examples/velshar.design"));
  const std::string with_map =
      velshar +
      R"(asd { partition { name: "root" block: "lab0" block: "lab1" } partition { name: "3" block: "lab0" } })";
  const auto failed = [](const std::string& path) {
    return std::vector<Matcher<std::string>>{AllOf(StartsWith("Error (23734)"), HasSubstr('"' + path + '"')),
                                             "    File too large"};
  };
  const TEMP_FOLDER folder;
  const std::string sof = folder.path("top.sof");
  const std::string map = folder.path("top.smh");
  struct CASE {
    std::string design;
    std::size_t limit;
    std::vector<Matcher<std::string>> lines;
  };
  std::vector<Matcher<std::string>> both = failed(map);
  for (Matcher<std::string> line : failed(sof)) {
    both.push_back(line);
  }
  // Room for the messages, which go to a file too, but for neither of the outputs.
  constexpr std::size_t ROOM = 4096;
  const CASE cases[]{{velshar, ROOM, failed(sof)}, {with_map, ROOM, both}};
  for (const CASE& blocked : cases) {
    const std::string design = folder.write("top.design", blocked.design);
    const PROGRAM_RESULT result = [&] {
      const SCOPED_FILE_SIZE_LIMIT limit(blocked.limit);
      return run_host("corvane_asm", {design, "-o", sof});
    }();
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(lines_of(result.err), ElementsAreArray(blocked.lines));
    EXPECT_THAT(folder.list(), ElementsAre("top.design"));
  }
}

// Replaces the first `from` of a design by `to`.
std::string edited(std::string design, const std::string& from, const std::string& to) {
  design.replace(design.find(from), from.size(), to);
  return design;
}

// The outputs are the SOF and the region files beside it; the inputs the design, the ini file and the files that the
// design names, those of a base revision too. Each refusal comes before any work, as one line, and changes no file.
TEST_F(CorvaneAsm, RefusesAnOutputThatIsAnInputOrHasNoFolder) {
  const std::string blink = read_file(source_path("examples/pr/blink.design"));
  const std::string base = m_folder.write("base.design", read_file(source_path("examples/pr/base.design")));
  m_folder.write("blink.design", blink);
  // Its region is verified against the base revision's mask files, which go by the name of its own.
  m_folder.write("verified.design", edited(edited(blink, "pr {", "pr { revision_name: 'next.pmsf'"),
                                           "pr_bitstream_id: 0xFFFFFFFF00000002", "base_msf_path: 'base/blinky.msf'"));
  // Its static mask file is named as the base revision's is.
  m_folder.write("renamed.design", edited(blink, "pr {", "pr { revision_name: 'top.pmsf'"));
  m_folder.write("asd.design", read_file(source_path("examples/asd.design")));
  // Its sensitivity map is named as the SOF that the table gives it.
  m_folder.write("named.design",
                 edited(read_file(source_path("examples/asd.design")), "asd {", "asd { revision_name: 'out.sof'"));
  std::filesystem::create_directories(m_folder.path("taken/blinky.pmsf"));
  std::filesystem::create_symlink(m_folder.path("nowhere/top.sof"), m_folder.path("dangling.sof"));
  m_folder.write("acr.design", read_file(source_path("examples/acr.design")));
  m_folder.write("acr.xml", read_file(source_path("examples/acr.xml")));
  // An ini file that has the name of a sensitivity map.
  m_folder.write("settings.smh", "");
  std::filesystem::create_symlink("blink.design", m_folder.path("link.design"));
  std::filesystem::create_directory(m_folder.path("base"));
  ASSERT_EQ(run_host("corvane_asm", {base, "-o", m_folder.path("base/top.sof")}).status, 0);
  m_folder.write("folder_acr.design",
                 "part: 'OV7A1' project { acr_configuration_file: '" + m_folder.path("base") + "' }");
  // A sparse file one byte larger than protobuf parses, in a folder of its own that the table does not read through.
  const TEMP_FOLDER elsewhere;
  const std::string large_design = elsewhere.write("large.design", "");
  std::filesystem::resize_file(large_design, std::uint64_t{2} << 30);
  const std::string loop = elsewhere.path("loop.sof");
  std::filesystem::create_symlink("loop.sof", loop);

  const auto in = [this](const char* name) { return m_folder.path(name); };
  struct CASE {
    ARGUMENTS arguments;
    std::string error;
  };
  const CASE cases[]{
      {{in("blink.design"), "-o", in("blink.design")},
       "The output " + in("blink.design") +
           " is the same file as the "
           "input " +
           in("blink.design")},
      {{in("blink.design"), "-o", in("link.design")}, "The output " + in("link.design") + " is the same file"},
      {{in("link.design"), "-o", in("blink.design")}, "is the same file as the input " + in("link.design")},
      {{in("blink.design"), "-o", in("base/top.sof")}, "The output " + in("base/top.sof") + " is the same file"},
      {{in("renamed.design"), "-o", in("base/other.sof")},
       "The output " + in("base/top.static.msf") + " is the same file as the input " + in("base/top.static.msf")},
      {{in("verified.design"), "-o", in("base/next.sof")},
       "The output " + in("base/blinky.pmsf") + " is the same file as the input " + in("base/blinky.pmsf")},
      {{in("asd.design"), "-o", in("settings.sof"), "--ini", in("settings.smh")},
       "The output " + in("settings.smh") + " is the same file as the input " + in("settings.smh")},
      {{in("acr.design"), "-o", in("acr.xml")}, "The output " + in("acr.xml") + " is the same file as the input"},
      {{in("base.design"), "-o", in("fresh/top.sof")},
       "The folder " + in("fresh") + " of the output " + in("fresh/top.sof") + " does not exist; create it first"},
      {{in("asd.design"), "-o", in("acr.xml/top.sof")}, in("acr.xml") + " is no folder"},
      // What the writer would find only as it fails is told before the work.
      {{in("base.design"), "-o", in("taken/top.sof")}, "The output " + in("taken/blinky.pmsf") + " is a folder"},
      {{in("asd.design"), "-o", in("base")}, "The output " + in("base") + " is a folder"},
      {{in("asd.design"), "-o", in("dangling.sof")},
       "The output " + in("dangling.sof") + " is a symbolic link to " + in("nowhere/top.sof") + ", whose folder " +
           in("nowhere") + " does not exist"},
      {{in("asd.design"), "-o", loop}, "The output " + loop + " is a loop of symbolic links"},
      // No two files of a run are one file.
      {{in("base.design"), "-o", in("base/blinky.pmsf")},
       "The output " + in("base/blinky.pmsf") + " and the region file " + in("base/blinky.pmsf") +
           " of the run are one file, which the run would write twice; give one of them another name"},
      {{in("asd.design"), "-o", in("asd.smh")},
       "The output " + in("asd.smh") + " and the region file " + in("asd.smh") + " of the run are one file"},
      {{in("named.design"), "-o", in("out.sof")},
       "The output " + in("out.sof") + " and the region file " + in("out.sof") + " of the run are one file"},
      {{in("base.design"), "-o", "/dev/null"},
       "The output /dev/null is no regular file, and /dev/null.static.msf would be written beside it"},
      {{in("asd.design"), "-o", "/dev/null"}, "The output /dev/null is no regular file, and /dev/"},
      {{in("nosuch.design"), "-o", in("top.sof")},
       in("nosuch.design") + ": cannot open the file: No such file or directory"},
      {{in("base"), "-o", in("top.sof")}, in("base") + " is a folder, not a design file"},
      {{in("folder_acr.design"), "-o", in("top.sof")}, in("base") + " is a folder, not a file"},
      {{large_design, "-o", in("top.sof")},
       large_design + " is 2147483648 bytes long, more than the 2147483647 bytes that a design file can be"},
      // One wording for every missing input.
      {{"--script", in("nosuch.tcl")}, in("nosuch.tcl") + ": cannot open the file: No such file or directory"},
      {{in("base.design"), "-o", in("top.sof"), "--ini", in("nosuch.ini")},
       in("nosuch.ini") + ": cannot open the file: No such file or directory"},
      {{"--script", in("base")}, in("base") + " is a folder, not a Tcl script"},
      // A path is shown with what a terminal would act on escaped.
      {{in("no\x1b[2Jsuch.design"), "-o", in("top.sof")},
       in("no\\x1b[2Jsuch.design") + ": cannot open the file: No such file or directory"},
  };
  for (const CASE& refused : cases) {
    expect_host_refuses("corvane_asm", refused.arguments, refused.error, m_folder);
  }
}

// An error of Tcl that is a numbered message is printed with its own head alone, from a command and from a script.
TEST_F(CorvaneAsm, PrintsATclErrorThatIsAMessageOnce) {
  const std::string missing = m_folder.path("nosuch.sof");
  const std::string script = m_folder.write("open.tcl", "open_sof " + missing + '\n');
  const std::string message = "Error (23732): Failed to open input file \"" + missing + "\" for reading. " + missing +
                              ": cannot open the file: No such file or directory";
  const std::map<std::string, std::string> before = m_folder.contents();
  const PROGRAM_RESULT command = run_host("corvane_asm", {"--run", "open_sof", missing});
  EXPECT_EQ(command.status, 1);
  EXPECT_THAT(lines_of(command.err), ElementsAre(message));
  const PROGRAM_RESULT from_script = run_host("corvane_asm", {"--script", script});
  EXPECT_EQ(from_script.status, 1);
  EXPECT_THAT(lines_of(from_script.err), ElementsAre(message, "    while executing", "\"open_sof " + missing + '"',
                                                     "    (file \"" + script + "\" line 1)"));
  EXPECT_TRUE(m_folder.contents() == before);
}

// The device files and the script that a run reads are its inputs too. Those that it reads before the work are refused
// before it; the others by the writer, in the place of the write.
TEST_F(CorvaneAsm, RefusesAnOutputOverAFileThatTheRunReads) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/orvik.design")));
  const std::string devices = m_folder.path("devs");
  std::filesystem::copy(sample_devices_directory(), devices, std::filesystem::copy_options::recursive);
  const std::string catalogue = devices + "/parts.catalogue";
  const std::string database = devices + "/14nm/ov7/ov7_asmm.ddb";
  for (const std::string& input : {catalogue, database}) {
    expect_host_refuses("corvane_asm", {design, "--devices", devices, "-o", input},
                        "The output " + input + " is the same file as the input " + input, m_folder);
  }

  const std::map<std::string, std::string> before = m_folder.contents();
  const std::string format = devices + "/14nm/ov7/sof_meta.pb";
  const PROGRAM_RESULT over_format = run_host("corvane_asm", {design, "--devices", devices, "-o", format});
  EXPECT_EQ(over_format.status, 1);
  // The writer finds it, before it writes.
  EXPECT_THAT(lines_of(over_format.err),
              ElementsAre("Error: The output " + format + " is the same file as the input " + format +
                          ", which writing it would destroy; give another output path"));
  EXPECT_TRUE(m_folder.contents() == before);

  const std::string script = m_folder.write(
      "edit.tcl", "set image [open_sof " + m_folder.path("example.sof") + "]\nwrite_sof $image [info script]\n");
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_folder.path("example.sof")}).status, 0);
  const std::map<std::string, std::string> with_sof = m_folder.contents();
  const PROGRAM_RESULT over_script = run_host("corvane_asm", {"--script", script});
  EXPECT_EQ(over_script.status, 1);
  EXPECT_THAT(over_script.err, HasSubstr("is the same file as the input " + script));
  EXPECT_TRUE(m_folder.contents() == with_sof);
}

TEST_F(CorvaneAsm, WritesTheSofStraightThroughToADeviceOrAFifo) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/orvik.design")));
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_sof}).status, 0);
  const std::string expected = read_file(m_sof);

  const PROGRAM_RESULT to_null = run_host("corvane_asm", {design, "-o", "/dev/null"});
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  const std::string fifo = m_folder.path("top.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  const PROGRAM_RESULT to_fifo = run_host("corvane_asm", {design, "-o", fifo});
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_TRUE(received == expected);
}

// A script's SOF is read once, so a FIFO serves as well as a file; but the first generation's reader opens the file
// again by its path, and a FIFO would have nothing more to give.
TEST_F(CorvaneAsm, AScriptOpensASecondGenerationSofFromAFifoOnly) {
  const std::string fifo = m_folder.path("top.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = m_folder.write("read.tcl", "puts [get_part_name [open_sof " + fifo + "]]\n");
  const std::pair<const char*, const char*> cases[]{
      {"examples/orvik.design", nullptr},
      {"examples/velshar.design", "It is a SOF of the first generation, which must be a regular file"},
  };
  for (const auto& [example, refusal] : cases) {
    const std::string design = m_folder.write("top.design", read_file(source_path(example)));
    ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_sof}).status, 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << read_file(m_sof); });
    const PROGRAM_RESULT result = run_host("corvane_asm", {"--script", script});
    writer.join();
    if (refusal == nullptr) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, "OV7A1\n");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_THAT(result.err, HasSubstr(refusal));
    }
  }
}

TEST_F(CorvaneAsm, AStandardOutputHoldsTheSofAlone) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/orvik.design")));
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_sof}).status, 0);
  const ARGUMENTS words{"/bin/sh", "-c", "\"$0\" \"$1\" -o /dev/stdout | cat", build_path("bin/corvane_asm"), design};
  const PROGRAM_RESULT piped = run_program(words);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == read_file(m_sof));
  EXPECT_THAT(lines_of(piped.err), ElementsAre(StartsWith("CVP hash: "), StartsWith("IO hash: "),
                                               StartsWith("HPIO hash: "), StartsWith("CRAM hash: ")));
}

// A missing ACR file is posted and the assembly goes on, so that every error is told; but a run with errors writes no
// file, and the SOF of an earlier run stays.
TEST_F(CorvaneAsm, APostedErrorFailsTheRunAndWritesNoFile) {
  const std::string acr = read_file(source_path("examples/acr.design"));
  const std::string misspelt = edited_example("examples/acr.design", "\"acr.xml\"", "\"acr.xlm\"");
  m_folder.write("acr.xml", read_file(source_path("examples/acr.xml")));
  const std::string earlier = sof_of(acr);
  // A log of the run is no output of the host: it tells of the failure, and lands.
  const PROGRAM_RESULT result = [&] {
    const SCOPED_WORKING_DIRECTORY here(m_folder.path());
    return assemble(misspelt, {"--set", "asm2_print_statistics=on"});
  }();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(lines_of(result.err), ElementsAre("Error (22885): The XML file \"" + m_folder.path("acr.xlm") +
                                                    "\" from the ACR_CONFIGURATION_FILE assignment cannot be located.",
                                                "    It was looked for in the folder " + m_folder.path(),
                                                "Error: The run had errors, so " + m_sof + " was not written"));
  EXPECT_TRUE(read_file(m_sof) == earlier);
  EXPECT_THAT(m_folder.list(), ElementsAre("acr.xml", "asm2_statistics.log", "top.design", "top.sof"));
}

// A script's write_sof is the script's own act, not an output of the host: a later failure of the script fails the run
// and leaves the file that it wrote.
TEST_F(CorvaneAsm, AScriptsOwnWriteStaysThoughTheScriptFailsLater) {
  const std::string earlier = sof_of(read_file(source_path("examples/orvik.design")));
  const std::string copy = m_folder.path("copy.sof");
  const std::string script = m_folder.write(
      "copy.tcl", "write_sof [open_sof " + m_sof + "] " + copy + "\nopen_sof " + m_folder.path("nosuch.sof") + "\n");
  const PROGRAM_RESULT result = run_host("corvane_asm", {"--script", script});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("nosuch.sof"));
  EXPECT_TRUE(read_file(copy) == earlier);
}

// The report holds what the run found, as the digests of its files: a run whose report is lost fails, and writes no
// file, so that no file stands without the report that tells of it.
TEST_F(CorvaneAsm, ALostReportFailsTheRunAndWritesNoFile) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/pr/base.design")));
  const std::pair<const char*, const char*> lost[]{{">/dev/full", "No space left on device"},
                                                   {">&-", "standard output is closed"}};
  for (const auto& [redirection, reason] : lost) {
    const PROGRAM_RESULT result = run_program({"/bin/sh", "-c", "\"$0\" \"$1\" -o \"$2\" " + std::string(redirection),
                                               build_path("bin/corvane_asm"), design, m_sof});
    EXPECT_EQ(result.status, 1) << redirection;
    EXPECT_THAT(lines_of(result.err),
                ElementsAre("Error: The report cannot be written to standard output: " + std::string(reason) + "; so " +
                            m_sof + " was not written, nor any file beside it"));
    EXPECT_THAT(m_folder.list(), ElementsAre("top.design")) << redirection;
  }
}

TEST_F(CorvaneAsm, RefusesABadCommandLineInItsOwnWordsBeforeAnyWork) {
  const std::string design = m_folder.write("top.design", "part: 'MD2A1'");
  const HOST_USAGE_CASE cases[]{
      {{}, "DESIGN, --script or --run is required"},
      {{design}, "DESIGN requires --output"},
      {{design, "--ouptut", m_sof}, "corvane_asm has no option --ouptut, the nearest are --output, "},
      {{design, "-o", m_sof, "-x"}, "corvane_asm has no option -x, the nearest are -h, -o, "},
      {{design, "-o", m_sof, "--sets=asm2_pof=on"}, "corvane_asm has no option --sets, the nearest are --set, "},
      {{design, "b", "-o", m_sof}, "corvane_asm was given more arguments than it takes: b"},
      {{design, "-o"}, "--output needs a value: OUT.sof"},
      {{design, "-o", m_sof, "--ini"}, "--ini needs a value: FILE"},
      {{"--run"}, "--run needs a value: COMMAND [ARG...]"},
      {{design, "-o", m_sof, "--set", "key"}, "--set: \"key\" is not of the form KEY=VALUE"},
      {{design, "-o", m_sof, "--set", "=1"}, "--set: \"=1\" is not of the form KEY=VALUE"},
      {{design, "-o", m_sof, "--set", "nosuch=1"}, "--set: nosuch is no setting, the nearest are "},
      {{design, "-o", m_sof, "--set", "asm_max_thread=1"},
       "--set: asm_max_thread is no setting, the nearest are asm_max_threads, "},
      {{design, "-o", m_sof, "--debug", "5"}, "--debug: Value 5 not in range 0 to 4"},
      {{design, "-o", m_sof, "--debug", "abc"}, "--debug: abc is no number; give a level from 0 to 4"},
      {{design, "-o", m_sof, "-o", m_sof}, "--output was given 2 times; give it once: --output OUT.sof"},
      {{design, "-o", "--help"},
       "--output needs a value: OUT.sof; --help is an option (a path that begins with \"-\" is given as ./--help)"},
      {{design, "--ini", "--set", "asm_max_threads=1", "-o", m_sof}, "--ini needs a value: FILE; --set is an option"},
      // The two roads, assembly and Tcl, mixed.
      {{design, "--script", "x.tcl"}, "Tcl takes no DESIGN; give the design of its project commands as --project FILE"},
      {{"--script", "x.tcl", "--output", m_sof}, "Tcl takes no --output; a script writes its SOF itself"},
      {{"--project", design, "-o", m_sof},
       "--output needs DESIGN; to assemble the design of --project, give it as DESIGN -o OUT.sof"},
      {{design, "--project", design, "-o", m_sof}, "--project is the design of --script or --run"},
      {{"-o", m_sof}, "--output needs DESIGN: corvane_asm DESIGN -o OUT.sof"},
  };
  // A value taken for a path would be written here, in the folder that must hold the design alone.
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  expect_refused_before_any_work("corvane_asm", cases, m_folder, "top.sof", {"top.design"}, "--devices DIR");
}

// Other tools may read the same ini file, so a name that is none of ours only warns, with the names it may stand for.
TEST_F(CorvaneAsm, WarnsOnceOfAnIniFilesNameThatIsNoSetting) {
  const std::string design = read_file(source_path("examples/orvik.design"));
  const std::string plain = sof_of(design);
  const std::string ini =
      m_folder.write("shared.ini", "asm_max_thread = 1\n[other]\nasm_max_thread = 2\nasm_max_threads = 1\n");
  const PROGRAM_RESULT result = assemble(design, {"--ini", ini});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(StartsWith("Warning: " + ini +
                                     ": asm_max_thread is no setting of corvane_asm, which leaves it to other tools, "
                                     "the nearest are asm_max_threads, ")));
  EXPECT_TRUE(read_file(m_sof) == plain);
}

// A vsection may bear any name, so one misspelt for the options is taken, and the CVP hash is the fallback pattern as
// for a design without options; but it warns, unless the design has its OPTIONS too.
TEST_F(CorvaneAsm, WarnsOfAVsectionNamedNearlyOptions) {
  const std::string fallback = "CVP hash: 0123456789ABCDEF001122334455667788889999AAAABBBBCCCCDDDDEEEEFFFF";
  const std::string misspelt = edited_example("examples/orvik.design", "name: \"OPTIONS\"", "name: \"OPTONS\"");
  const PROGRAM_RESULT result = assemble(misspelt);
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(AllOf(StartsWith("Warning: "),
                                EndsWith(place_of(misspelt, "vsection {") +
                                         ": vsection OPTONS is taken as it is, but the assembler reads the design's "
                                         "options from the vsection OPTIONS"))));
  EXPECT_THAT(lines_of(result.out), Contains(fallback));

  const std::string both = read_file(source_path("examples/orvik.design")) + "vsection { name: \"options\" }\n";
  const PROGRAM_RESULT with_options = assemble(both);
  EXPECT_EQ(with_options.err, "");
  EXPECT_THAT(lines_of(with_options.out), Not(Contains(fallback)));
}

// Other tools may add elements of their own to an ACR file, so one that is a likely slip only warns.
TEST_F(CorvaneAsm, WarnsOfAnAcrFilesElementThatIsNearAKnownOne) {
  m_folder.write("acr.xml", read_file(source_path("examples/acr.xml")));
  const std::string design = read_file(source_path("examples/acr.design"));
  const std::string plain = sof_of(design);
  const std::string xml = read_file(m_folder.path("acr.xml"));
  m_folder.write("acr.xml",
                 std::string(xml).replace(xml.find("<size>32</size>"), 15, "<size>32</size><sise>64</sise>"));
  const PROGRAM_RESULT result = assemble(design);
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(lines_of(result.err), ElementsAre("Warning: " + m_folder.path("acr.xml") +
                                                ":7:26: sise is no element of a register and is ignored; near it is "
                                                "size"));
  EXPECT_TRUE(read_file(m_sof) == plain);
}

TEST_F(CorvaneAsm, TheCommandLineOverridesTheIniFile) {
  const std::string ini = m_folder.write("a.ini", "asm2_force_assemble_block_types = ram\n");
  EXPECT_THAT(assemble("part: 'MD2A1'", {"--ini", ini, "--debug", "0"}).err, HasSubstr("Forcing block: ram"));
  EXPECT_THAT(
      assemble("part: 'MD2A1'", {"--set", "asm2_force_assemble_block_types=a=b", "--ini", ini, "--debug", "0"}).err,
      HasSubstr("Forcing block: a=b"));
}

// These reports count per process, so only a process of their own shows them from the start.
TEST_F(CorvaneAsm, ReportsOfMissingAttributesAreLimited) {
  const SCOPED_DEVICES devices({tiny_device("tiny", "orvik", 8)});
  std::string sectors;
  for (int x1 = 1; x1 < 8; ++x1) {
    const std::string place = "_0_" + std::to_string(x1);
    sectors += sector_text("CORE" + place, instance_text("core" + place + "_lut0", "lut", {"mask=0000"}) +
                                               instance_text("core" + place + "_lut1", "lut") +
                                               instance_text("core" + place + "_twin", "lut"));
  }
  const auto run_with = [&](const std::string& setting) {
    return assemble(design_text(sectors), {"--devices", devices.folder().path(), "--debug", "0", "--set", setting});
  };

  const PROGRAM_RESULT parallel = run_with("asm_max_threads=8");
  EXPECT_EQ(count_lines(parallel.err, "INVALID SOF"), 1);
  EXPECT_EQ(count_lines(parallel.err, "Block: << lut Missing attribute: "), 30);

  EXPECT_THAT(run_with("asm2_populate_missing_attributes=off").out,
              StartsWith("============================\nINVALID SOF                 \n============================\n"
                         "Missing attributes in block lut\n============================\n"
                         "Block: << lut Missing attribute: keep\n"));

  const PROGRAM_RESULT deprecated = run_with("asm2_bcm_assemble_a2b=off");
  EXPECT_EQ(count_lines(deprecated.out, "== WARNING: MISSING BCM Attributes for block_type = lut"), 1);
  EXPECT_EQ(count_lines(deprecated.out, "== WARNING: Missing BCM Attribute: mux__select (added default)"), 1);
  EXPECT_EQ(count_lines(deprecated.out, "== WARNING: SOF file NOT usable on HW. "), 1);
}

}  // namespace
