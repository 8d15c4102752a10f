// Firmware in both forms: khex records and ROM words. The first byte picks the form.

#include "frames/firmware/fbgen_hex_block.h"
#include "fuzz_support.h"
#include "msg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool is_rom = data[0] % 2 == 1;
  try {
    // A sector's firmware image is of this order of size.
    constexpr std::uint64_t IMAGE_BYTES = 64 * 1024;
    FBGEN_FIRMWARE_PIECES pieces =
        fbgen_read_firmware_file(fuzz_write(is_rom ? "fw.rom" : "fw.hex", {data + 1, size - 1}), true);
    static_cast<void>(fbgen_merge_hex_blocks(pieces.blocks, IMAGE_BYTES));
  } catch (const MSG_USER_ERROR&) {
  }
  return 0;
}
