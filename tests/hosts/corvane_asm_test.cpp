// From a design file to a SOF, through the program and the shared libraries.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asm2_iscripting0.h"
#include "assembly_fixture.h"
#include "cvtl_zstream.h"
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
  // A SOF in a design's place, plain and gzipped.
  const TEMP_FOLDER sofs;
  const auto sof_of_example = [&](const std::string& more) {
    const std::string design = sofs.write(
        "orvik.design", edited_example("examples/orvik.design", "cram_hash: true", "cram_hash: true" + more));
    EXPECT_EQ(run_host("corvane_asm", {design, "-o", sofs.path("orvik.sof")}).status, 0);
    return read_file(sofs.path("orvik.sof"));
  };
  const std::string sof = sof_of_example("");
  const std::string gzipped_sof = sof_of_example(" compress_output_files: true");
  EXPECT_TRUE(gzipped_sof.starts_with("\x1f\x8b"));
  // HPIO places that the hash would never meet: one where the part has no IO sector, and one given twice.
  const std::string hpio_nowhere =
      edited_example("examples/orvik.design", "hpio_sector { x0: 0", "hpio_sector { x0: 7");
  const std::string hpio_twice = edited_example("examples/orvik.design", "hpio_sector { x0: 0 x1: 0 tiles: 1 }",
                                                "hpio_sector { x0: 0 x1: 0 tiles: 1 }\n  hpio_sector { x0: 0 x1: 0 }");
  // Beside the folder, which must hold only the design afterwards.
  const TEMP_FOLDER settings;
  const std::string out_of_range = settings.write("range.ini", "asm2_pof = on\nasm_max_threads = -1\n");
  // An ini file with a NUL byte would have lost the lines after it, and their errors.
  const std::string with_nul =
      settings.write("nul.ini", std::string("asm2_pof = on\n") + '\0' + "asm_max_threads = -1\n");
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
  const auto [acr_no_bits, no_bits_xml] =
      acr("no_bits.xml", "<absolute_address>0x10</absolute_address><size>0</size><value>1</value>");
  // The example's last two routing nodes swapped: lab1_out then drives lab2_in straight, which sets not all of
  // lab2_in's default bits.
  const std::string reordered_routing =
      edited_example("examples/velshar.design",
                     "routing_node { element: 2 parent: 3 }  # 4:   row_wire\nrouting_node { element: 4 parent: 4 }",
                     "routing_node { element: 4 parent: 3 }\nrouting_node { element: 2 parent: 4 }");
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
      {sof, {}, "top.design is a SOF, not a design file"},
      {gzipped_sof, {}, "top.design is a SOF, not a design file"},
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
      {lab("mode=NORMAL"), {"--ini", m_folder.path("no.ini")}, "no.ini"},
      {garbage_options,
       {},
       place_of(garbage_options, "vsection {") + ": vsection OPTIONS: its data is no options record"},
      {hpio_nowhere,
       {},
       place_of(hpio_nowhere, "hpio_sector") +
           ": hpio_sector (7, 0): part OV7A1 has no sector there that the HPIO hash covers (IO, PIO or HNOC); it has "
           "them at (0, 0), (0, 1), (1, 0)"},
      {hpio_twice,
       {},
       place_of(hpio_twice, "hpio_sector { x0: 0 x1: 0 }") + ": hpio_sector (0, 0): it is given twice, first on line " +
           std::to_string(std::ranges::count(hpio_twice.substr(0, hpio_twice.find("hpio_sector")), '\n') + 1)},
      {acr_unplaced, {}, unplaced_xml + ":2:11: a configurable register has no absolute_address"},
      {acr_no_number, {}, no_number_xml + ":2:57: absolute_address \"0xZZ\" is no hexadecimal number of 64 bits"},
      {acr_damaged, {}, "File format error: " + damaged_xml + " -- Error Count: 1 -- " + damaged_xml + ":2:"},
      {acr_no_bits, {}, no_bits_xml + ":2:11: its size is 0 bits, which holds no value: "},
      {reordered_routing,
       {},
       "routing node 4 of the design, element 4 driven by node 3, element 1: the connection leaves the element's "
       "default bit at flat address "},
      {lab("mode=NORMAL"),
       {"--ini", out_of_range},
       out_of_range + ": The setting asm_max_threads must be a number from 0 to 2147483647, not \"-1\""},
      {lab("mode=NORMAL"), {"--ini", with_nul}, with_nul + ":2: a NUL byte; a settings file is text"},
      {lab("mode=NORMAL"),
       {"--ini", "/dev/zero"},
       "/dev/zero gives more than the 1048576 bytes that a settings file can be"},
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

// An editor may begin a text with a UTF-8 byte-order mark; the design is the same, and an error keeps its column.
TEST_F(CorvaneAsm, TakesADesignThatBeginsWithAByteOrderMark) {
  const std::string example = read_file(source_path("examples/orvik.design"));
  const std::string marked = sof_of("\xEF\xBB\xBF" + example);
  EXPECT_EQ(marked, sof_of(example));
  EXPECT_THAT(assemble("\xEF\xBB\xBFpart: OV7A1").err, HasSubstr("top.design:1:7: Expected string"));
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
  // Debug logs that lead onto inputs, through a link or as a hard link, and check points of a design's name: the check
  // points go in the working folder, which is the table's.
  std::filesystem::create_directory(m_folder.path("debug"));
  std::filesystem::create_symlink("../base.design", m_folder.path("debug/top.asm_debug_regions.log"));
  std::filesystem::create_symlink("../asd.design", m_folder.path("debug/asd.asm_debug_regions.log"));
  const std::string debug_ini = m_folder.write("debug.ini", "asm_debug_regions = on\n");
  std::filesystem::create_hard_link(debug_ini, m_folder.path("debug/other.asm_debug_regions.log"));
  m_folder.write("asd_check_points.txt", read_file(source_path("examples/asd.design")));
  std::filesystem::create_directory(m_folder.path("base"));
  ASSERT_EQ(run_host("corvane_asm", {base, "-o", m_folder.path("base/top.sof")}).status, 0);
  m_folder.write("folder_acr.design",
                 "part: 'OV7A1' project { acr_configuration_file: '" + m_folder.path("base") + "' }");
  m_folder.write("zero_acr.design", "part: 'OV7A1' project { acr_configuration_file: '/dev/zero' }");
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
      // So are the files that the settings ask for, which the run writes whatever its regions give.
      {{in("base.design"), "-o", in("debug/top.sof"), "--set", "asm_debug_regions=on"},
       "The output " + in("debug/top.asm_debug_regions.log") + " is the same file as the input " + in("base.design")},
      {{in("base.design"), "-o", in("debug/other.sof"), "--ini", debug_ini},
       "The output " + in("debug/other.asm_debug_regions.log") + " is the same file as the input " + debug_ini},
      {{in("asd.design"), "-o", in("debug/asd.sof"), "--set", "asm_debug_regions=on"},
       "The output " + in("debug/asd.asm_debug_regions.log") + " is the same file as the input " + in("asd.design")},
      {{in("asd_check_points.txt"), "-o", in("points.sof"), "--set", "asm2_asd_generate_test_data=5"},
       "The output asd_check_points.txt is the same file as the input " + in("asd_check_points.txt")},
      {{in("asd.design"), "-o", in("asd_check_points.txt"), "--set", "asm2_asd_generate_test_data=5"},
       "The output " + in("asd_check_points.txt") + " and the file asd_check_points.txt of the run are one file"},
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
      // What never ends is refused at its first bytes, or at the bound of its kind.
      {{"/dev/zero", "-o", in("top.sof")}, "/dev/zero: damaged, or no design file"},
      {{"--script", "/dev/zero"}, "/dev/zero gives more than the 268435456 bytes that a Tcl script can be"},
      {{in("zero_acr.design"), "-o", in("top.sof")},
       "/dev/zero gives more than the 268435456 bytes that a file in XML can be"},
      // A path is shown with what a terminal would act on escaped.
      {{in("no\x1b[2Jsuch.design"), "-o", in("top.sof")},
       in("no\\x1b[2Jsuch.design") + ": cannot open the file: No such file or directory"},
  };
  const SCOPED_WORKING_DIRECTORY here(m_folder.path());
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

// A script that catches a failed write goes on, and nothing of the failure is printed or fails the run; one that lets
// it pass ends with the numbered message.
TEST_F(CorvaneAsm, AWriteThatAScriptCatchesIsTheScripts) {
  const std::string caught = m_folder.write(
      "caught.tcl", "if {[catch {write_sof [open_part OV7A1] /dev/full} error]} { puts \"caught: $::errorCode\" }\n");
  const PROGRAM_RESULT result = run_host("corvane_asm", {"--script", caught});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "caught: CORVANE MESSAGE 23734\n");
  EXPECT_EQ(result.err, "");

  const std::string uncaught = m_folder.write("uncaught.tcl", "write_sof [open_part OV7A1] /dev/full\n");
  const PROGRAM_RESULT passed = run_host("corvane_asm", {"--script", uncaught});
  EXPECT_EQ(passed.status, 1);
  EXPECT_THAT(lines_of(passed.err),
              ElementsAre("Error (23734): Failed to write in file \"/dev/full\" check for required permissions and "
                          "enough working space. No space left on device",
                          "    while executing", "\"write_sof [open_part OV7A1] /dev/full\"",
                          "    (file \"" + uncaught + "\" line 1)"));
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

  // The routing graph is read before the PR step opens its debug log, which goes through a link onto it: the run lands
  // nothing, and says why first.
  const std::string pr_design = m_folder.write("pr.design", read_file(source_path("examples/pr/base.design")));
  std::filesystem::create_directory(m_folder.path("pr"));
  const std::string log = m_folder.path("pr/top.asm_debug_regions.log");
  const std::string graph = devices + "/14nm/ov7/routing_graph.pb";
  std::filesystem::create_symlink(graph, log);
  const std::map<std::string, std::string> with_link = m_folder.contents();
  const PROGRAM_RESULT over_graph =
      run_host("corvane_asm",
               {pr_design, "--devices", devices, "-o", m_folder.path("pr/top.sof"), "--set", "asm_debug_regions=on"});
  EXPECT_EQ(over_graph.status, 1);
  EXPECT_THAT(lines_of(over_graph.err),
              ElementsAre("Error: The output " + log + " is the same file as the input " + graph +
                          ", which writing it would destroy; give another output path; so " +
                          m_folder.path("pr/top.sof") + " was not written, nor any file beside it"));
  EXPECT_TRUE(m_folder.contents() == with_link);

  const std::string script = m_folder.write(
      "edit.tcl", "set image [open_sof " + m_folder.path("example.sof") + "]\nwrite_sof $image [info script]\n");
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_folder.path("example.sof")}).status, 0);
  const std::map<std::string, std::string> with_sof = m_folder.contents();
  const PROGRAM_RESULT over_script = run_host("corvane_asm", {"--script", script});
  EXPECT_EQ(over_script.status, 1);
  EXPECT_THAT(over_script.err, HasSubstr("is the same file as the input " + script));
  EXPECT_TRUE(m_folder.contents() == with_sof);

  // The ini file is an input on the Tcl road too.
  const std::string ini = m_folder.write("tcl.ini", "asm2_pof = off\n");
  const std::string over_ini = m_folder.write("over_ini.tcl", "write_sof [open_part OV7A1] " + ini + '\n');
  const std::map<std::string, std::string> with_ini = m_folder.contents();
  const PROGRAM_RESULT ini_result = run_host("corvane_asm", {"--script", over_ini, "--ini", ini});
  EXPECT_EQ(ini_result.status, 1);
  EXPECT_THAT(ini_result.err, HasSubstr("is the same file as the input " + ini));
  EXPECT_TRUE(m_folder.contents() == with_ini);
}

// The PR debug log is an output of the run: it follows no link onto the design or the ini, nor replaces a file of its
// name that the run reads. The run is refused, as for any output over an input, and writes nothing.
TEST_F(CorvaneAsm, ThePrDebugLogReplacesNoInput) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/pr/base.design")));
  const std::string ini = m_folder.write("debug.ini", "asm_debug_regions = on\n");
  std::filesystem::create_directory(m_folder.path("out"));
  std::filesystem::create_symlink(design, m_folder.path("out/top.asm_debug_regions.log"));
  std::filesystem::create_symlink(ini, m_folder.path("out/other.asm_debug_regions.log"));
  const std::string named = m_folder.write("named.asm_debug_regions.log", read_file(design));
  for (const auto& [input, sof] :
       {std::pair(design, std::string("out/top")), std::pair(design, std::string("out/other")),
        std::pair(named, std::string("named"))}) {
    const std::map<std::string, std::string> before = m_folder.contents();
    const PROGRAM_RESULT result = run_host("corvane_asm", {input, "-o", m_folder.path(sof + ".sof"), "--ini", ini});
    EXPECT_EQ(result.status, 1) << sof;
    EXPECT_THAT(result.err, HasSubstr(m_folder.path(sof + ".asm_debug_regions.log"))) << sof;
    EXPECT_TRUE(m_folder.contents() == before) << sof;
  }
  // Where the log may land, it holds the regions' lines.
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_folder.path("fresh.sof"), "--ini", ini}).status, 0);
  EXPECT_THAT(read_file(m_folder.path("fresh.asm_debug_regions.log")), HasSubstr("for region blinky"));
}

// The check points of ASD regions are an output of the run, written in the working folder: they replace no design of
// their name.
TEST_F(CorvaneAsm, TheCheckPointsReplaceNoInput) {
  const SCOPED_WORKING_DIRECTORY here(m_folder.path());
  const std::string asd = read_file(source_path("examples/asd.design"));
  m_folder.write("asd_check_points.txt", asd);
  const std::map<std::string, std::string> before = m_folder.contents();
  const PROGRAM_RESULT refused =
      run_host("corvane_asm", {"asd_check_points.txt", "-o", "top.sof", "--set", "asm2_asd_generate_test_data=2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("asd_check_points.txt"));
  EXPECT_TRUE(m_folder.contents() == before);

  m_folder.write("asd.design", asd);
  const PROGRAM_RESULT written =
      run_host("corvane_asm", {"asd.design", "-o", "top.sof", "--set", "asm2_asd_generate_test_data=2"});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::vector<std::string> points = lines_of(read_file(m_folder.path("asd_check_points.txt")));
  EXPECT_FALSE(points.empty());
  EXPECT_THAT(points, testing::Each(MatchesRegex("\\([0-9]+,[0-9]+,[0-9]+\\) [0-9]+")));
}

// A device's folder is where the catalogue says, and its format files may be gzipped: both hosts find and read them.
TEST_F(CorvaneAsm, FindsTheFormatFilesInTheFolderThatTheCatalogueNames) {
  const std::string design = m_folder.write("top.design", read_file(source_path("examples/pr/base.design")));
  std::filesystem::create_directory(m_folder.path("expected"));
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_folder.path("expected/top.sof")}).status, 0);
  ASSERT_EQ(
      run_host("corvane_convert", {m_folder.path("expected/top.sof"), "-o", m_folder.path("expected/top.rbf")}).status,
      0);

  const std::string moved = m_folder.path("moved");
  std::filesystem::copy(sample_devices_directory(), moved, std::filesystem::copy_options::recursive);
  std::filesystem::create_directory(moved + "/custom");
  std::filesystem::rename(moved + "/14nm/ov7", moved + "/custom/ov7");
  const std::string catalogue = read_file(moved + "/parts.catalogue");
  ASSERT_THAT(catalogue, HasSubstr("directory: \"14nm/ov7\""));
  m_folder.write("moved/parts.catalogue", edited(catalogue, "directory: \"14nm/ov7\"", "directory: \"custom/ov7\""));

  const std::string gzipped = m_folder.path("gzipped");
  std::filesystem::copy(sample_devices_directory(), gzipped, std::filesystem::copy_options::recursive);
  for (const char* format : {"sof_meta.pb", "msf_meta.pb", "pmsf_meta.pb"}) {
    const std::string path = gzipped + "/14nm/ov7/" + format;
    const std::string plain = read_file(path);
    CVTL_ZOFSTREAM file(path);
    file << plain;
    ASSERT_TRUE(file.close());
    ASSERT_TRUE(read_file(path).starts_with("\x1f\x8b"));
  }

  for (const std::string& devices : {moved, gzipped}) {
    const std::string folder = devices + ".out";
    std::filesystem::create_directory(folder);
    const PROGRAM_RESULT assembled = run_host("corvane_asm", {design, "--devices", devices, "-o", folder + "/top.sof"});
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    for (const char* file : {"top.sof", "top.static.msf", "blinky.pmsf"}) {
      EXPECT_TRUE(read_file(folder + '/' + file) == read_file(m_folder.path("expected/") + file)) << devices << file;
    }
    const PROGRAM_RESULT converted =
        run_host("corvane_convert", {folder + "/top.sof", "--devices", devices, "-o", folder + "/top.rbf"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(read_file(folder + "/top.rbf") == read_file(m_folder.path("expected/top.rbf"))) << devices;
  }
}

// A SOF or a mask file cut anywhere is told as the numbered message, whichever reader meets the cut.
TEST_F(CorvaneAsm, TellsAFileCutAnywhereWithItsNumber) {
  const std::string design = m_folder.write("base.design", read_file(source_path("examples/pr/base.design")));
  std::filesystem::create_directory(m_folder.path("base"));
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", m_folder.path("base/top.sof")}).status, 0);
  const std::string sof = read_file(m_folder.path("base/top.sof"));
  for (const std::size_t length : {10U, 40U, 4000U}) {
    const std::string cut = m_folder.write("cut.sof", sof.substr(0, length));
    const std::string message =
        "Error (23732): Failed to open input file \"" + cut + "\" for reading. The file is cut short.";
    const PROGRAM_RESULT command = run_host("corvane_asm", {"--run", "open_sof", cut});
    EXPECT_EQ(command.status, 1) << length;
    EXPECT_THAT(lines_of(command.err), ElementsAre(message)) << length;
    const std::string script = m_folder.write("open.tcl", "open_sof " + cut + '\n');
    const PROGRAM_RESULT from_script = run_host("corvane_asm", {"--script", script});
    EXPECT_EQ(from_script.status, 1) << length;
    EXPECT_THAT(lines_of(from_script.err), Contains(message)) << length;
  }

  // The persona's verification meets the base's static mask file cut.
  const std::string msf = m_folder.path("base/top.static.msf");
  const auto landed = std::filesystem::last_write_time(msf);
  m_folder.write("base/top.static.msf", read_file(msf).substr(0, 4000));
  // Cut in place, as a damaged disk would leave it, not written anew after the SOF.
  std::filesystem::last_write_time(msf, landed);
  m_folder.write("blink.design",
                 edited(read_file(source_path("examples/pr/blink.design")),
                        "base_msf_path: \"base/top.static.msf\" base_sof_path: \"base/top.sof\"",
                        "base_msf_path: '" + msf + "' base_sof_path: '" + m_folder.path("base/top.sof") + "'"));
  std::filesystem::create_directory(m_folder.path("blink"));
  const PROGRAM_RESULT persona =
      run_host("corvane_asm", {m_folder.path("blink.design"), "-o", m_folder.path("blink/top.sof")});
  EXPECT_EQ(persona.status, 1);
  EXPECT_THAT(lines_of(persona.err),
              Contains("Error (23732): Failed to open input file \"" + msf + "\" for reading. The file is cut short."));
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

// An ACR file that a FIFO gives without end is read no further than the bound of its kind.
TEST_F(CorvaneAsm, RefusesAnEndlessAcrFileFromAFifoAtItsBound) {
  const std::string fifo = m_folder.path("acr.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string design =
      m_folder.write("top.design", "part: 'OV7A1' project { acr_configuration_file: '" + fifo + "' }");
  const std::map<std::string, std::string> before = m_folder.contents();
  // The writer ends when the reader has closed its end.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    std::ofstream endless(fifo, std::ios::binary);
    const std::string piece(std::size_t{1} << 20, ' ');
    while (endless.write(piece.data(), static_cast<std::streamsize>(piece.size()))) {
    }
  });
  const PROGRAM_RESULT result = run_host("corvane_asm", {design, "-o", m_sof});
  // Frees a writer that is still waiting for a reader, should the run not have read the file.
  close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  writer.join();
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(HasSubstr(fifo + " gives more than the 268435456 bytes that a file in XML can be")));
  EXPECT_TRUE(m_folder.contents() == before);
}

// A script from a FIFO is read within its bound before Tcl runs it, as the file that it names.
TEST_F(CorvaneAsm, RunsAScriptFromAFifoAsTheFileThatItIs) {
  const std::string fifo = m_folder.path("script.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "puts [info script]\nputs $argv\nerror boom\n"; });
  const PROGRAM_RESULT result = run_host("corvane_asm", {"--script", fifo, "one", "two"});
  writer.join();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, fifo + "\none two\n");
  EXPECT_THAT(lines_of(result.err), ElementsAre("Error: boom", "    while executing", "\"error boom\"",
                                                "    (file \"" + fifo + "\" line 3)"));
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
  // "-" is standard output too, and no file of that name; such a file is given as "./-".
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  for (const char* output : {"/dev/stdout", "-"}) {
    const ARGUMENTS words{"/bin/sh", "-c",  "\"$0\" \"$1\" -o \"$2\" | cat", build_path("bin/corvane_asm"),
                          design,    output};
    const PROGRAM_RESULT piped = run_program(words);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == read_file(m_sof)) << output;
    EXPECT_THAT(lines_of(piped.err), ElementsAre(StartsWith("CVP hash: "), StartsWith("IO hash: "),
                                                 StartsWith("HPIO hash: "), StartsWith("CRAM hash: ")));
  }
  EXPECT_THAT(m_folder.list(), ElementsAre("top.design", "top.sof"));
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
      {{design, "-o", m_sof, "--set", "nosuch=1"}, "--set: nosuch is no setting of corvane_asm, the nearest are "},
      {{design, "-o", m_sof, "--set", "asm_max_thread=1"},
       "--set: asm_max_thread is no setting of corvane_asm, the nearest are asm_max_threads, "},
      // A setting of the bitstream generator, which this host does not run.
      {{design, "-o", m_sof, "--set", "fbgen_ov_bbus_iph_dly=1"},
       "--set: fbgen_ov_bbus_iph_dly is no setting of corvane_asm, the nearest are "},
      // A value is part of the command line, as its name is.
      {{design, "-o", m_sof, "--set", "asm_max_threads=many"},
       "--set: The setting asm_max_threads must be a number from 0 to 2147483647, not \"many\""},
      {{design, "-o", m_sof, "--set", "asm_max_threads=-2147483648"},
       "--set: The setting asm_max_threads must be a number from 0 to 2147483647, not \"-2147483648\""},
      {{design, "-o", m_sof, "--set", "asm2_pof=maybe"},
       "--set: The setting asm2_pof must be on or off, not \"maybe\""},
      {{design, "-o", m_sof, "--debug", "5"}, "--debug: the level is a number from 0 to 4, not \"5\""},
      {{design, "-o", m_sof, "--debug", "abc"}, "--debug: the level is a number from 0 to 4, not \"abc\""},
      {{design, "-o", m_sof, "--debug", "-1"}, "--debug: the level is a number from 0 to 4, not \"-1\""},
      // An empty path names no file: it would leave the default in silence, or write nothing.
      {{design, "-o", ""}, "--output: the path of the SOF is empty"},
      {{design, "-o", m_sof, "--devices", ""}, "--devices: the path of a devices folder is empty"},
      {{design, "-o", m_sof, "--ini", ""}, "--ini: the path of a settings file is empty"},
      {{"", "-o", m_sof}, "DESIGN: the path of a design file is empty"},
      {{"--script", ""}, "--script: the path of a Tcl script is empty"},
      {{"--project", "", "--run", "get_version"}, "--project: the path of a design file is empty"},
      // After "--" every word is an argument.
      {{"--", design, "-o", m_sof},
       "corvane_asm was given more arguments than it takes: -o " + m_sof +
           "; after --, every word is an argument, so give the options before it"},
      // Dashes that a word processor makes of "--" or "-".
      {{design, "\u2014output", m_sof},
       "\u2014output looks like an option written with another dash than \"-\"; type it as --output"},
      {{design, "\u2013o", m_sof}, "\u2013o looks like an option written with another dash than \"-\"; type it as -o"},
      {{design, "-o", m_sof, "\u2212\u2212ini=x.ini"},
       "\u2212\u2212ini=x.ini looks like an option written with another dash than \"-\"; type it as --ini"},
      {{"\u2014draft.design", "-o", m_sof},
       "\u2014draft.design looks like an option written with another dash than \"-\" (a path that begins with it is "
       "given as ./\u2014draft.design)"},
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

// An OPTIONS record whose tile the CVP hash does not take as named keeps the hash's fallback, and says so once for each
// reason, with the sectors that the hash covers instead.
TEST_F(CorvaneAsm, WarnsOfAnOptionsRecordThatTheCvpHashDoesNotTakeAsNamed) {
  const std::string record = R"(data: "\n\016\010\001 \001*\010serdes_a" })";
  const auto options = [&](const std::string& data) { return edited_example("examples/orvik.design", record, data); };
  const auto cvp_of = [&](const std::string& design) {
    const std::vector<std::string> lines = lines_of(assemble(design).out);
    return lines.empty() ? "" : lines.front();
  };
  const std::string example_cvp = cvp_of(read_file(source_path("examples/orvik.design")));
  const std::string variant_b = options(R"(data: "\n\016\010\001 \001*\010serdes_b" })");
  const std::string pattern = "CVP hash: 0123456789ABCDEF001122334455667788889999AAAABBBBCCCCDDDDEEEEFFFF";
  // x0 is field 2 and x1 field 3 of a record.
  const std::string unknown_variant = options(R"(data: "\n\016\010\001 \001*\010serdes_z" })");
  const std::string unknown_place = options(R"(data: "\n\020\010\001\020\005 \001*\010serdes_a" })");
  const std::string no_aib = options(R"(data: "\n\020\010\001\030\001 \001*\010serdes_a" })");
  const std::string second_options = options(
      record + "\nvsection { name: \"OPTIONS\" type: 1 subtype: 10 data: \"\\n\\016\\010\\001 \\001*\\010serdes_b\" }");
  struct CASE {
    std::string design;
    std::string cvp;
    std::string warning;
  };
  const CASE cases[]{
      {unknown_variant, example_cvp,
       ": vsection OPTIONS: its record 1 names the HSSI sector (0, 0) serdes_z, which part OV7A1 lacks: the CVP hash "
       "covers HSSI sector (0, 0) serdes_a and the AIB sector (0, 0) instead"},
      {unknown_place, pattern,
       ": vsection OPTIONS: its record 1 names the HSSI sector (5, 0) serdes_a, which part OV7A1 lacks: the CVP hash "
       "is the fixed pattern, as part OV7A1 has no AIB sector at (5, 0) either"},
      {no_aib, pattern,
       ": vsection OPTIONS: its record 1 names the HSSI sector (0, 1) serdes_a: the CVP hash is the fixed pattern, as "
       "part OV7A1 has no AIB sector at (0, 1)"},
      {second_options, cvp_of(variant_b),
       ": vsection OPTIONS: its record 1, the HSSI sector (0, 0) serdes_b, decides the CVP hash, as a later vsection "
       "OPTIONS wins over the first on line " +
           std::to_string(std::ranges::count(second_options.substr(0, second_options.find("vsection {")), '\n') + 1) +
           ", which Tcl's get_firmware_data gives; the CVP hash covers HSSI sector (0, 0) serdes_b and the AIB sector "
           "(0, 0)"},
  };
  EXPECT_NE(cvp_of(variant_b), example_cvp);
  for (const CASE& warned : cases) {
    const PROGRAM_RESULT result = assemble(warned.design);
    EXPECT_EQ(result.status, 0) << result.err;
    // The record that decides lies in the last vsection.
    const auto line = std::ranges::count(warned.design.substr(0, warned.design.rfind("vsection {")), '\n') + 1;
    EXPECT_THAT(lines_of(result.err), ElementsAre(AllOf(StartsWith("Warning: "),
                                                        EndsWith(msg_text("top.design:%d:1", line) + warned.warning))));
    EXPECT_THAT(lines_of(result.out), Contains(warned.cvp));
  }
  EXPECT_EQ(assemble(variant_b).err, "");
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

// A "-" alone is a value, not an option: the file of that name, where --output takes it for standard output.
TEST_F(CorvaneAsm, TakesADashAloneAsAFileOfThatName) {
  m_folder.write("-", "asm2_force_assemble_block_types = ram\n");
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  const PROGRAM_RESULT result = assemble("part: 'MD2A1'", {"--ini", "-", "--debug", "0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("Forcing block: ram"));
}

// So a design whose name begins with "-" is given after "--".
TEST_F(CorvaneAsm, TakesEveryWordAfterTwoDashesAsAnArgument) {
  m_folder.write("-top.design", read_file(source_path("examples/orvik.design")));
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  const PROGRAM_RESULT result = run_host("corvane_asm", {"-o", m_sof, "--", "-top.design"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(m_sof));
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
