// The debug channel. It shows nothing until a host sets a level, and may be called from any thread.
#pragma once

#include <atomic>
#include <cstdarg>
#include <functional>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// 0 (least talkative) to 4.
using MSG_D_LEVEL = int;
inline constexpr MSG_D_LEVEL MSG_D_OFF = -1;
inline constexpr MSG_D_LEVEL MSG_D_MIN = 0;
inline constexpr MSG_D_LEVEL MSG_D_MED = 2;
inline constexpr MSG_D_LEVEL MSG_D_MAX = 4;

namespace MSG_DETAIL {
extern std::atomic<MSG_D_LEVEL> s_debug_level;
}

inline bool msg_is_debug_on(MSG_D_LEVEL level) {
  return level <= MSG_DETAIL::s_debug_level.load(std::memory_order_relaxed);
}

// Shows the lines up to `level` from now on. Gives the level that was set before.
MSG_D_LEVEL msg_set_debug_level(MSG_D_LEVEL level);

// Gets one whole line at a time, without its line end, and never from two threads at once.
using MSG_DEBUG_SINK = std::function<void(std::string_view tag, MSG_D_LEVEL level, std::string_view line)>;

// Replaces the sink, which at first writes to standard error. Gives the one that was there before.
MSG_DEBUG_SINK msg_set_debug_sink(MSG_DEBUG_SINK sink);

// Formats with the C library's printf. One line end at the end of the text is dropped.
[[gnu::format(printf, 3, 0)]] void msg_local_vdebug(const char* tag, MSG_D_LEVEL level, const char* format,
                                                    va_list args);

CORVANE_PLATFORM_END
