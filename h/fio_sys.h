// Paths and file-system queries.
#pragma once

#include <cstdio>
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
  // Why the last open failed, as a sentence from errno: "The file cannot be opened: No such file or directory."
  static std::string open_failure();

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

CORVANE_PLATFORM_END
