#include "msg_debug.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <fmt/core.h>

#include "mem_sys.h"
#include "services_singleton.h"

namespace {

void print_line(std::string_view tag, MSG_D_LEVEL level, std::string_view line) {
  std::fputs(fmt::format("Debug ({} {}): {}\n", tag, level, line).c_str(), stderr);
}

struct CHANNEL {
  std::mutex mutex;
  MSG_DEBUG_SINK sink = print_line;
};

}  // namespace

constinit std::atomic<MSG_D_LEVEL> MSG_DETAIL::s_debug_level = MSG_D_OFF;

MSG_D_LEVEL msg_set_debug_level(MSG_D_LEVEL level) { return MSG_DETAIL::s_debug_level.exchange(level); }

MSG_DEBUG_SINK msg_set_debug_sink(MSG_DEBUG_SINK sink) {
  auto& channel = services_singleton<CHANNEL>();
  const std::scoped_lock lock(channel.mutex);
  return std::exchange(channel.sink, std::move(sink));
}

void msg_local_vdebug(const char* tag, MSG_D_LEVEL level, const char* format, va_list args) {
  if (!msg_is_debug_on(level)) {
    return;
  }
  std::string line = stl_vsprintf(format, args);
  if (line.ends_with('\n')) {
    line.pop_back();
  }
  auto& channel = services_singleton<CHANNEL>();
  const std::scoped_lock lock(channel.mutex);
  channel.sink(tag, level, line);
}
