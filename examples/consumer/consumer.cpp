// Asks vantor who it is and the part catalogue, which lies in the tree that the libraries were installed in, for the
// family of the sample part OV7A1.
#include <cstdio>

#include "asm2_iversion.h"
#include "dev_sys.h"
#include "gen_paths.h"
#include "msg_check.h"

int main() {
  try {
    const DEV_PART_MANAGER parts;
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string("OV7A1");
    std::printf("%s: %s is a part of the family %s in %s\n", vantor_get_iversion()->get_creator(),
                dstr_get_user_string(part), dstr_get_debug_string(parts.get_family_of(parts.get_device_of(part))),
                gen_get_device_db_fullpath().c_str());
    return part == DEV_PART_GENERIC ? 1 : 0;
  } catch (const MSG_USER_ERROR& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
