// The scripting state: the virtual sections and the metadata of an image.

#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "gen_string.h"
#include "pof_sys.h"
#include "scripting/asm2_state.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_state");

namespace {

const POF_IVSECTIONS& get_vsections(ASM2_IDEVICE& device) {
  const POF_ISECTORS* sectors = device.get_sectors();
  ASM2_ASSERT(sectors, "sectors != NULL");
  return sectors->get_vsections();
}

// The index of the first section of that name.
std::optional<std::size_t> find_vsection(const POF_IVSECTIONS& vsections, std::string_view name) {
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    if (vsections.get_vsection(index).get_name() == name) {
      return index;
    }
  }
  return std::nullopt;
}

std::string describe(const POF_IVSECTION& vsection) {
  std::ostringstream heading;
  heading << vsection.get_name() << " : " << vsection.get_type() << " : " << vsection.get_subtype() << '\n';
  return heading.str() + gen_to_hex(gen_as_bytes(vsection.get_data()), GEN_LETTER_CASE::UPPER);
}

bool has_acr_configuration(ASM2_IDEVICE& device) {
  return find_vsection(get_vsections(device), "ACR_CONFIGURATION").has_value();
}

}  // namespace

bool ASM2_STATE::set_firmware_data(int handle, const char* name, const char* data) {
  ASM2_IDEVICE& device = get_open_device(handle);
  const std::optional<std::size_t> index = find_vsection(get_vsections(device), name);
  if (!index) {
    std::cout << "FAIL: Unable to find vsection " << name << std::endl;
    return false;
  }
  POF_VSECTIONSD changed(get_vsections(device));
  changed.get_vsection(*index).set_data(data);
  device.get_sectors()->set_vsections(changed);
  return true;
}

std::string ASM2_STATE::get_firmware_data(int handle, const char* name) {
  const POF_IVSECTIONS& vsections = get_vsections(get_open_device(handle));
  const std::optional<std::size_t> index = find_vsection(vsections, name);
  return index ? describe(vsections.get_vsection(*index)) : "CANNOT_FIND_SETTING";
}

ASM2_STATE::NAMES ASM2_STATE::list_firmware_settings(int handle) {
  const POF_IVSECTIONS& vsections = get_vsections(get_open_device(handle));
  NAMES descriptions;
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    descriptions.push_back(describe(vsections.get_vsection(index)));
  }
  return descriptions;
}

ASM2_STATE::NAMES ASM2_STATE::get_metadata_names(int handle) {
  m_metadata_by_name.set_metadata(get_open_device(handle).get_sectors());
  return m_metadata_by_name.get_names();
}

std::string ASM2_STATE::get_metadata_value(int handle, const char* name) {
  m_metadata_by_name.set_metadata(get_open_device(handle).get_sectors());
  return m_metadata_by_name.get_value(name);
}

// The ACR operations have fixed answers, which say only whether the image has an ACR configuration.

std::string ASM2_STATE::get_acr_register_value(int handle, const char* section, int reg) {
  msg_vdebug(MSG_D_MED, "get_acr_register_value - %s , %d", section, reg);
  return has_acr_configuration(get_open_device(handle)) ? "77" : "-1";
}

bool ASM2_STATE::set_acr_register_value(int handle, const char* section, int reg, int value) {
  msg_vdebug(MSG_D_MED, "set_acr_register_value - %s , %d , %d", section, reg, value);
  return has_acr_configuration(get_open_device(handle));
}

ASM2_STATE::NAMES ASM2_STATE::list_acr_sections(int handle) {
  return has_acr_configuration(get_open_device(handle)) ? NAMES{"sec1"} : NAMES();
}
