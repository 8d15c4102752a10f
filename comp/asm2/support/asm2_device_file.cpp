#include "support/asm2_device_file.h"

#include "cvtl_zstream.h"
#include "fio_sys.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_all_assemble");

std::string asm2_read_device_file(const std::string& path) {
  CVTL_ZIFSTREAM stream(path);
  std::string content = cvtl_read_all(stream);
  msg_require(stream.is_open() && !stream.bad(), "Failed to open file - '%s'.", path);
  FIO_INPUTS::note(path);
  return content;
}
