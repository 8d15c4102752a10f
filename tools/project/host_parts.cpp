/*
 * Fills the type factory registry in two steps: a bulk registration, then a walk over the part
 * catalogue that adds, one by one, the parts whose device belongs to the family named here.
 */
#include "host_parts.h"

#include <memory>
#include <string_view>

#include "asm2_iregister.h"
#include "asmmdb_registry.h"
#include "dev_sys.h"

void host_register_parts() {
  const std::unique_ptr<ASM2_IREGISTER> registrar(vantor_create_iregister(asmmdb_get_type_factory_registry()));
  registrar->asmm_register_all_parts();

  // That leaves this family out.
  constexpr std::string_view MAUDRIC = "MAUDRIC";
  const DEV_PART_MANAGER parts;
  for (const DEV_PART_ENUM part : parts.get_part_list()) {
    const DEV_DEVICE_ENUM device = parts.get_device_of(part);
    if (dstr_get_debug_string(parts.get_family_of(device)) == MAUDRIC) {
      registrar->asmm_register_one_part(device, part);
    }
  }
}
