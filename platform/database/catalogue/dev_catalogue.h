#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dev_sys.h"

namespace PB::DEV {
class CATALOGUE;
class DEVICE;
class FAMILY;
class PART;
}  // namespace PB::DEV

// The catalogue of one devices directory, checked and indexed. What it lacks reads as an empty record.
class DEV_CATALOGUE {
 public:
  struct FAMILY {
    std::string m_name;
    int m_cnoc_buses = 0;  // 0 where the catalogue gives none
  };

  struct DEVICE {
    std::string m_name;
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_GENERIC;
    DEV_DEVICE_ENUM m_base_device = DEV_DEVICE_GENERIC;
    std::string m_directory;  // in full
    std::vector<DEV_FIRMWARE_FILE> m_firmware;
  };

  struct PART {
    std::string m_user_string;
    std::string m_debug_string;
    DEV_DEVICE m_device;
    std::vector<int> m_traits;
    std::map<std::string, std::string, std::less<>> m_fenra_types;
  };

  // Throws MSG_USER_ERROR, naming the file, when it is missing, damaged or contradicts itself.
  explicit DEV_CATALOGUE(std::string root);

  const std::string& get_root() const { return m_root; }
  int get_num_parts() const { return static_cast<int>(m_parts.size()); }

  const FAMILY& get(DEV_FAMILY_ENUM family) const;
  const DEVICE& get(DEV_DEVICE_ENUM device) const;
  const PART& get(DEV_PART_ENUM part) const;

  DEV_DEVICE_ENUM find_device(std::string_view name) const;
  DEV_PART_ENUM find_part(std::string_view name) const;

 private:
  void load(const PB::DEV::CATALOGUE& record);
  void add_family(const PB::DEV::FAMILY& record);
  void add_device(const PB::DEV::DEVICE& record);
  void add_part(const PB::DEV::PART& record);

  std::string m_root;
  std::unordered_map<DEV_FAMILY_ENUM, FAMILY> m_families;
  std::unordered_map<DEV_DEVICE_ENUM, DEVICE> m_devices;
  std::unordered_map<DEV_PART_ENUM, PART> m_parts;

  // Keyed in lower case.
  std::unordered_map<std::string, DEV_FAMILY_ENUM> m_family_of_name;
  std::unordered_map<std::string, DEV_DEVICE_ENUM> m_device_of_name;
  std::unordered_map<std::string, DEV_PART_ENUM> m_part_of_name;
};
