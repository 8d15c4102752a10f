#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class FIO_OUTPUT_SET;

// A binary output file that never destroys what was there: it is written beside its target and renamed by `finish`.
// It writes through a symbolic link and keeps the permissions of the file that it replaces. A target that is no regular
// file (a pipe, a device) is written directly. Dropped unfinished, it leaves everything as it was. A target that is one
// of FIO_INPUTS is refused, at the open and again before it is replaced. While a FIO_OUTPUT_SET is open, `finish`
// leaves the complete file waiting in the set instead of renaming it.
//
// The file beside the target is named for it, ".NAME.corvane-PID-SERIAL.tmp". Such a file that a killed process left
// behind is removed by the next output to the same target, once no process has that PID.
class FIO_OUTPUT_FILE {
 public:
  enum class MODE { REPLACE, APPEND };

  // A failed open shows in the stream's state and in `finish`.
  explicit FIO_OUTPUT_FILE(const std::string& path, MODE mode = MODE::REPLACE);
  ~FIO_OUTPUT_FILE();
  FIO_OUTPUT_FILE(const FIO_OUTPUT_FILE&) = delete;
  FIO_OUTPUT_FILE& operator=(const FIO_OUTPUT_FILE&) = delete;

  bool is_open() const { return m_buffer.is_open(); }
  std::ofstream& stream() { return m_stream; }

  // Closes the file and puts it in place. False when the open, a write or this step failed.
  [[nodiscard]] bool finish();

  // After a failure: why, as the system says it ("No such file or directory", "File too large").
  std::string failure() const;

  // Finishes, or throws MSG_USER_ERROR with `text`, a colon and the reason.
  void finish_or_fail(std::string_view text);

 private:
  void open_beside_target();
  void discard();
  static FIO_OUTPUT_SET* open_set(std::uint64_t serial);  // null unless the set of that serial is open
  bool wait_in_set();                                     // false when no set of this file is open
  void fail_in_set();

  std::string m_path;  // as the writer gave it
  std::string m_target;
  std::string m_temporary;  // empty when the target itself is written
  std::uint64_t m_set = 0;  // the FIO_OUTPUT_SET that was open when the file was made, or 0
  bool m_finished = false;
  std::optional<std::uintmax_t> m_length_before;  // of a regular file that is appended to
  // A file buffer that keeps the errno of its first failed write, which later calls may overwrite.
  class BUFFER : public std::filebuf {
   public:
    int error() const { return m_error; }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* bytes, std::streamsize count) override;
    int sync() override;

   private:
    void note_failure();
    int m_error = 0;
  };

  void open(const std::string& path, std::ios::openmode mode);
  void close();

  BUFFER m_buffer;
  std::ofstream m_stream;  // writes to m_buffer, in place of a buffer of its own
  int m_error = 0;         // the errno of a failure to open, close or rename
  std::string m_input;     // the input that the target is, which refuses it
};

// Where a chain of links from `path` ends, even when nothing is there yet: the file that FIO_OUTPUT_FILE replaces. Each
// link is followed by its text, so /dev/stdout of a shell's "> out" leads to out, not to the file that the shell opened
// (which the replacement leaves behind). Empty for a loop.
std::string fio_final_path(const std::string& path);

// Writes a whole file in that way. Throws MSG_USER_ERROR, with the path in the text, on failure.
void fio_write_file(const std::string& path, std::string_view content);

// Why `path` cannot be written, where that shows before the write: the path is empty or cut by a NUL, it is one of
// FIO_INPUTS, a loop of links or a folder, its folder is missing or no folder, or it is a symbolic link to a place
// whose folder is missing. Empty when none of these holds; the write may still fail (a permission, a full disk), which
// only the write finds. The paths are shown as gen_shown_text shows them.
std::string fio_output_fault(const std::string& path);

// Throws MSG_USER_ERROR with the fault of fio_output_fault, if there is one.
void fio_require_output(const std::string& path);

// The files of one run, which land together after all are complete, or none of them. While a set is open, each
// FIO_OUTPUT_FILE that is made belongs to it: `finish` leaves the complete file waiting beside its target, and `land`
// renames them all. A file that fails, or is dropped unfinished, breaks the set; a broken set, or one dropped before
// `land`, removes every file that waits in it. One set is open at a time, in the whole process.
//
// Renaming several files cannot be one step. They land in the order in which they were completed, so that what a run
// completes last lands last: the assembler completes a SOF after its region files, and so a run killed while its files
// land leaves either no new SOF, or the SOF of an earlier run that is older than the region files beside it. While a
// set lands, it holds a lock on each folder of its files, so that the sets of two processes that land in one folder
// at once land one after the other, and the later one is whole.
class FIO_OUTPUT_SET {
 public:
  FIO_OUTPUT_SET();
  ~FIO_OUTPUT_SET();
  FIO_OUTPUT_SET(const FIO_OUTPUT_SET&) = delete;
  FIO_OUTPUT_SET& operator=(const FIO_OUTPUT_SET&) = delete;

  // Closes the set. When no file of it failed, renames each waiting file onto its target and is true when all landed;
  // else removes those that wait, and is false.
  [[nodiscard]] bool land();

  // Takes the files of these paths out of the set, unlanded, as a run that failed does with its outputs; what else
  // waits in the set (a log of the run) may still land.
  void drop(const std::vector<std::string>& paths);

  // The file in which the complete output of `path` waits, or empty when none does.
  std::string waiting_file(const std::string& path) const;

  // The files as their writers named them: those that failed or were dropped, and those that `land` put in place, in
  // order. A file that is written directly (a pipe) is in neither list once complete.
  const std::vector<std::string>& failed() const { return m_failed; }
  const std::vector<std::string>& landed() const { return m_landed; }
  // Why `land` could not rename the first of `failed()` onto its target, as the system says it ("Is a directory").
  // Empty when that file failed before, which its writer tells.
  const std::string& rename_failure() const { return m_rename_failure; }

 private:
  friend class FIO_OUTPUT_FILE;
  struct WAITING {
    std::string path;
    std::string target;
    std::string temporary;
  };

  void discard();

  std::uint64_t m_serial;
  bool m_is_open = true;
  std::vector<WAITING> m_waiting;  // in the order of completion
  std::vector<std::string> m_failed;
  std::vector<std::string> m_landed;
  std::string m_rename_failure;
};

CORVANE_PLATFORM_END
