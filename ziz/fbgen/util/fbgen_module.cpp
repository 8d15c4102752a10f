#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_module");

// Weak, because the benchmark links the objects of two libraries into one program.
[[gnu::weak]] void msg_vdebug_impl(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  msg_local_vdebug(s_module.component, level, format, args);
  va_end(args);
}
