// Design files, in text or binary form, against the sample devices.

#include "dbcm_design.h"
#include "fuzz_support.h"
#include "msg_check.h"
#include "sample_devices.h"
#include "sample_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sample_install_devices(fuzz_folder() + "/devices", sample_devices());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const DBCM_DESIGN design(fuzz_write("a.design", {data, size}));
  } catch (const MSG_USER_ERROR&) {
  }
  return 0;
}
