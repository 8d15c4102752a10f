#include "ver_sys.h"

#include <utility>

#include "services_singleton.h"

namespace {

struct PATCHES {
  std::vector<std::string> names;
};

}  // namespace

std::string ver_get_full_version(bool with_edition) {
  return std::string("Version " CORVANE_VERSION) + (with_edition ? " Talvine Edition" : "");
}

std::string ver_get_morvik_product_name() { return "Kestra Corvane"; }

std::vector<std::string> ver_get_hlx_patches_list() { return services_singleton<PATCHES>().names; }

void ver_set_hlx_patches_list(std::vector<std::string> patches) {
  services_singleton<PATCHES>().names = std::move(patches);
}
