// DURL queries about the sample devices and an open image of one of their parts.

#include <sstream>

#include "asm2_iscripting0.h"
#include "fuzz_support.h"
#include "msg_check.h"
#include "sample_devices.h"
#include "sample_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sample_install_devices(fuzz_folder() + "/devices", sample_devices());
  static_cast<void>(asm2_get_iscripting0()->open_part(sample_orvik().m_parts.front().m_user_string.c_str()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  std::ostringstream out;
  try {
    static_cast<void>(asm2_get_iscripting0()->fprint(out, query.c_str()));
  } catch (const MSG_USER_ERROR&) {
  }
  return 0;
}
