#include "dev_format_files.h"

#include <cerrno>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "pof_io.h"

namespace {

// A format file is a small description: the largest device's stays far below this.
constexpr std::uint64_t MAX_FORMAT_FILE_BYTES = std::uint64_t{64} << 20;

struct FORMAT_FILE {
  std::string m_path;
  std::string m_family;  // in lower case, as the assembler names families
};

FORMAT_FILE find_format_file(std::string_view device_name, POF_FILE_KIND kind) {
  const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(device_name);
  const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(device);
  FIO_PATH path;
  msg_require(DEV_PATH::build_device_level_file_path(family, device, pof_format_file_name(kind), &path),
              "The part catalogue lists no device %s", gen_shown_name(device_name));
  return {path.fullpath(), stl_tolower(dstr_get_debug_string(family))};
}

bool is_missing(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

std::unique_ptr<POF_IPROTOBUF> read_format_file(const std::string& path, POF_FILE_KIND kind) {
  const std::string content =
      fio_read_file(path, {.noun = "format file", .max_bytes = MAX_FORMAT_FILE_BYTES, .gzip = true});
  return std::unique_ptr<POF_IPROTOBUF>(pof_get_io_factory()->create_protobuf(content, path, kind));
}

}  // namespace

std::unique_ptr<POF_IPROTOBUF> dev_read_format_file(std::string_view device, POF_FILE_KIND kind) {
  const FORMAT_FILE file = find_format_file(device, kind);
  const bool missing = is_missing(file.m_path);
  return msg_with_context_from([&] { return read_format_file(file.m_path, kind); },
                               [&] { return missing ? "Invalid family " + file.m_family + ": " : std::string(); });
}

std::unique_ptr<POF_IPROTOBUF> dev_read_optional_format_file(std::string_view device, POF_FILE_KIND kind) {
  const FORMAT_FILE file = find_format_file(device, kind);
  return is_missing(file.m_path) ? nullptr : read_format_file(file.m_path, kind);
}
