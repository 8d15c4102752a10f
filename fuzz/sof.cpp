// SOFs and mask files as a user opens them: read against a sample device, with its format files and its parts.

#include "asm2_iscripting0.h"
#include "fuzz_support.h"
#include "msg_check.h"
#include "sample_devices.h"
#include "sample_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sample_install_devices(fuzz_folder() + "/devices", sample_devices());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  fuzz_repair_container(bytes);
  ASM2_ISCRIPTING0& state = *asm2_get_iscripting0();
  try {
    static_cast<void>(state.open_sof(fuzz_write("a.sof", bytes).c_str()));
  } catch (const MSG_USER_ERROR&) {
  }
  state.cleanup();
  return 0;
}
