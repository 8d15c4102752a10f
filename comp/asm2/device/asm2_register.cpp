/*
 * Fills the type factory registry with device databases and part names. Both ways in, for the
 * whole part list or for one part, run the initialization first, then map the device to its base
 * device. A database is added only if its file exists, whereas the part is added either way, under
 * the base device's name. Names reach the registry in lower case.
 */
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "asm2_iregister.h"
#include "asmmdb_registry.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_string.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_register");

namespace {

// Compared with the debug names as they come, so the upper case matters here.
constexpr std::array<std::string_view, 4> ASSEMBLED_FAMILIES{"VELSHAR", "ORVIK", "BRISMARK", "KORRIGAN"};

class ASM2_REGISTER final : public ASM2_IREGISTER {
 public:
  explicit ASM2_REGISTER(ASMMDB_ITYPE_FACTORY_REGISTRY& registry) : m_registry(registry) {}

  void asmm_init() override;
  void asmm_register_all_parts() override;
  void asmm_register_one_part(int device, int part) override;

 private:
  void asmm_register_base_device(DEV_DEVICE_ENUM device);
  void asmm_register_part(DEV_DEVICE_ENUM device, DEV_PART_ENUM part);
  ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS get_part_class(DEV_PART_ENUM part) const;

  // Borrowed, so the registry must outlive this object.
  ASMMDB_ITYPE_FACTORY_REGISTRY& m_registry;
  DEV_PART_MANAGER m_parts;
};

void ASM2_REGISTER::asmm_init() {
  static bool s_is_initialized = false;
  if (!s_is_initialized) {
    m_registry.initialize(1, 1);
    s_is_initialized = true;
  }
}

void ASM2_REGISTER::asmm_register_all_parts() {
  asmm_init();
  for (const DEV_PART_ENUM part : m_parts.get_part_list()) {
    const DEV_DEVICE_ENUM device = m_parts.get_device_of(part);
    const std::string_view family = dstr_get_debug_string(m_parts.get_family_of(device));
    if (std::ranges::count(ASSEMBLED_FAMILIES, family) == 0) {
      continue;
    }
    // A derived device leaves the database to the parts of its base device.
    const DEV_DEVICE_ENUM base = m_parts.get_die_of(device);
    if (base == device) {
      asmm_register_base_device(base);
    }
    asmm_register_part(base, part);
  }
}

void ASM2_REGISTER::asmm_register_one_part(int device, int part) {
  asmm_init();
  const DEV_DEVICE_ENUM base = m_parts.get_die_of(static_cast<DEV_DEVICE_ENUM>(device));
  // Done for a derived device too, since this call visits no part of the base device that would
  // add the database.
  asmm_register_base_device(base);
  asmm_register_part(base, static_cast<DEV_PART_ENUM>(part));
}

void ASM2_REGISTER::asmm_register_base_device(DEV_DEVICE_ENUM device) {
  const std::string name = stl_tolower(dstr_get_debug_string(device));
  FIO_PATH path;
  const bool has_path =
      DEV_PATH::build_device_level_file_path(m_parts.get_family_of(device), device, name + "_asmm", &path);
  // The extension goes on for the existence check and comes off again before registration: a
  // device X1 is sought as x1_asmm.ddb and registered as x1 with a path ending in x1_asmm.
  path.extension("ddb");
  if (has_path && FIO_FILE_SYSTEM::exists(path)) {
    path.no_extension();
    m_registry.add_database(name, path.fullpath());
  } else {
    msg_vdebug(MSG_D_MED, "Unable to find %s", path.fullpath().c_str());
  }
}

void ASM2_REGISTER::asmm_register_part(DEV_DEVICE_ENUM device, DEV_PART_ENUM part) {
  const std::string family_name = stl_tolower(dstr_get_debug_string(m_parts.get_family_of(device)));
  const std::string device_name = stl_tolower(dstr_get_debug_string(device));
  const std::string user_name = stl_tolower(dstr_get_user_string(part));
  const std::string debug_name = stl_tolower(dstr_get_debug_string(part));

  m_registry.add_part(family_name, device_name, user_name, get_part_class(part));
  // Both names lead to the same device. They are compared in lower case, so a pair that differs
  // only in case is added once.
  if (debug_name != user_name) {
    m_registry.add_part(family_name, device_name, debug_name, get_part_class(part));
  }
}

ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS ASM2_REGISTER::get_part_class(DEV_PART_ENUM part) const {
  using enum ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS;
  // Tested first, so a part without support stays POF_UNSUPPORTED even if it also has the
  // preliminary trait.
  if (!m_parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_SUPPORTED)) {
    return POF_UNSUPPORTED;
  }
  return m_parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_PRELIMINARY) ? POF_PRELIMINARY : POF_FINAL;
}

}  // namespace

ASM2_IREGISTER* vantor_create_iregister(ASMMDB_ITYPE_FACTORY_REGISTRY& registry) {
  return msg_guard([&]() -> ASM2_IREGISTER* { return new ASM2_REGISTER(registry); });
}
