/*
 * Constructs the container inside a callback that asm2_reading is given along with the path.
 */
#include "device/asm2_format_files.h"

#include "support/asm2_msgs.h"

POF_CONTAINER_INPUT asm2_read_container(const std::string& path, POF_FILE_KIND kind) {
  return asm2_reading(path, [&] { return POF_CONTAINER_INPUT(path, pof_file_kind_name(kind)); });
}
