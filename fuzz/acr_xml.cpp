// ACR register maps in XML.

#include "acr/asm2_acr_xml_parser.h"
#include "fuzz_support.h"
#include "msg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ASM2_ACR_REGISTER> registers;
  try {
    // The parser takes a path, so the input is written out first. A MSG_USER_ERROR counts as an
    // ordinary refusal.
    asm2_create_register_setting_list_from_xml(fuzz_write("acr.xml", {data, size}), registers);
  } catch (const MSG_USER_ERROR&) {
  }
  return 0;
}
