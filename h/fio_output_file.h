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
// file (a pipe, a device) is written directly. Dropped unfinished, it leaves everything as it was.
class FIO_OUTPUT_FILE {
 public:
  enum class MODE { REPLACE, APPEND };

  // A failed open shows in the stream's state and in `finish`.
  explicit FIO_OUTPUT_FILE(const std::string& path, MODE mode = MODE::REPLACE);
  ~FIO_OUTPUT_FILE();
  FIO_OUTPUT_FILE(const FIO_OUTPUT_FILE&) = delete;
  FIO_OUTPUT_FILE& operator=(const FIO_OUTPUT_FILE&) = delete;

  bool is_open() const { return m_stream.is_open(); }
  std::ofstream& stream() { return m_stream; }

  // Closes the file and puts it in place. False when the open, a write or this step failed.
  [[nodiscard]] bool finish();

 private:
  void open_beside_target();
  void discard();

  std::string m_target;
  std::string m_temporary;                        // empty when the target itself is written
  std::optional<std::uintmax_t> m_length_before;  // of a regular file that is appended to
  std::ofstream m_stream;
};

// Writes a whole file in that way. Throws MSG_USER_ERROR, with the path in the text, on failure.
void fio_write_file(const std::string& path, std::string_view content);

CORVANE_PLATFORM_END
