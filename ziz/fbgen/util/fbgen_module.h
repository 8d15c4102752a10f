// Included by every source file of ostrel, which then names its module once: FBGEN_MODULE("fbgen_dblock");
#pragma once

#include "msg_module.h"

#define FBGEN_MODULE(name) MSG_DEFINE_MODULE("FBGEN", "ziz/fbgen/" name)

// Internal errors of that module. A header, which has none, uses MSG_ASSERT.
#define FBGEN_ASSERT(condition, ...) MSG_ASSERT(s_module, condition, __VA_ARGS__)
#define FBGEN_FAIL(...) MSG_FAIL(s_module, __VA_ARGS__)
