#pragma once

// The part catalogue: families, their devices, and the parts that are sold of each.
//
// It is one file, DEV_CATALOGUE_FILE_NAME, in the device database directory (gen_get_device_db_fullpath()). It is read
// on first use, and again when that directory has changed; a missing or damaged file is an input error that names it.
// Texts and objects that it hands out live as long as the process. Any thread may call it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class FIO_PATH;

inline constexpr const char* DEV_CATALOGUE_FILE_NAME = "parts.catalogue";

// The catalogue gives the numbers; 0 stands for none. Parts are numbered from 1 in the catalogue's order.
enum DEV_FAMILY_ENUM : int { DEV_FAMILY_GENERIC = 0 };
enum DEV_DEVICE_ENUM : int { DEV_DEVICE_GENERIC = 0, DEV_DEVICE_LAST = 1344 };
enum DEV_PART_ENUM : int { DEV_PART_GENERIC = 0 };

enum DEV_PART_TRAIT_ENUM : int { DEV_PART_TRAIT_POF_SUPPORTED = 4, DEV_PART_TRAIT_POF_PRELIMINARY = 5 };

// A firmware file of a device, as the catalogue names it.
struct DEV_FIRMWARE_FILE {
  std::string m_block;       // the type name of the data block that downloads it
  std::string m_path;        // in full, in the device's directory
  std::uint32_t m_size = 0;  // the bytes of device memory that it takes
};

// Questions about parts and devices. A number that the catalogue lacks gives 0, false or the empty text.
class DEV_PART_MANAGER {
 public:
  // Every part, in the catalogue's order.
  std::vector<DEV_PART_ENUM> get_part_list() const;

  DEV_DEVICE_ENUM get_device_of(DEV_PART_ENUM part) const;
  DEV_FAMILY_ENUM get_family_of(DEV_DEVICE_ENUM device) const;

  // The CNOC buses that reach the sector array of the family's devices; 0 where the catalogue gives none.
  int get_cnoc_bus_count(DEV_FAMILY_ENUM family) const;

  // The device whose die and files a derived device shares; 0 for a base device.
  DEV_DEVICE_ENUM get_base_device_of(DEV_DEVICE_ENUM device) const;

  // The firmware files of the device, in the catalogue's order; a derived device has those of its base device.
  std::vector<DEV_FIRMWARE_FILE> get_firmware_files(DEV_DEVICE_ENUM device) const;

  // The base device of a derived device, and else the device itself.
  DEV_DEVICE_ENUM get_die_of(DEV_DEVICE_ENUM device) const;

  bool test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const;

  // The tile variant that the part has at a location such as "HSSI_0_1"; empty where it has none.
  std::string get_fenra_type(DEV_PART_ENUM part, std::string_view location) const;
};

class DEV_PATH {
 public:
  // The file of that name in the device's directory, whether it exists or not; a derived device has its base device's
  // directory. False, with an empty path, unless the device is one of that family.
  static bool build_device_level_file_path(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device, std::string_view name,
                                           FIO_PATH* path);

  // The full path of the file of that name for a part, given by either of its strings; empty for an unknown part.
  static std::string get_part_file_path(std::string_view part_name, std::string_view name);
};

class DEV_BASIC_INFO {
 public:
  DEV_BASIC_INFO() = default;
  DEV_BASIC_INFO(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device, DEV_PART_ENUM part)
      : m_family(family), m_device(device), m_part(part) {}

  DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
  DEV_DEVICE_ENUM get_device_enum() const { return m_device; }
  DEV_PART_ENUM get_part_enum() const { return m_part; }

 private:
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_GENERIC;
  DEV_DEVICE_ENUM m_device = DEV_DEVICE_GENERIC;
  DEV_PART_ENUM m_part = DEV_PART_GENERIC;
};

// A part that is being worked on. The default one is the generic device.
class DEV_DEVICE {
 public:
  DEV_DEVICE() = default;
  explicit DEV_DEVICE(const DEV_BASIC_INFO& basic_info) : m_basic_info(basic_info) {}

  const DEV_BASIC_INFO& get_basic_info() const { return m_basic_info; }

 private:
  DEV_BASIC_INFO m_basic_info;
};

class DMGR_UTILITY {
 public:
  // Never null. Until one is set it is the generic device, which has no tile variants.
  static const DEV_DEVICE* get_current_device();

  // A part that the catalogue lacks, DEV_PART_GENERIC for one, goes back to the generic device.
  static void set_current_device(DEV_PART_ENUM part);
};

// Names; empty for a number that the catalogue lacks. A family's is in upper case.
const char* dstr_get_debug_string(DEV_FAMILY_ENUM family);
const char* dstr_get_debug_string(DEV_DEVICE_ENUM device);
const char* dstr_get_debug_string(DEV_PART_ENUM part);
const char* dstr_get_user_string(DEV_PART_ENUM part);

// Look-ups ignore case and take both strings of a part. An unknown name gives the generic part or device.
DEV_PART_ENUM dstr_get_dev_part_enum_by_string(std::string_view name);
DEV_DEVICE_ENUM dstr_get_dev_device_enum_by_string(std::string_view name);
bool dstr_exists_dev_device_enum_by_string(std::string_view name);

// The name under which the device database knows a sector that a design names. Designs of one family call the
// family's one core sector "CB_0_0", which the database calls "CORE_0_0"; any other name is its own.
std::string_view dev_database_sector_name(DEV_FAMILY_ENUM family, std::string_view design_name);

// Has the next question read the file again, and makes the generic device the current one.
void dev_forget_catalogue();

CORVANE_PLATFORM_END
