// The flow that users of partial reconfiguration and ASD live by, through the program.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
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

  // Assembles examples/pr/blink.design with its first `from` replaced by `to`, as NAME.design, into NAME/top.sof.
  PROGRAM_RESULT assemble_persona(const std::string& name, const std::string& from, const std::string& to) {
    std::string design = read_file(source_path("examples/pr/blink.design"));
    design.replace(design.find(from), from.size(), to);
    FIO_FILE_SYSTEM::mkdir(m_folder.path(name));
    return run_host("corvane_asm", {m_folder.write(name + ".design", design), "-o", m_folder.path(name + "/top.sof")});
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
  // in whole sentences. A run with errors writes no file: in a fresh folder nothing, and over the verified persona's
  // files it leaves them as they were, so that they cannot be mixed with its SOF.
  const std::map<std::string, std::string> before = m_folder.contents();
  for (const char* folder : {"broken", "blink"}) {
    const std::string sof = m_folder.path(std::string(folder) + "/top.sof");
    FIO_FILE_SYSTEM::mkdir(m_folder.path(folder));
    const std::string design = m_folder.write("broken.design", read_file(source_path("examples/pr/broken.design")));
    const PROGRAM_RESULT broken = run_host("corvane_asm", {design, "-o", sof});
    EXPECT_EQ(broken.status, 1);
    EXPECT_THAT(lines_of(broken.err),
                ElementsAre("Error (16026): Preserved logic verification failed for preserved CRAM bits.",
                            "    Error (18935): The bit at block UID x0y0_lab0 - logic, bit lut_mask_15 of lut_mask, "
                            "address: CORE(0,0) CRAM <data=9 add=7>, original value: 0, current value: 1",
                            "Error: The run had errors, so " + sof + " was not written, nor any file beside it"));
    EXPECT_THAT(broken.out, Not(HasSubstr("hash")));
    std::map<std::string, std::string> after = m_folder.contents();
    after.erase("broken.design");
    EXPECT_TRUE(after == before) << folder;
  }
  EXPECT_THAT(base.err + blink.err, Not(HasSubstr("Warning")));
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

  const PROGRAM_RESULT full = [&] {
    const SCOPED_FILE_SIZE_LIMIT limit(ROOM_BUT_FOR_THE_PMSF);
    return run("full");
  }();
  const std::string pmsf = m_folder.path("full/blinky.pmsf");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_THAT(lines_of(full.err),
              ElementsAre(HasSubstr("Failed to write in file \"" + pmsf + '"'), "    File too large",
                          "Error: " + m_folder.path("full/top.sof") + " was not written, nor any file beside it, as " +
                              pmsf + " could not be"));
  EXPECT_TRUE(m_folder.contents() == before);
  // A folder in the place of a file shows before the work.
  const PROGRAM_RESULT taken = run("taken");
  EXPECT_EQ(taken.status, 1);
  EXPECT_THAT(lines_of(taken.err),
              ElementsAre("Error: The output " + m_folder.path("taken/blinky.pmsf") + " is a folder"));
  EXPECT_TRUE(m_folder.contents() == before);
}

// Two runs that land a set in one folder at once land one after the other, so that the folder holds one run's set
// whole: a set waits, complete, while another process holds the folder.
TEST_F(RegionsFlow, ASetLandsOnlyWhileNoOtherSetLandsInItsFolder) {
  FIO_FILE_SYSTEM::mkdir(m_folder.path("base"));
  const int folder = open(m_folder.path("base").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  std::optional<PROGRAM_RESULT> result;
  std::thread run([&] { result = assemble("base"); });
  const auto waiting_sof = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path("base"), error)) {
      if (entry.path().filename().string().starts_with(".top.sof.corvane-")) {
        return true;
      }
    }
    return false;
  };
  constexpr auto PATIENCE = std::chrono::seconds(60);
  const auto start = std::chrono::steady_clock::now();
  while (!waiting_sof() && std::chrono::steady_clock::now() - start < PATIENCE) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The SOF is the last file that the run completes; once it waits, only the landing is left.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(exists("base/top.sof"));
  EXPECT_FALSE(exists("base/blinky.pmsf"));
  flock(folder, LOCK_UN);
  close(folder);
  run.join();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 0) << result->err;
  EXPECT_TRUE(exists("base/top.sof") && exists("base/top.static.msf") && exists("base/blinky.pmsf"));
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
                  "Error: The run had errors, so " + m_folder.path("blink/top.sof") +
                      " was not written, nor any file beside it"));
  EXPECT_THAT(m_folder.list(), ElementsAre("blink", "blink.design"));
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.path("blink")));
}

// A persona is verified against a base of its own part, whose static mask file is an MSF and whose files are of one
// run. Each refusal names the file, writes no file, and leaves the base as it was.
TEST_F(RegionsFlow, APersonaRefusesABaseThatIsNotItsOwn) {
  ASSERT_EQ(assemble("base").status, 0);
  const std::string msf = m_folder.path("base/top.static.msf");
  const std::string sof = m_folder.path("base/top.sof");
  const std::string pmsf = m_folder.path("base/blinky.pmsf");
  struct CASE {
    std::string from;
    std::string to;
    std::string error;
  };
  const CASE cases[]{
      {"base/top.static.msf", "base/blinky.pmsf",
       "Error (23732): Failed to open input file \"" + pmsf + "\" for reading. " + pmsf +
           " is a PMSF, not the MSF of the base revision"},
      {"base/top.static.msf", "base/top.sof",
       "Error (23732): Failed to open input file \"" + sof + "\" for reading. " + sof +
           " is a SOF, not the MSF of the base revision"},
      // Tcl holds the two parts of the device apart, and so does the verification.
      {"part: \"OV7A1\"", "part: \"OV7-B2\"",
       "Error (23732): Failed to open input file \"" + msf +
           "\" for reading. It belongs to part OV7A1, not to the design's part OV7-B2."},
  };
  const std::map<std::string, std::string> before = m_folder.contents();
  for (const CASE& refused : cases) {
    const PROGRAM_RESULT result = assemble_persona("persona", refused.from, refused.to);
    EXPECT_EQ(result.status, 1) << refused.error;
    EXPECT_THAT(lines_of(result.err), ElementsAre(refused.error));
    std::map<std::string, std::string> after = m_folder.contents();
    after.erase("persona.design");
    EXPECT_TRUE(after == before) << refused.error;
  }

  // A run stopped while its files landed leaves a SOF older than the region files beside it: the static MSF that the
  // persona names, or the PMSF of its region, which the base wrote though the persona does not read it.
  const std::filesystem::file_time_type landed = std::filesystem::last_write_time(sof);
  for (const std::string& newer : {msf, pmsf}) {
    std::filesystem::last_write_time(newer, landed + std::chrono::seconds(1));
    const PROGRAM_RESULT mixed = assemble("blink");
    EXPECT_EQ(mixed.status, 1) << newer;
    EXPECT_THAT(
        lines_of(mixed.err),
        ElementsAre("Error: The base revision's files are not of one run: its SOF " + sof + " is older than " + newer +
                    " beside it, as when a run is stopped while its files land; assemble the base "
                    "revision again"));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path("blink"))) << newer;
    std::filesystem::last_write_time(newer, landed);
  }
}

// A path that names no file of the base, where a file of a near name is there, is told as a likely slip; a region that
// the base has no file of is verified as a new one, with a warning.
TEST_F(RegionsFlow, APersonaNamesTheBasesFilesThatItsDesignMayMean) {
  ASSERT_EQ(assemble("base").status, 0);
  const PROGRAM_RESULT near = assemble_persona("blank", "base/top.static.msf", "base/top.static.msf ");
  EXPECT_EQ(near.status, 1);
  EXPECT_THAT(lines_of(near.err),
              ElementsAre(HasSubstr("Error (16020): The static MSF file \"" + m_folder.path("base/top.static.msf ") +
                                    "\" from the base revision cannot be located."),
                          "    There is " + m_folder.path("base/top.static.msf") +
                              ", of a name near the one that the design gives: is that the base revision's file?",
                          HasSubstr("was not written")));

  const PROGRAM_RESULT warned = assemble_persona("renamed", "name: \"blinky\"", "name: \"blinker\"");
  EXPECT_EQ(warned.status, 0);
  EXPECT_THAT(lines_of(warned.err),
              ElementsAre("Warning: The base revision of " + m_folder.path("base/top.static.msf") +
                          " has no region blinker, only blinky: the region is verified as a new one, against the "
                          "static region and the preserved logic alone"));
  EXPECT_TRUE(exists("renamed/blinker.pmsf"));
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
  // Damaged in place: no newer than the SOF beside it, as a file of another run would be.
  const auto written = std::filesystem::last_write_time(msf);
  m_folder.write("base/top.static.msf", damaged);
  std::filesystem::last_write_time(msf, written);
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
