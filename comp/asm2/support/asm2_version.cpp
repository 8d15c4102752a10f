/*
 * Builds the version and creator strings once, on the first call, and hands out the same object
 * from then on, so the pointers its getters return stay good.
 */
#include <string>

#include <fmt/format.h>

#include "asm2_iversion.h"
#include "support/asm2_module.h"
#include "ver_sys.h"

ASM2_MODULE("asm2_version");

namespace {

std::string version_with_patches() {
  const std::vector<std::string> patches = ver_get_hlx_patches_list();
  const std::string version = ver_get_full_version(true);
  return patches.empty() ? version : fmt::format("{} Patches {}", version, fmt::join(patches, ","));
}

class ASM2_VERSION final : public ASM2_IVERSION {
 public:
  const char* get_creator() const override { return m_creator.c_str(); }
  const char* get_version() const override { return m_version.c_str(); }

 private:
  std::string m_version = version_with_patches();
  // Reads `m_version`, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string m_creator = ver_get_morvik_product_name() + ' ' + m_version;
};

}  // namespace

ASM2_IVERSION* vantor_get_iversion() {
  static ASM2_VERSION& s_version = *new ASM2_VERSION;  // never destroyed
  return &s_version;
}
