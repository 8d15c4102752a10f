// The flow that users of partial reconfiguration and ASD live by, through the program.

#include <optional>

#include <zlib.h>

#include "fio_sys.h"
#include "test_support.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class RegionsFlow : public ::testing::Test {
 protected:
  // Assembles an example of examples/pr, copied beside the others, into NAME/top.sof.
  PROGRAM_RESULT assemble(const std::string& name) {
    const std::string design =
        m_folder.write(name + ".design", read_file(source_path("examples/pr/" + name + ".design")));
    FIO_FILE_SYSTEM::mkdir(m_folder.path(name));
    return run_host("corvane_asm", {design, "-o", m_folder.path(name + "/top.sof")});
  }

  bool exists(const std::string& name) const { return FIO_FILE_SYSTEM::exists(m_folder.path(name)); }

  TEMP_FOLDER m_folder;
};

TEST_F(RegionsFlow, ANewPersonaPassesAndAChangedStaticBitFails) {
  const PROGRAM_RESULT base = assemble("base");
  ASSERT_EQ(base.status, 0) << base.err;
  EXPECT_TRUE(exists("base/top.static.msf"));
  EXPECT_TRUE(exists("base/blinky.pmsf"));
  EXPECT_THAT(base.out, HasSubstr("PR bitstream ID = 0x1 ; " + m_folder.path("base/blinky.pmsf") + "\n"));
  EXPECT_THAT(base.out, HasSubstr("; " + m_folder.path("base/top.static.msf") + "\n"));

  const PROGRAM_RESULT blink = assemble("blink");
  ASSERT_EQ(blink.status, 0) << blink.err;
  EXPECT_TRUE(exists("blink/blinky.pmsf"));
  EXPECT_THAT(blink.err, Not(HasSubstr("Error")));

  // The changed bit lies in the static region and outside the new persona's: it fails two checks, and is named once,
  // in whole sentences.
  const PROGRAM_RESULT broken = assemble("broken");
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(lines_of(broken.err),
              ElementsAre("Error (16026): Preserved logic verification failed for preserved CRAM bits.",
                          "    Error (18935): The bit at block UID x0y0_lab0 - logic, bit lut_mask_15 of lut_mask, "
                          "address: CORE(0,0) CRAM <data=9 add=7>, original value: 0, current value: 1",
                          "Warning: " + m_folder.path("broken/top.sof") +
                              " was written, but not its region files: it is no persona of the base revision"));
  EXPECT_FALSE(exists("broken/top.static.msf"));
  EXPECT_FALSE(exists("broken/blinky.pmsf"));
  // Its SOF is written all the same, and said to be no persona.
  EXPECT_TRUE(exists("broken/top.sof"));
  EXPECT_THAT(base.err + blink.err, Not(HasSubstr("Warning")));
  for (const auto& [name, content] : m_folder.contents()) {
    EXPECT_THAT(name, Not(HasSubstr(".tmp")));
  }
}

// The SOF and the region files of a run land together, or none of them: a region file that cannot be written leaves
// every file as it was, those of an earlier run too.
TEST_F(RegionsFlow, ARunThatCannotWriteARegionFileWritesNoFile) {
  const std::string design = m_folder.write("base.design", read_file(source_path("examples/pr/base.design")));
  const auto run = [&](const char* folder) {
    return run_host("corvane_asm", {design, "-o", m_folder.path(std::string(folder) + "/top.sof")});
  };
  FIO_FILE_SYSTEM::mkdir(m_folder.path("full"));
  ASSERT_EQ(run("full").status, 0);
  FIO_FILE_SYSTEM::mkdir(m_folder.path("taken"));
  FIO_FILE_SYSTEM::mkdir(m_folder.path("taken/blinky.pmsf"));
  // The PMSF is the largest of the files: a limit between it and the others stands for a disk that fills up.
  constexpr std::size_t ROOM_BUT_FOR_THE_PMSF = 100'000;
  const std::map<std::string, std::string> before = m_folder.contents();

  const struct {
    const char* folder;
    const char* reason;
  } cases[]{{"full", "File too large"}, {"taken", "Is a directory"}};
  for (const auto& [given_folder, reason] : cases) {
    const char* const folder = given_folder;  // clang 14 takes no structured binding into a lambda
    const PROGRAM_RESULT result = [&] {
      const std::optional<SCOPED_FILE_SIZE_LIMIT> limit =
          std::string_view(folder) == "full" ? std::make_optional<SCOPED_FILE_SIZE_LIMIT>(ROOM_BUT_FOR_THE_PMSF)
                                             : std::nullopt;
      return run(folder);
    }();
    const std::string sof = m_folder.path(std::string(folder) + "/top.sof");
    const std::string pmsf = m_folder.path(std::string(folder) + "/blinky.pmsf");
    EXPECT_EQ(result.status, 1) << folder;
    EXPECT_EQ(result.out, "") << folder;
    EXPECT_THAT(
        lines_of(result.err),
        ElementsAre(HasSubstr("Failed to write in file \"" + pmsf + '"'), HasSubstr(reason),
                    "Error: " + sof + " was not written, nor any file beside it, as " + pmsf + " could not be"));
    EXPECT_TRUE(m_folder.contents() == before) << folder;
  }
}

// A run that was killed leaves the files that it was writing; the next run to write the same files removes them, and
// no other file.
TEST_F(RegionsFlow, ARunRemovesTheFilesThatAKilledRunLeftOfItsOwnFiles) {
  FIO_FILE_SYSTEM::mkdir(m_folder.path("base"));
  const int ended = ended_process_id();
  const std::string left[]{".top.sof", ".top.static.msf", ".blinky.pmsf"};
  for (const std::string& name : left) {
    m_folder.write(msg_text("base/%s.corvane-%d-0.tmp", name, ended), "left by a killed run");
  }
  const std::string others[]{msg_text("base/.notes.corvane-%d-0.tmp", ended),
                             msg_text("base/.corvane-%d-0.tmp", ended)};
  for (const std::string& name : others) {
    m_folder.write(name, "not ours");
  }
  ASSERT_EQ(assemble("base").status, 0);
  std::vector<std::string> names;
  for (const auto& [name, content] : m_folder.contents()) {
    names.push_back(name);
  }
  EXPECT_THAT(names, ElementsAre("base.design", others[1], others[0], "base/blinky.pmsf", "base/top.sof",
                                 "base/top.static.msf"));
}

TEST_F(RegionsFlow, APersonaBeforeItsBaseSaysToAssembleTheBaseFirst) {
  const PROGRAM_RESULT blink = assemble("blink");
  EXPECT_EQ(blink.status, 1);
  EXPECT_THAT(
      lines_of(blink.err),
      ElementsAre("Error (16020): The static MSF file \"" + m_folder.path("base/top.static.msf") +
                      "\" from the base revision cannot be located. Static region verification will be skipped.",
                  "    Assemble the base revision first: a new persona is verified against the files that it "
                  "writes",
                  "Warning: " + m_folder.path("blink/top.sof") +
                      " was written, but not its region files: it is no persona of the base revision"));
  EXPECT_FALSE(exists("blink/top.static.msf"));
  EXPECT_FALSE(exists("blink/blinky.pmsf"));
  EXPECT_FALSE(exists("base"));
}

// A programming file with one bit of its payload flipped, and its CRCs made anew, so that the container takes it. Each
// CRC is the CRC-32 of all bytes before it, the earlier CRCs excepted: after the header, the manifest and the payload.
std::string flipped_and_resealed(std::string file, std::size_t at, unsigned bit) {
  const auto word_at = [&](std::size_t offset) {
    std::uint32_t word = 0;
    for (int byte = 3; byte >= 0; --byte) {
      word = word << 8 | static_cast<std::uint8_t>(file[offset + static_cast<std::size_t>(byte)]);
    }
    return word;
  };
  constexpr std::size_t NAME_SIZE_AT = 12;
  const std::size_t header_crc_at = NAME_SIZE_AT + 4 + word_at(NAME_SIZE_AT);
  const std::size_t manifest_crc_at = header_crc_at + 8 + word_at(header_crc_at + 4);
  const std::size_t payload_crc_at = file.size() - 4;
  EXPECT_LT(manifest_crc_at + 4 + at, payload_crc_at);
  file[manifest_crc_at + 4 + at] = static_cast<char>(file[manifest_crc_at + 4 + at] ^ (1U << bit));
  const std::string covered = file.substr(0, header_crc_at) +
                              file.substr(header_crc_at + 4, manifest_crc_at - header_crc_at - 4) +
                              file.substr(manifest_crc_at + 4, payload_crc_at - manifest_crc_at - 4);
  std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
  for (std::size_t byte = 0; byte < 4; ++byte, crc >>= 8) {
    file[payload_crc_at + byte] = static_cast<char>(crc & 0xFFU);
  }
  return file;
}

// A bit that no block of the part has, set in the base's static mask, is damage: another revision's mask holds none.
TEST_F(RegionsFlow, ADamagedBaseMaskFileIsNamedAsDamaged) {
  ASSERT_EQ(assemble("base").status, 0);
  const std::string msf = m_folder.path("base/top.static.msf");
  const std::string damaged = flipped_and_resealed(read_file(msf), 142, 4);
  m_folder.write("base/top.static.msf", damaged);
  const std::string base_sof = read_file(m_folder.path("base/top.sof"));

  const PROGRAM_RESULT blink = assemble("blink");
  EXPECT_EQ(blink.status, 1);
  EXPECT_THAT(blink.err, AllOf(HasSubstr("Error: " + msf +
                                         ": damaged: its static CRAM mask sets the bit at CORE(0,0) "
                                         "CRAM <data="),
                               HasSubstr(", which the part does not have\n"), Not(HasSubstr("The bit at"))));
  EXPECT_FALSE(exists("blink/top.static.msf"));
  EXPECT_FALSE(exists("blink/blinky.pmsf"));
  EXPECT_TRUE(read_file(msf) == damaged);
  EXPECT_TRUE(read_file(m_folder.path("base/top.sof")) == base_sof);
}

TEST_F(RegionsFlow, AnAsdDesignWritesItsSensitivityMap) {
  const std::string design = read_file(source_path("examples/asd.design"));
  const PROGRAM_RESULT result =
      run_host("corvane_asm", {m_folder.write("asd.design", design), "-o", m_folder.path("top.sof")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(exists("top.smh"));
  EXPECT_THAT(result.out, HasSubstr("SEU sensitivity ID = 0x"));
  EXPECT_THAT(result.out, AllOf(HasSubstr("shared across the 2 ASD regions"), HasSubstr("critical for ASD region 3"),
                                HasSubstr("critical for ASD region 5")));
}

}  // namespace
