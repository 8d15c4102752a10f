// Included by every source file of lumet, which then names its module once: LUMET_MODULE("asmm_factory");
#pragma once

#include "msg_module.h"

#define LUMET_MODULE(name) MSG_DEFINE_MODULE("LUMET", "comp/asmm/" name)

// Internal errors of that module. A header, which has none, uses MSG_ASSERT.
#define LUMET_ASSERT(condition, ...) MSG_ASSERT(s_module, condition, __VA_ARGS__)
#define LUMET_FAIL(...) MSG_FAIL(s_module, __VA_ARGS__)
