/*
 * Takes one valid database text, damages it in a single place for each row of a table and expects
 * an input error that names the file and the fault. A second test does the same with a missing
 * file and with a written file cut off at each length.
 */
#include "database_fixture.h"

namespace {

// Several values sit right at their limit, so that one step more is a fault. Abit x is the last
// cell of 2 by 3, abit y is 4 + 3 = 7 of 8, and block u ends at 2 + 2 = 4 and 2 + 3 = 5, the
// corner of its sector.
constexpr std::string_view GOOD = R"(
  family: "orvik"
  block_types {
    name: "lut"
    sections { kind: "CRAM" widths: [2, 3] }
    sections { kind: "CFF" widths: 8 scan_chains: [0, 4] }
    abits { name: "x" kind: "CRAM" a0: 1 a1: 2 }
    abits { name: "y" kind: "CFF" a0: 1 a1: 3 }
    bits { name: "x" image_position: -1 }
    bits { name: "no_abit" }
    attributes { name: "mode" bits: 1 settings { name: "ON" bit_values: 4 } }
    attributes { name: "mask" bcm_position: 1 bits: 0 width: 2 positions: 1 }
    prefixes { name: "mux" abits: 1 }
  }
  block_types { name: "no_abits" }
  devices {
    name: "dev"
    grids { kind: "CORE" num_x0: 1 num_x1: 2 }
    sector_types {
      name: "default"
      sections { kind: "CRAM" widths: [4, 5] }
      blocks { uid: "u" block_type: "lut" origins { kind: "CRAM" data: 2 address: 2 } }
      blocks { uid: "v" block_type: "no_abits" }
    }
    sectors { instance: "S0" kind: "CORE" sector_type: "default" }
    sectors { instance: "S1" kind: "CORE" x1: 1 sector_type: 'default' instance_uids: ["u1", "v1"] }
  })";

// A text that occurs in GOOD, what replaces it, and a part of the message this must lead to.
struct FAULT {
  std::string_view m_good;
  std::string_view m_bad;
  const char* m_error;
};

// Some rows aim at arithmetic. 65536 * 32768 is 2^31, and 65536 * 65536 is 2^32, which is 0 in 32
// bits. An address of 4294967295 plus a width of 3 would wrap around to 2. For abit x, 0 and 3
// would still give an offset below 6, so each coordinate needs its own check.
constexpr FAULT FAULTS[] = {
    {"family: \"orvik\"", "", "it names no family"},
    {"name: \"no_abits\"", "name: \"lut\"", "block type lut is repeated"},
    {"widths: [2, 3]", "widths: 6", "block type lut: section CRAM: its dimension is 2, not 1"},
    {"widths: [4, 5]", "widths: [65536, 32768]", "2^31 bits or more"},
    {"widths: [4, 5]", "widths: [65536, 65536]", "2^31 bits or more"},
    {"kind: \"CFF\" widths", "kind: \"MAX_NSPACE\" widths", "unknown section kind"},
    {"kind: \"CFF\" widths", "kind: \"CRAM\" widths", "section CRAM is repeated"},
    {"[0, 4]", "[0, 9]", "a chain starts at 9"},
    {"a0: 1 a1: 2", "a0: 0 a1: 3", "abit x lies outside"},
    {"a0: 1 a1: 2", "a0: 1 a1: -1", "abit x lies outside"},
    {"a0: 1 a1: 3", "a0: 1 a1: 4", "abit y lies outside"},
    {"a0: 1 a1: 3", "a0: 2 a1: 0", "abit y lies outside"},
    {"\"y\" kind: \"CFF\"", "\"y\" kind: \"MCU\"", "abit y lies outside"},
    {"name: \"no_abit\"", "", "bit 1 has no name"},
    {"image_position: -1", "image_position: -2", "image position -2"},
    {"bcm_position: 1", "bcm_position: -1", "BCM position"},
    {"bits: 1 settings", "bits: 2 settings", "attribute mode: there is no bit 2"},
    {"bit_values: 4", "bit_values: 5", "bit value 5"},
    {"bit_values: 4", "", "0 values for 1 bits"},
    {"positions: 1", "positions: 2", "position 2 lies beyond"},
    {"positions: 1", "", "0 positions for 1 bits"},
    {"width: 2", "", "positions but no width"},
    {"width: 2", "width: 2 settings { name: 'A' }", "both settings and a width"},
    {"abits: 1 }", "abits: 2 }", "there is no abit 2"},
    {"abits: 1 }", "} prefixes { name: 'mux' }", "prefix mux is repeated"},
    {"num_x0: 1", "num_x0: 2000000000", "extent"},
    {"grids { kind: \"CORE\"", "grids { kind: \"ZONE\"", "unknown sector kind"},
    {"block_type: \"lut\"", "block_type: \"mode\"", "unknown block type"},
    {"data: 2", "data: 3", "sector type default: placed block u: it lies outside"},
    {"address: 2", "address: 3", "it lies outside"},
    {"address: 2", "address: 4294967295", "it lies outside"},
    {"origins { kind: \"CRAM\" data: 2 address: 2", "origins { kind: \"CFF\"", "outside the sector's CFF"},
    {"address: 2 }", "address: 2 } origins { kind: 'CRAM' }", "two origins"},
    {" x1: 1", " x1: 2", "sector S1: it lies outside its grid"},
    {" x1: 1", "", "its place has that tile already"},
    {"'default'", "'lut'", "unknown sector type"},
    {"\"u1\", \"v1\"", "\"u1\"", "1 instance uids for 2"},
    {"\"u1\", \"v1\"", "\"u\", \"v1\"", "the uid u belongs to another sector"},
    {"\"u1\", \"v1\"", "\"u1\", \"u1\"", "the uid u1 stands for two"},
};

TEST(Loader, RefusesEachFaultAndSaysWhere) {
  // The undamaged text has to load, or the errors below could come from something other than the
  // replacement.
  EXPECT_NO_THROW(asmmdb_parse_type_factory(GOOD, "good.ddb"));
  for (const FAULT& fault : FAULTS) {
    std::string text(GOOD);
    // Changes the first occurrence only, so a row must carry enough context to hit its place: "
    // x1: 1" starts with a space to miss "num_x1", and 'default' in single quotes belongs to S1
    // alone.
    text.replace(text.find(fault.m_good), fault.m_good.size(), fault.m_bad);
    EXPECT_THAT(input_error_of([&] { asmmdb_parse_type_factory(text, "bad.ddb"); }),
                testing::AllOf(testing::HasSubstr("bad.ddb"), testing::HasSubstr(fault.m_error)));
  }
}

TEST(Loader, RefusesAFileThatIsMissingOrCutShort) {
  const TEMP_FOLDER folder;
  EXPECT_INPUT_ERROR(asmmdb_load_type_factory(folder.path("none.ddb")), "none.ddb");

  SAMPLE_DEVICE device("dev", "orvik");
  device.add_block_type("lut").in_section(SAMPLE_KIND::CFF).add_vector("mask", 2);
  sample_write_device(folder.path(), device);
  // The folders below the temporary one are chosen by sample_write_device(), so this path has to
  // follow any change there.
  const std::string bytes = read_file(folder.path("14nm/dev/dev_asmm.ddb"));
  // Starts with the empty text and stops one byte before the whole file, which would be valid.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_INPUT_ERROR(asmmdb_parse_type_factory(bytes.substr(0, size), "cut.ddb"), "cut.ddb") << size;
  }
}

}  // namespace
