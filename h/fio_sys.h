// Paths and file-system queries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// A path whose directory, base name and extension are kept apart: with the base "a.b", setting the extensions "pmsf"
// and then "smsf" gives "a.b.pmsf" and then "a.b.smsf".
class FIO_PATH {
 public:
  FIO_PATH() = default;
  // The last component is split at its last dot.
  explicit FIO_PATH(std::string_view text);
  // A `directory` that ends in ".sof" stands for the directory of that file.
  FIO_PATH(std::string_view directory, std::string_view filename);

  const std::string& base() const { return m_base; }
  void base(std::string_view base) { m_base = base; }

  const std::string& extension() const { return m_extension; }
  // Sets "first.second", or "first" when `second` is empty.
  void extension(std::string_view first, std::string_view second = {});
  void no_extension() { m_extension.clear(); }

  // The base name with its extension.
  std::string filename() const;
  void filename(std::string_view filename);

  // Always ends in "/", and is "./" for a bare name.
  std::string full_directory() const;

  // Never made absolute: a path equals the text that it was made from.
  std::string fullpath() const { return m_directory + filename(); }

  bool operator==(std::string_view text) const { return fullpath() == text; }

 private:
  std::string m_directory;  // empty, or ending in "/"
  std::string m_base;
  std::string m_extension;
};

class FIO_FILE_SYSTEM {
 public:
  // True for a file or a directory, false for the empty path.
  static bool exists(const std::string& path);
  static bool exists(const FIO_PATH& path) { return exists(path.fullpath()); }

  // Makes all levels. Gives 0 when the directory exists afterwards.
  static int mkdir(const std::string& path);
  static int mkdir(const FIO_PATH& path) { return mkdir(path.fullpath()); }

  // Null on failure. The caller closes the file.
  static std::FILE* fopen(const std::string& path, const char* mode);
  static std::FILE* fopen(const FIO_PATH& path, const char* mode) { return fopen(path.fullpath(), mode); }
};

// The largest file of each kind that a user gives and a reader takes whole. A file beyond its bound cannot be one of
// its kind, and reading it would only fill the memory (as /dev/zero would).
//
// A programming file (SOF, MSF, PMSF, SMH): no part has configuration data near this size.
constexpr std::uint64_t FIO_MAX_PROGRAMMING_FILE_BYTES = std::uint64_t{2} << 30;
// A Tcl script, which is written by a person or a small program.
constexpr std::uint64_t FIO_MAX_SCRIPT_BYTES = std::uint64_t{256} << 20;

// Why `path` cannot be opened, from an errno value, in the one wording of every reader: "top.design: cannot open the
// file: No such file or directory", the path shown as gen_shown_text shows it.
std::string fio_cannot_open(const std::string& path, int error);

// Why a file stopped giving its bytes partway, in the one wording of every reader ("top.sof cannot be read, or its
// compressed data is damaged"): the stream knows no cause, and a gzip stream fails so on damaged data, where errno is
// stale.
inline constexpr char FIO_UNSOUND_READ[] = "cannot be read, or its compressed data is damaged";

// What a reader of a user's input checks before it reads, in one wording for every kind of file. Throws
// MSG_USER_ERROR when `path` is missing or cannot be looked at ("top.design: cannot open the file: No such file or
// directory"), is a folder ("pr is a folder, not a design file"), or is a regular file of more than `max_bytes` bytes.
// `noun` names the kind of file: "design file", "SOF". The path is shown as gen_shown_text shows it.
void fio_require_input(const std::string& path, std::string_view noun,
                       std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

// The rest of `stream`, an input of that kind, which a device or a pipe may make endless. Throws MSG_USER_ERROR when it
// gives more than `max_bytes` bytes, or fails. A regular file's size, as `expected_bytes`, lets it be read in one
// piece.
std::string fio_read_input(std::istream& stream, const std::string& path, std::string_view noun,
                           std::uint64_t max_bytes, std::uint64_t expected_bytes = 0);

// What a reader asks of a user's file of one kind, for fio_read_file.
struct FIO_INPUT_KIND {
  std::string_view noun;  // names the kind in the messages: "design file", "SOF"
  std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max();  // no file of the kind is longer
  bool gzip = false;  // gzip data is taken too, and given unpacked; the bound holds for what it unpacks to
  // Whether the first bytes may begin a file of the kind. Where they cannot, reading stops there and they alone are
  // given, for the reader to refuse in its own words: an endless device is not read on to the bound. It is given
  // `first_bytes` bytes, or fewer for a shorter file.
  std::size_t first_bytes = 0;
  bool (*may_begin)(std::string_view first) = nullptr;
};

// The one door through which a run reads a user's file whole: it is checked as fio_require_input checks it, opened,
// read within its bound as fio_read_input reads, and noted as an input of the run. Throws MSG_USER_ERROR in their
// words ("top.design: cannot open the file: No such file or directory").
std::string fio_read_file(const std::string& path, const FIO_INPUT_KIND& kind);

// The inputs of this process: the files that it has read, and those that a host names before it reads them. They are
// kept by device and inode, so that an output is compared with them whatever path names it, through a link too. Whoever
// opens a file for reading notes it; FIO_OUTPUT_FILE refuses to replace one. Safe to call from any thread.
class FIO_INPUTS {
 public:
  // The inputs are kept only in a run of a host, which calls this before the run reads anything. Elsewhere (a Tcl
  // shell, a test) one process makes, reads and makes anew the same file, and nothing is kept.
  static void keep();

  // A file that is not there is not noted: it cannot be destroyed.
  static void note(const std::string& path);

  // The path under which the file that `path` names was noted, or empty when it is none of the inputs.
  static std::string noted_as(const std::string& path);

  // Why an output that is the input `input` is refused: "the same file as the input ..., which writing it would
  // destroy".
  static std::string refusal(const std::string& input);
};

CORVANE_PLATFORM_END
