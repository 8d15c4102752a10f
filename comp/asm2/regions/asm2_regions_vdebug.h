#pragma once

#include <optional>
#include <ostream>
#include <string>

// The one stream of the process to which the PR and ASD steps write their debug lines. One thread at a time.
class ASM2_IREGIONS_VDEBUG {
 public:
  virtual ~ASM2_IREGIONS_VDEBUG() = default;

  // Reads the settings, unless a log is open already. debug_msg and asm2_debug_msg turn regions debugging on;
  // failing those, asm_debug_regions does and also opens a log: `path` with the extension "asm_debug_regions.log".
  static void open_vdebug_stream(const char* path);

  // The log that open_vdebug_stream(path) would open now, or none: a log is open already, or the settings ask for none.
  static std::optional<std::string> log_path(const std::string& path);

  // The log, or else the debug stream of level 0.
  static std::ostream& get_vdebug();

  // A sentence that points the reader of an error message to the log; empty without one.
  static const std::string& get_vdebug_msg();

  // Whether regions debugging is on, and its costly figures are wanted.
  static bool is_vdebug();

  // Whether anybody gets to see the stream's lines, and it is worth formatting them.
  static bool is_shown();

  // Puts the log in place. Otherwise a log stays open, for later assemblies too, and lands at the end of the process.
  static void close_vdebug_stream();
};

// Writes the parts of a line to the stream, but only when somebody gets to see them.
template <class... PARTS>
void asm2_vdebug_write(const PARTS&... parts) {
  if (ASM2_IREGIONS_VDEBUG::is_shown()) {
    (ASM2_IREGIONS_VDEBUG::get_vdebug() << ... << parts);
  }
}

// A driver holds one while it works. It opens the stream, and flushes it however the work ends.
class ASM2_REGIONS_VDEBUG_SCOPE {
 public:
  explicit ASM2_REGIONS_VDEBUG_SCOPE(const std::string& path);
  ~ASM2_REGIONS_VDEBUG_SCOPE();
  ASM2_REGIONS_VDEBUG_SCOPE(const ASM2_REGIONS_VDEBUG_SCOPE&) = delete;
  ASM2_REGIONS_VDEBUG_SCOPE& operator=(const ASM2_REGIONS_VDEBUG_SCOPE&) = delete;
};
