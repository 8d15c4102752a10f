// What the source files of a library share for reporting. Each library wraps it in a header with its own tag.
#pragma once

#include "export_sys.h"
#include "mem_sys.h"
#include "msg_check.h"
#include "msg_debug.h"

CORVANE_PLATFORM_BEGIN

// Registers the component and names the module that this source file's internal errors carry.
#define MSG_DEFINE_MODULE(component, path)                      \
  static const MEM_INITIALIZER s_memory_initializer(component); \
  [[maybe_unused]] static constexpr MSG_MODULE s_module { component, path }

// A debug line under the library's tag, with the C library's printf. Each library that writes any has its own copy.
[[gnu::format(printf, 2, 3), gnu::visibility("hidden")]] void msg_vdebug_impl(MSG_D_LEVEL level, const char* format,
                                                                              ...);

// The same, but the arguments are not even evaluated unless the level is shown.
#define msg_vdebug(level, ...) (msg_is_debug_on(level) ? msg_vdebug_impl(level, __VA_ARGS__) : void())

CORVANE_PLATFORM_END
