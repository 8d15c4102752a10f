#include "dev_format_files.h"

#include <algorithm>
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
  DEV_FAMILY_ENUM m_family;
};

FORMAT_FILE find_format_file(std::string_view device_name, POF_FILE_KIND kind) {
  const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(device_name);
  const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(device);
  FIO_PATH path;
  msg_require(DEV_PATH::build_device_level_file_path(family, device, pof_format_file_name(kind), &path),
              "The part catalogue lists no device %s", gen_shown_name(device_name));
  return {path.fullpath(), family};
}

bool is_missing(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// Which families have images or maps of a kind is the device files' to say: a family has them when a device of it has
// the format file of that kind. Asked only when a device lacks its file.
bool family_has_format_files(DEV_FAMILY_ENUM family, POF_FILE_KIND kind) {
  const DEV_PART_MANAGER parts;
  return std::ranges::any_of(parts.get_part_list(), [&](DEV_PART_ENUM part) {
    const DEV_DEVICE_ENUM device = parts.get_device_of(part);
    FIO_PATH path;
    return parts.get_family_of(device) == family &&
           DEV_PATH::build_device_level_file_path(family, device, pof_format_file_name(kind), &path) &&
           !is_missing(path.fullpath());
  });
}

// A device of a family that has no format file of the kind is refused as of that family; a file that is missing for
// a device of a family that has them, or that cannot be read, as a file that could not be opened.
std::string failure_context(const FORMAT_FILE& file, POF_FILE_KIND kind) {
  if (is_missing(file.m_path) && !family_has_format_files(file.m_family, kind)) {
    return "Invalid family " + stl_tolower(dstr_get_debug_string(file.m_family)) + ": ";
  }
  return "Failed to open file: ";
}

std::unique_ptr<POF_IPROTOBUF> read_format_file(const FORMAT_FILE& file, POF_FILE_KIND kind) {
  // The door's text of a failure begins with the path, which the context's head names.
  const std::string content = msg_with_context_from(
      [&] {
        return fio_read_file(file.m_path, {.noun = "format file", .max_bytes = MAX_FORMAT_FILE_BYTES, .gzip = true});
      },
      [&] { return failure_context(file, kind); });
  return std::unique_ptr<POF_IPROTOBUF>(pof_get_io_factory()->create_protobuf(content, file.m_path, kind));
}

}  // namespace

std::unique_ptr<POF_IPROTOBUF> dev_read_format_file(std::string_view device, POF_FILE_KIND kind) {
  return read_format_file(find_format_file(device, kind), kind);
}

std::unique_ptr<POF_IPROTOBUF> dev_read_optional_format_file(std::string_view device, POF_FILE_KIND kind) {
  const FORMAT_FILE file = find_format_file(device, kind);
  return is_missing(file.m_path) && family_has_format_files(file.m_family, kind) ? nullptr
                                                                                 : read_format_file(file, kind);
}
