/*
 * Resolves a part name into the names, ICD strings and bounds of its device, and makes the
 * matching device image. Initialization asks the registry for the device and family, then normally
 * the device's database for the rest. With ASM2_WRITE_EMPTY_SOF on, the database step is skipped,
 * which leaves the ICD strings empty and the bounds unavailable.
 */
#include <memory>

#include "asm2_itype_device.h"
#include "asmmdb_device.h"
#include "asmmdb_registry.h"
#include "device/asm2_bits.h"
#include "device/asm2_device2.h"
#include "device/asm2_type_device_settings.h"
#include "gen_string.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_type_device");

namespace {

class ASM2_TYPE_DEVICE final : public ASM2_ITYPE_DEVICE {
 public:
  const std::string& get_part_name() const override { return m_part_name; }
  const std::string& get_device_name() const override { return m_device_name; }
  const std::string& get_icd_device() const override { return m_icd_device; }
  const std::string& get_icd_version() const override { return m_icd_version; }
  const std::string& get_family_name() const override { return m_family_name; }
  const ASMMDB_ITYPE_BOUNDS& get_device_bounds() const override;
  const ASMMDB_ITYPE_BOUNDS& get_sof_bounds() const override { return get_device_bounds(); }
  ASM2_IDEVICE* create_idevice() override;
  void cleanup() override {}
  void initialize(bool is_part_name, const char* name) override;

 private:
  void find_in_database(ASMMDB_ITYPE_FACTORY_REGISTRY& registry);

  std::string m_part_name;
  std::string m_device_name;
  std::string m_icd_device;
  std::string m_icd_version;
  std::string m_family_name;
  // Points into what the device's factory holds; null when the lookup was skipped.
  const ASMMDB_ITYPE_DEVICE* m_asmm_type_device = nullptr;
};

const ASMMDB_ITYPE_BOUNDS& ASM2_TYPE_DEVICE::get_device_bounds() const {
  msg_require(m_asmm_type_device != nullptr, "m_asmm_type_device != NULL");
  // The core sector found at 0, 0 stands for the whole device, and for its SOF as well.
  const ASMMDB_ITYPE_SECTOR* const sector_type =
      m_asmm_type_device->get_sectors().get_sector_type(POF_SECTOR_TYPE::CORE, 0, 0);
  ASM2_ASSERT(sector_type != nullptr, "sector_type != NULL");
  return sector_type->get_bounds();
}

ASM2_IDEVICE* ASM2_TYPE_DEVICE::create_idevice() {
  // The family name was lowered in initialize, hence the lower-case literal. With ASM2_POF off,
  // velshar gets the first-generation image; with it on, or for a family such as orvik, the
  // second-generation one is made.
  const bool is_first_generation = m_family_name == "velshar" && !ASM2_POF.is_on();
  return is_first_generation ? vantor_create_idevice(*this) : vantor_create_idevice2(*this);
}

void ASM2_TYPE_DEVICE::initialize(bool is_part_name, const char* name) {
  ASM2_ASSERT(is_part_name, "A device type is made from a part name only");
  ASM2_ASSERT(name != nullptr, "name != NULL");
  ASMMDB_ITYPE_FACTORY_REGISTRY& registry = asmmdb_get_type_factory_registry();
  const char* const device_name = registry.get_device_name(name);
  msg_require(device_name != nullptr, "Unknown part_name: %s", name);

  m_part_name = name;
  m_device_name = device_name;
  m_family_name = stl_tolower(registry.get_family_name(m_part_name));
  // Cleared because a repeated call may skip the lookup, and would otherwise keep the earlier
  // part's data. An unknown part throws above, before any member changes.
  m_icd_device.clear();
  m_icd_version.clear();
  m_asmm_type_device = nullptr;
  if (!ASM2_WRITE_EMPTY_SOF.is_on()) {
    find_in_database(registry);
  }
}

void ASM2_TYPE_DEVICE::find_in_database(ASMMDB_ITYPE_FACTORY_REGISTRY& registry) {
  const ASMMDB_ITYPE_FACTORY* const factory = registry.get_type_factory(m_device_name);
  msg_require(factory != nullptr, "Unknown device_name = %s", m_device_name);
  const ASMMDB_ISYMBOLS& symbols = factory->get_symbols();
  // Devices are looked up by symbol, so the name is first turned into one.
  m_asmm_type_device = factory->get_devices().find(symbols.find(m_device_name));
  ASM2_ASSERT(m_asmm_type_device != nullptr, "Unknown device_name = %s", m_device_name);

  const ASMMDB_TYPE_DEVICE_INFO& info = m_asmm_type_device->get_info();
  // Both symbols must be set before their names are asked for below.
  ASM2_ASSERT(info.m_icd_device.is_not_null(), "Undefined icd_device");
  ASM2_ASSERT(info.m_icd_version.is_not_null(), "Undefined icd_version");
  m_icd_device = symbols.get_name(info.m_icd_device);
  m_icd_version = symbols.get_name(info.m_icd_version);
}

}  // namespace

ASM2_ITYPE_DEVICE* vantor_create_itype_device(bool is_part_name, const char* name) {
  // Held by a smart pointer until it is initialized, so a throw frees it; after that the caller
  // owns the result.
  auto type_device = std::make_unique<ASM2_TYPE_DEVICE>();
  type_device->initialize(is_part_name, name);
  return type_device.release();
}
