#include "device/asm2_format_files.h"

#include <algorithm>
#include <array>

#include "gen_paths.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_format_files");

namespace {

struct FAMILY_DIRECTORY {
  std::string_view family;
  std::string_view directory;
};

constexpr std::array PROCESS_DIRECTORIES{
    FAMILY_DIRECTORY{"orvik", "/14nm/"},
    FAMILY_DIRECTORY{"brismark", "/10nm/"},
    FAMILY_DIRECTORY{"maudric", "/kestra16nm/"},
};

}  // namespace

std::string asm2_get_format_file_path(std::string_view device_name, POF_FILE_KIND kind, std::string_view family) {
  const auto process = std::ranges::find(PROCESS_DIRECTORIES, family, &FAMILY_DIRECTORY::family);
  msg_require(process != PROCESS_DIRECTORIES.end(), "Invalid family %s", family);
  return MORVIK::fmt_sprintf("%s%s%s/%s", gen_get_device_db_fullpath(), process->directory, device_name,
                             pof_format_file_name(kind));
}

POF_CONTAINER_INPUT asm2_read_container(const std::string& path, POF_FILE_KIND kind) {
  try {
    return POF_CONTAINER_INPUT(path, pof_file_kind_name(kind));
  } catch (const MSG_USER_ERROR& error) {
    throw MSG_USER_ERROR(asm2_read_failure_text(path, error.what()));
  }
}
