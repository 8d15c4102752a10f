#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// A binary output file that never destroys what was there: it is written beside its target and renamed by `finish`.
// It writes through a symbolic link and keeps the permissions of the file that it replaces. A target that is no regular
// file (a pipe, a device) is written directly. Dropped unfinished, it leaves everything as it was. A target that is one
// of FIO_INPUTS is refused, at the open and again before it is replaced.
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

  std::string m_target;
  std::string m_temporary;                        // empty when the target itself is written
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

CORVANE_PLATFORM_END
