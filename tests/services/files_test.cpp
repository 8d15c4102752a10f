#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <google/protobuf/type.pb.h>
#include <unistd.h>

#include "cvtl_zstream.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_paths.h"
#include "gen_string.h"
#include "pb_sys.h"
#include "test_support.h"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

TEST(Path, EqualsItsTextAndKeepsBaseAndExtensionApart) {
  for (const char* text : {"", "a", "a.", ".a", "..", "/", "d.x/a", "/d/a.b.c", "d/"}) {
    EXPECT_TRUE(FIO_PATH(text) == text) << text;
  }
  FIO_PATH path("out/top.x.sof");
  EXPECT_EQ(path.base(), "top.x");
  path.base("a.b");
  path.extension("pmsf");
  path.extension("static", "msf");
  EXPECT_EQ(path.fullpath(), "out/a.b.static.msf");
  path.no_extension();
  EXPECT_EQ(path.filename(), "a.b");
  EXPECT_EQ(path.full_directory(), "out/");
  EXPECT_EQ(FIO_PATH("top.sof").full_directory(), "./");
}

TEST(Path, JoinsADirectoryAndAName) {
  for (const auto& [directory, expected] : {std::pair{"out", "out/r.smh"},
                                            {"out/", "out/r.smh"},
                                            {"out/top.sof", "out/r.smh"},
                                            {"top.sof", "r.smh"},
                                            {"", "r.smh"}}) {
    EXPECT_EQ(FIO_PATH(directory, "r.smh").fullpath(), expected);
  }
}

TEST(FileSystem, MakesAllLevels) {
  const TEMP_FOLDER folder;
  EXPECT_EQ(FIO_FILE_SYSTEM::mkdir(folder.path("a/b")), 0);
  EXPECT_EQ(FIO_FILE_SYSTEM::mkdir(folder.path("a/b")), 0);
  EXPECT_NE(FIO_FILE_SYSTEM::mkdir(folder.write("file", "")), 0);
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(folder.path("a/b")));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH()));
}

// A device such as /dev/zero never ends: the read stops one piece past the bound.
TEST(Inputs, AnEndlessStreamIsRefusedPastItsBound) {
  class ZEROS : public std::streambuf {
   protected:
    int_type underflow() override {
      setg(m_zeros.data(), m_zeros.data(), m_zeros.data() + m_zeros.size());
      return 0;
    }

   private:
    std::array<char, 4096> m_zeros{};
  } zeros;
  std::istream endless(&zeros);
  EXPECT_INPUT_ERROR(fio_read_input(endless, "/dev/zero", "design file", 5000),
                     "/dev/zero gives more than the 5000 bytes that a design file can be");

  std::istringstream exact(std::string(5000, 'x'));
  EXPECT_EQ(fio_read_input(exact, "x", "design file", 5000).size(), 5000U);

  // The size that a regular file had is a hint only: the file may have grown or shrunk since.
  for (const std::uint64_t expected : {0U, 10U, 4999U, 5000U, 9000U}) {
    std::istringstream file(std::string(5000, 'x'));
    EXPECT_EQ(fio_read_input(file, "x", "design file", 5000, expected), std::string(5000, 'x')) << expected;
    std::istringstream grown(std::string(5001, 'x'));
    EXPECT_INPUT_ERROR(fio_read_input(grown, "x", "design file", 5000, expected),
                       "x gives more than the 5000 bytes that a design file can be");
  }
}

TEST(Inputs, AreCheckedInOneWordingBeforeTheyAreRead) {
  const TEMP_FOLDER folder;
  const std::string large = folder.write("large", "");
  fs::resize_file(large, 1001);
  const std::pair<std::string, std::string> cases[]{
      {folder.path("nosuch"), folder.path("nosuch") + ": cannot open the file: No such file or directory"},
      {folder.path(), folder.path() + " is a folder, not a Tcl script"},
      {large, large + " is 1001 bytes long, more than the 1000 bytes that a Tcl script can be"},
  };
  // Named apart, as clang 14 takes no structured binding into a lambda.
  for (const auto& [given_path, given_error] : cases) {
    const std::string& path = given_path;
    const std::string& error = given_error;
    EXPECT_INPUT_ERROR(fio_require_input(path, "Tcl script", 1000), error);
  }
  fs::resize_file(large, 1000);
  EXPECT_INPUT_ERROR(fio_require_input(large, "Tcl script", 1000), "(no input error)");
  // A device has no size of its own; its reader bounds it.
  EXPECT_INPUT_ERROR(fio_require_input("/dev/zero", "Tcl script", 1000), "(no input error)");
}

// The one door of a user's files: gzip or not, bounded, noted, and stopped at first bytes that no file of its kind has.
TEST(Inputs, AreReadWholeThroughOneDoor) {
  const TEMP_FOLDER folder;
  const std::string plain = folder.write("plain.pb", "part: 'OV7A1'\n");
  const std::string packed = folder.path("packed.pb");
  {
    CVTL_ZOFSTREAM file(packed);
    file << "part: 'OV7A1'\n";
    ASSERT_TRUE(file.close());
  }
  for (const std::string& path : {plain, packed}) {
    EXPECT_EQ(fio_read_file(path, {.noun = "design file", .max_bytes = 100, .gzip = true}), "part: 'OV7A1'\n") << path;
  }
  EXPECT_TRUE(fio_read_file(packed, {.noun = "design file", .max_bytes = 100}).starts_with("\x1f\x8b"));
  EXPECT_INPUT_ERROR(fio_read_file(plain, {.noun = "design file", .max_bytes = 10}),
                     plain + " is 14 bytes long, more than the 10 bytes that a design file can be");
  // Unpacked, it is bounded by what it gives.
  const std::string bomb = folder.path("bomb.pb");
  {
    CVTL_ZOFSTREAM file(bomb);
    file << std::string(1000, 'x');
    ASSERT_TRUE(file.close());
  }
  ASSERT_LT(fs::file_size(bomb), 100U);
  EXPECT_INPUT_ERROR(fio_read_file(bomb, {.noun = "design file", .max_bytes = 100, .gzip = true}),
                     bomb + " gives more than the 100 bytes that a design file can be");
  // A gzip stream whose data is damaged stops with its own reason, not with whatever errno last held.
  const std::string damaged = folder.write("damaged.pb", std::string("\x1f\x8b") + "garbage that inflates to nothing");
  errno = ENOENT;
  EXPECT_INPUT_ERROR(fio_read_file(damaged, {.noun = "design file", .max_bytes = 100, .gzip = true}),
                     damaged + " cannot be read, or its compressed data is damaged");
  EXPECT_INPUT_ERROR(fio_read_file(folder.path("no\x1bsuch"), {.noun = "design file"}),
                     folder.path("no\\x1bsuch") + ": cannot open the file: No such file or directory");

  const FIO_INPUT_KIND lettered{
      .noun = "design file", .max_bytes = 5000, .first_bytes = 2, .may_begin = [](std::string_view first) {
        return first != std::string(2, '\0');
      }};
  EXPECT_EQ(fio_read_file("/dev/zero", lettered), std::string(2, '\0'));
  EXPECT_EQ(fio_read_file(plain, lettered), "part: 'OV7A1'\n");
  EXPECT_EQ(fio_read_file(folder.write("short", "p"), lettered), "p");
}

TEST(SuitePaths, LeadToTheTreeOfTheLibraries) {
  EXPECT_TRUE(fs::exists(gen_get_corvane_path() + "/lib/libcorvane_services.so"));
  gen_set_device_db_fullpath("/devices//");
  EXPECT_EQ(gen_get_device_db_fullpath(), "/devices");
  gen_set_device_db_fullpath("");
}

TEST(OutputFile, ReplacesThroughALinkAndKeepsPermissions) {
  const TEMP_FOLDER folder;
  const std::string target = folder.write("target", "old");
  const fs::perms permissions = fs::perms::owner_all | fs::perms::group_read;
  fs::permissions(target, permissions);
  fs::create_symlink("target", folder.path("link"));

  FIO_OUTPUT_FILE file(folder.path("link"));
  file.stream() << "new" << std::flush;
  EXPECT_EQ(read_file(target), "old");
  ASSERT_TRUE(file.finish());
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), permissions);
  EXPECT_TRUE(fs::is_symlink(folder.path("link")));
  EXPECT_THAT(folder.list(), ElementsAre("link", "target"));
}

TEST(OutputFile, LeavesEverythingAsItWasUnlessFinished) {
  using MODE = FIO_OUTPUT_FILE::MODE;
  const TEMP_FOLDER folder;
  const std::string old = folder.write("old", "old");
  for (const MODE mode : {MODE::REPLACE, MODE::APPEND}) {
    for (const std::string& path : {old, folder.path("new")}) {
      FIO_OUTPUT_FILE(path, mode).stream() << "dropped" << std::flush;

      const SCOPED_FILE_SIZE_LIMIT limit(10);
      FIO_OUTPUT_FILE file(path, mode);
      file.stream() << "more than there is room for";
      EXPECT_FALSE(file.finish());
      EXPECT_EQ(file.failure(), "File too large");
    }
  }
  EXPECT_EQ(read_file(old), "old");
  EXPECT_THAT(folder.list(), ElementsAre("old"));

  FIO_OUTPUT_FILE appended(old, MODE::APPEND);
  appended.stream() << "er";
  EXPECT_TRUE(appended.finish());
  EXPECT_EQ(read_file(old), "older");
}

TEST(OutputFile, WritesOtherTargetsDirectly) {
  const TEMP_FOLDER folder;
  fio_write_file("/dev/null", "text");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::create_symlink("loop", folder.path("loop"));
  const std::pair<std::string, const char*> failures[]{
      {"/dev/full", "No space left on device"},
      {folder.path(), "Is a directory"},
      {folder.path("no/such"), "No such file or directory"},
      {"", "No such file or directory"},
      {folder.path("loop"), "Too many levels of symbolic links"},
  };
  for (const auto& [given_path, reason] : failures) {
    const std::string& path = given_path;  // clang 14 takes no structured binding into a lambda
    EXPECT_INPUT_ERROR(fio_write_file(path, "text"), path + ": cannot write the file: " + reason) << path;
  }
}

// What a writer does with its file: finish it, or drop it.
void write_file(const std::string& path, std::string_view content) {
  FIO_OUTPUT_FILE file(path);
  file.stream() << content;
  EXPECT_TRUE(file.finish()) << path << ": " << file.failure();
}

TEST(OutputSet, LandsItsFilesTogetherInTheOrderInWhichTheyWereCompleted) {
  const TEMP_FOLDER folder;
  folder.write("b", "old b");
  FIO_OUTPUT_SET files;
  write_file(folder.path("a"), "new a");
  {
    CVTL_ZOFSTREAM gzip(folder.path("c.gz"));
    gzip << "new c";
    ASSERT_TRUE(gzip.close());
  }
  write_file(folder.path("b"), "new b");
  EXPECT_EQ(read_file(folder.path("b")), "old b");
  EXPECT_EQ(folder.list().size(), 4) << "b and a file waiting beside each target";

  ASSERT_TRUE(files.land());
  EXPECT_THAT(files.landed(), ElementsAre(folder.path("a"), folder.path("c.gz"), folder.path("b")));
  EXPECT_THAT(folder.list(), ElementsAre("a", "b", "c.gz"));
  EXPECT_EQ(read_file(folder.path("b")), "new b");
  EXPECT_EQ(run_program({"gzip", "-dc", folder.path("c.gz")}).out, "new c");

  // A file made once the set has landed is on its own again.
  write_file(folder.path("a"), "newer a");
  EXPECT_EQ(read_file(folder.path("a")), "newer a");
}

TEST(OutputSet, LandsNoFileWhenOneFailsOrIsDropped) {
  const TEMP_FOLDER folder;
  folder.write("old", "old");
  fs::create_directory(folder.path("folder"));
  const std::map<std::string, std::string> before = folder.contents();
  const std::pair<const char*, std::function<void(const std::string&)>> failures[]{
      {"folder", [](const std::string& path) { EXPECT_FALSE(FIO_OUTPUT_FILE(path).finish()); }},
      {"too large",
       [](const std::string& path) {
         const SCOPED_FILE_SIZE_LIMIT limit(10);
         FIO_OUTPUT_FILE file(path);
         file.stream() << "more than there is room for";
         EXPECT_FALSE(file.finish());
       }},
      {"dropped", [](const std::string& path) { FIO_OUTPUT_FILE(path).stream() << "dropped" << std::flush; }},
  };
  for (const auto& [name, fail] : failures) {
    FIO_OUTPUT_SET files;
    write_file(folder.path("old"), "new");
    write_file(folder.path("new"), "new");
    fail(folder.path(name));
    EXPECT_FALSE(files.land()) << name;
    EXPECT_THAT(files.failed(), ElementsAre(folder.path(name)));
    EXPECT_THAT(files.landed(), ElementsAre());
    EXPECT_TRUE(folder.contents() == before) << name;
  }
  {
    FIO_OUTPUT_SET dropped;
    write_file(folder.path("old"), "new");
  }
  EXPECT_TRUE(folder.contents() == before);
}

// A target that became a folder while its file waited: the files before it have landed, it and those after do not, and
// the set says why the rename failed.
TEST(OutputSet, SaysWhyARenameFailedPartway) {
  const TEMP_FOLDER folder;
  FIO_OUTPUT_SET files;
  for (const char* name : {"a", "b", "c"}) {
    write_file(folder.path(name), name);
  }
  fs::create_directory(folder.path("b"));
  EXPECT_FALSE(files.land());
  EXPECT_THAT(files.landed(), ElementsAre(folder.path("a")));
  EXPECT_THAT(files.failed(), ElementsAre(folder.path("b")));
  EXPECT_EQ(files.rename_failure(), std::strerror(EISDIR));
  EXPECT_THAT(folder.list(), ElementsAre("a", "b"));
  EXPECT_EQ(read_file(folder.path("a")), "a");
}

TEST(OutputFile, RemovesOnlyTheStaleTemporariesOfItsOwnTarget) {
  const TEMP_FOLDER folder;
  const int ended = ended_process_id();
  // A name as long as a file's can be: the temporary's name holds it cut to 220 bytes, so that the whole fits.
  const std::string long_name(NAME_MAX, 'x');
  const std::string stale[]{
      fmt::format(".top.sof.corvane-{}-0.tmp", ended),
      fmt::format(".top.sof.corvane-{}-17.tmp", ended),
      fmt::format(".{}.corvane-{}-0.tmp", long_name.substr(0, 220), ended),
  };
  const std::string kept[]{
      "top.sof.corvane-1-0.tmp",                             // not hidden
      fmt::format(".top.sof.corvane-{}-0.tmp", getpid()),    // this process, which is alive
      ".top.sof.corvane-1-0.tmp",                            // a live process
      fmt::format(".top.sof.corvane-{}-0.tmp.kept", ended),  // another name
      fmt::format(".top.sof.corvane-{}-.tmp", ended),        // no serial
      fmt::format(".top.sof.corvane-{}-0x.tmp", ended),      // no number
      fmt::format(".other.sof.corvane-{}-0.tmp", ended),     // another target
      fmt::format(".corvane-{}-0.tmp", ended),               // no target
      fmt::format(".op.sof.corvane-{}-0.tmp", ended),        // the end of the target's name
  };
  for (const std::string& name : stale) {
    folder.write(name, "stale");
  }
  for (const std::string& name : kept) {
    folder.write(name, "kept");
  }
  fs::create_symlink(folder.path("top.sof"), folder.path(fmt::format(".top.sof.corvane-{}-1.tmp", ended)));

  write_file(folder.path("top.sof"), "sof");
  write_file(folder.path(long_name), "long");
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert(expected.end(), {fmt::format(".top.sof.corvane-{}-1.tmp", ended), "top.sof", long_name});
  std::ranges::sort(expected);
  EXPECT_EQ(folder.list(), expected);
}

// Small and large pieces take different ways through the streams.
constexpr std::array<std::size_t, 4> PIECES{1, 300'000, 70, 100'000};

TEST(GzipStreams, AgreeWithGzipItself) {
  const TEMP_FOLDER folder;
  const std::string content(gen_as_text(random_bytes(400'071, 1, 0.1)));
  CVTL_ZOFSTREAM out(folder.path("ours.gz"));
  for (std::size_t done = 0; const std::size_t size : PIECES) {
    out << content.substr(std::exchange(done, done + size), size);
  }
  ASSERT_TRUE(out.close());
  EXPECT_TRUE(run_program({"gzip", "-dc", folder.path("ours.gz")}).out == content);
  EXPECT_EQ(read_file(folder.path("ours.gz")).substr(3, 5), std::string(5, '\0')) << "no name and no time";

  const std::string plain = folder.write("plain", content);
  for (const std::string& path : {plain, folder.write("theirs", run_program({"gzip", "-c", plain}).out)}) {
    CVTL_ZIFSTREAM in(path);
    for (std::size_t done = 0; const std::size_t size : PIECES) {
      std::string piece(size, '\0');
      in.read(piece.data(), std::ssize(piece));
      EXPECT_TRUE(piece == content.substr(std::exchange(done, done + size), size));
    }
    EXPECT_EQ(in.get(), EOF);
    EXPECT_FALSE(in.bad());
  }
}

TEST(GzipStreams, TellDamageFromTheEnd) {
  const TEMP_FOLDER folder;
  const std::string good = run_program({"gzip", "-c", folder.write("plain", "some text")}).out;
  std::string wrong_checksum = good;
  wrong_checksum[good.size() - 6] ^= 1;
  for (const auto& [bytes, is_bad] : {std::pair{good + good, false},
                                      {"", false},
                                      {"\x1f", false},
                                      {wrong_checksum, true},
                                      {good.substr(0, good.size() - 1), true},
                                      {good + "junk", true}}) {
    std::istringstream source(bytes);
    CVTL_ZISTREAM in(source);
    cvtl_read_all(in);
    EXPECT_EQ(in.bad(), is_bad) << bytes.size();
  }
  EXPECT_FALSE(CVTL_ZIFSTREAM(folder.path()).is_open());
}

TEST(GzipStreams, AFailedWriteKeepsTheTarget) {
  const TEMP_FOLDER folder;
  const std::string path = folder.write("old", "old");
  EXPECT_FALSE(CVTL_ZOFSTREAM(folder.path("no/such")).close());
  {
    const SCOPED_FILE_SIZE_LIMIT limit(100);
    CVTL_ZOFSTREAM out(path);
    out << gen_as_text(random_bytes(1000));
    EXPECT_FALSE(out.close());
  }
  EXPECT_EQ(read_file(path), "old");
  EXPECT_THAT(folder.list(), ElementsAre("old"));
}

TEST(Protobuf, TellsTheFormsApartByContent) {
  // The binary form of the longer name has no control byte but its first, a line end.
  for (const std::string& name : {std::string("a"), std::string(40, 'n')}) {
    google::protobuf::Enum written;
    written.set_name(name);
    for (const PB_FORM form : {PB_FORM::BINARY, PB_FORM::TEXT}) {
      google::protobuf::Enum read;
      pb_parse(pb_serialize(written, form), "bytes", read);
      EXPECT_EQ(read.name(), name);
    }
  }
}

TEST(Protobuf, NamesThePlaceOfAnError) {
  const TEMP_FOLDER folder;
  google::protobuf::Enum message;
  EXPECT_INPUT_ERROR(pb_read_file(folder.write("text", "name: 'a'\nsyntax: ]"), message), "text:2:9: ");
  EXPECT_INPUT_ERROR(pb_read_file(folder.write("cut",
                                               "\x0a\x05"
                                               "ab"),
                                  message),
                     "cut: damaged");
  EXPECT_INPUT_ERROR(pb_read_file(folder.path("missing"), message), "missing: cannot open");
  // A path that is no plain text is shown escaped, as the door shows it.
  EXPECT_INPUT_ERROR(pb_read_file(folder.write("te\x1b[2Jxt", "name: 'a'\nsyntax: ]"), message),
                     folder.path("te\\x1b[2Jxt") + ":2:9: ");
  EXPECT_INPUT_ERROR(pb_read_file(folder.write("cu\x1b[2Jt",
                                               "\x0a\x05"
                                               "ab"),
                                  message),
                     folder.path("cu\\x1b[2Jt") + ": damaged");
}

TEST(Protobuf, PlacesAValueWhereItsFieldBeganInTheText) {
  const TEMP_FOLDER folder;
  const std::string path = folder.write("e", "name: 'a'\nenumvalue { name: 'X' number: 1 }\nenumvalue { name: 'Y' }\n");
  google::protobuf::Enum message;
  PB_TEXT_PLACES places;
  pb_read_file(path, message, places);
  EXPECT_EQ(places.locate("e", {{"name"}}), "e:1:1");
  EXPECT_EQ(places.locate("e", {{"enumvalue", 1}}), "e:3:1");
  EXPECT_EQ(places.locate("e", {{"enumvalue", 1}, {"name"}}), "e:3:13");
  // Left out of the text: a field, a value of a repeated field, and a message.
  EXPECT_EQ(places.locate("e", {{"enumvalue", 1}, {"number"}}), "e");
  EXPECT_EQ(places.locate("e", {{"enumvalue", 2}, {"name"}}), "e");
  EXPECT_EQ(places.locate("e", {{"source_context"}, {"file_name"}}), "e");
  EXPECT_INTERNAL_ERROR(places.locate("e", {{"nonesuch"}}), "google.protobuf.Enum has no field nonesuch");
  EXPECT_INTERNAL_ERROR(places.locate("e", {{"name"}, {"name"}}), "e: a step follows one to a field that holds no");

  pb_read_file(folder.write("binary", pb_serialize(message)), message, places);
  EXPECT_EQ(places.locate("binary", {{"enumvalue", 1}, {"name"}}), "binary");
}

}  // namespace
