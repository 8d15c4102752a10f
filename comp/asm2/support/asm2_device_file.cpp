#include "support/asm2_device_file.h"

#include <cstdint>

#include "fio_sys.h"
#include "msg_check.h"

namespace {

// A device's tables are written by a program, and stay far below this.
constexpr std::uint64_t MAX_DEVICE_FILE_BYTES = std::uint64_t{256} << 20;

}  // namespace

std::string asm2_read_device_file(const std::string& path) {
  return msg_with_context(
      [&] { return fio_read_file(path, {.noun = "device file", .max_bytes = MAX_DEVICE_FILE_BYTES, .gzip = true}); },
      "Failed to open file - '%s'. ", path);
}
