#include "gen_paths.h"

#include <filesystem>
#include <mutex>

#include <dlfcn.h>

#include "msg_check.h"
#include "services_singleton.h"

namespace {

constexpr MSG_MODULE MODULE{"GEN", "h/gen_paths"};

struct ROOT {
  ROOT() {
    Dl_info library{};
    MSG_ASSERT(MODULE, dladdr(&MODULE, &library) != 0, "The services library cannot find itself");
    path = std::filesystem::weakly_canonical(library.dli_fname).parent_path().parent_path();
  }
  std::string path;
};

struct DEVICES_DIRECTORY {
  std::mutex mutex;
  std::string path;
};

}  // namespace

std::string gen_get_corvane_path() { return services_singleton<ROOT>().path; }

std::string gen_get_device_db_fullpath() {
  auto& devices = services_singleton<DEVICES_DIRECTORY>();
  const std::scoped_lock lock(devices.mutex);
  return devices.path.empty() ? gen_get_corvane_path() + "/" CORVANE_DEVICES_DIRECTORY : devices.path;
}

void gen_set_device_db_fullpath(std::string_view directory) {
  while (directory.size() > 1 && directory.ends_with('/')) {
    directory.remove_suffix(1);
  }
  auto& devices = services_singleton<DEVICES_DIRECTORY>();
  const std::scoped_lock lock(devices.mutex);
  devices.path = directory;
}

bool gen_get_is_qt() { return false; }
