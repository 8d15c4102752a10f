#include "mem_sys.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "services_singleton.h"

namespace {

struct COMPONENTS {
  std::mutex mutex;
  std::set<std::string, std::less<>> tags;
};

}  // namespace

MEM_INITIALIZER::MEM_INITIALIZER(const char* component) {
  auto& components = services_singleton<COMPONENTS>();
  const std::scoped_lock lock(components.mutex);
  components.tags.emplace(component);
}

bool MEM_INITIALIZER::is_registered(std::string_view component) {
  auto& components = services_singleton<COMPONENTS>();
  const std::scoped_lock lock(components.mutex);
  return components.tags.contains(component);
}

std::string MEM_DETAIL::stl_raw_sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = stl_vsprintf(format, args);
  va_end(args);
  return text;
}

std::string stl_vsprintf(const char* format, va_list args) {
  va_list measured;
  va_copy(measured, args);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);

  std::string text(length > 0 ? length : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}
