// What all tests share. Each object here undoes its effect when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "msg_sys.h"

// The text of the MSG_USER_ERROR that `action` throws, or "(no input error)".
std::string input_error_of(const std::function<void()>& action);

// `text` is a plain part of the error's text.
#define EXPECT_INPUT_ERROR(statement, text) \
  EXPECT_THAT(input_error_of([&] { static_cast<void>(statement); }), ::testing::HasSubstr(text))
#define EXPECT_INTERNAL_ERROR(statement, text) \
  EXPECT_DEATH(static_cast<void>(statement),   \
               ::testing::AllOf(::testing::HasSubstr("Internal Error"), ::testing::HasSubstr(text)))

// A path below the root of the source tree, and below that of the build tree ("bin/corvane_asm").
std::string source_path(std::string_view relative);
std::string build_path(std::string_view relative);
std::string sample_devices_directory();

// Throws when the file cannot be read.
std::string read_file(const std::string& path);

// The same seed gives the same bytes. Each bit is 1 with the chance `density`.
std::vector<std::uint8_t> random_bytes(std::size_t count, unsigned seed = 1, double density = 0.5);

// Each word's four bytes, the lowest first.
std::vector<std::uint8_t> little_endian_words(std::initializer_list<std::uint32_t> words);

struct PROGRAM_RESULT {
  int status;  // 128 + the signal for a program that was killed
  std::string out;
  std::string err;
};

// Runs the program `arguments[0]` to its end.
PROGRAM_RESULT run_program(const std::vector<std::string>& arguments);
// Runs a host of the build tree ("corvane_asm") with these arguments.
PROGRAM_RESULT run_host(const std::string& host, std::vector<std::string> arguments);

// The PID of a process that has ended: one that was started, and waited for, here.
int ended_process_id();

// The lines of a program's output, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

class NOT_COPYABLE {
 public:
  NOT_COPYABLE() = default;
  NOT_COPYABLE(const NOT_COPYABLE&) = delete;
  NOT_COPYABLE& operator=(const NOT_COPYABLE&) = delete;
};

class TEMP_FOLDER : NOT_COPYABLE {
 public:
  TEMP_FOLDER();
  ~TEMP_FOLDER();

  const std::string& path() const { return m_path; }
  std::string path(std::string_view name) const;

  // Writes a file, with the folders above it, and gives its path.
  std::string write(std::string_view name, std::string_view content) const;

  // The names of the entries, sorted.
  std::vector<std::string> list() const;

  // What every regular file below the folder holds, by its path from the folder; a link as the text it points to.
  std::map<std::string, std::string> contents() const;

 private:
  std::string m_path;
};

// Runs a host that must refuse its arguments before any work: status 1, nothing on standard output, one error line
// that holds `error`, and every file below `folder` as it was.
void expect_host_refuses(const std::string& host, const std::vector<std::string>& arguments, const std::string& error,
                         const TEMP_FOLDER& folder);

class SCOPED_WORKING_DIRECTORY : NOT_COPYABLE {
 public:
  explicit SCOPED_WORKING_DIRECTORY(const std::string& directory);
  ~SCOPED_WORKING_DIRECTORY();

 private:
  std::string m_before;
};

// Makes every write past `bytes` of a file fail, as on a full disk.
class SCOPED_FILE_SIZE_LIMIT : NOT_COPYABLE {
 public:
  explicit SCOPED_FILE_SIZE_LIMIT(std::size_t bytes);
  ~SCOPED_FILE_SIZE_LIMIT();

 private:
  std::size_t m_before;
};

class SCOPED_SETTING : NOT_COPYABLE {
 public:
  SCOPED_SETTING(std::string name, std::string_view value);
  ~SCOPED_SETTING();

 private:
  std::string m_name;
  std::string m_before;
};

class MESSAGE_CAPTURE : NOT_COPYABLE {
 public:
  MESSAGE_CAPTURE();
  ~MESSAGE_CAPTURE();

  // Sub-messages too, each after its message.
  const std::vector<MSG_RECORD>& records() const { return m_records; }
  std::vector<int> ids() const;
  std::vector<std::string> texts() const;

 private:
  std::vector<MSG_RECORD> m_records;
  MSG_SINK m_before;
};

// Turns the debug channel on, up to `level`.
class DEBUG_CAPTURE : NOT_COPYABLE {
 public:
  explicit DEBUG_CAPTURE(MSG_D_LEVEL level = MSG_D_MAX);
  ~DEBUG_CAPTURE();

  const std::vector<std::string>& lines() const { return m_lines; }
  // All lines, each with a line end.
  std::string text() const;

 private:
  std::vector<std::string> m_lines;
  MSG_D_LEVEL m_level_before;
  MSG_DEBUG_SINK m_sink_before;
};

// Hears the profiler steps of all threads. One at a time.
class PROFILE_CAPTURE : NOT_COPYABLE {
 public:
  PROFILE_CAPTURE();
  ~PROFILE_CAPTURE();

  // In the order opened.
  const std::vector<std::string>& steps() const { return m_steps; }

 private:
  std::vector<std::string> m_steps;
};
