// Included by every source file of vantor, which then names its module once: ASM2_MODULE("asm2_state");
#pragma once

#include "msg_module.h"

#define ASM2_MODULE(name) MSG_DEFINE_MODULE("ASM2", "comp/asm2/" name)

// Internal errors of that module. A header, which has none, uses MSG_ASSERT.
#define ASM2_ASSERT(condition, ...) MSG_ASSERT(s_module, condition, __VA_ARGS__)
#define ASM2_FAIL(...) MSG_FAIL(s_module, __VA_ARGS__)
