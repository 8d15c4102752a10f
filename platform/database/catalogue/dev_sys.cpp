/*
 * Answers questions about families, devices and parts from the catalogue of the current devices
 * directory, which is loaded on first use and again when that directory changes. Queries go
 * through catalogue(), which picks the catalogue under a lock; reading it afterwards needs none,
 * as a loaded catalogue is not modified. Catalogues stay in memory once loaded, so pointers and
 * references into them outlive a change of directory. The current device is a separate atomic
 * pointer, to a part's device or to the generic one.
 */
#include "dev_sys.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "dev_catalogue.h"
#include "fio_sys.h"
#include "gen_paths.h"

namespace {

// The catalogue of the current devices directory. Earlier ones are kept, since callers hold their texts and devices.
class CATALOGUES {
 public:
  const DEV_CATALOGUE& get_current() {
    const std::string root = gen_get_device_db_fullpath();
    const std::scoped_lock lock(m_mutex);
    // If loading throws, m_current keeps its old value and the next call tries again. The lock is
    // held during the load, so threads that arrive together share one catalogue.
    if (m_current == nullptr || m_current->get_root() != root) {
      m_current = &m_loaded.emplace_back(root);
    }
    return *m_current;
  }

  void forget() {
    const std::scoped_lock lock(m_mutex);
    m_current = nullptr;
  }

 private:
  std::mutex m_mutex;
  // A deque, because adding at its end leaves references to the earlier catalogues valid.
  std::deque<DEV_CATALOGUE> m_loaded;
  const DEV_CATALOGUE* m_current = nullptr;
};

CATALOGUES& catalogues() {
  static CATALOGUES s_catalogues;
  return s_catalogues;
}

const DEV_CATALOGUE& catalogue() { return catalogues().get_current(); }

constexpr DEV_DEVICE GENERIC_DEVICE;
std::atomic<const DEV_DEVICE*> s_current_device = &GENERIC_DEVICE;

}  // namespace

std::vector<DEV_PART_ENUM> DEV_PART_MANAGER::get_part_list() const {
  std::vector<DEV_PART_ENUM> parts(static_cast<std::size_t>(catalogue().get_num_parts()));
  // Three parts give 1, 2, 3, the same numbers that DEV_CATALOGUE::add_part has given out.
  std::ranges::generate(parts, [number = 0]() mutable { return DEV_PART_ENUM{++number}; });
  return parts;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_device_of(DEV_PART_ENUM part) const {
  return catalogue().get(part).m_device.get_basic_info().get_device_enum();
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(DEV_DEVICE_ENUM device) const {
  return catalogue().get(device).m_family;
}

int DEV_PART_MANAGER::get_cnoc_bus_count(DEV_FAMILY_ENUM family) const { return catalogue().get(family).m_cnoc_buses; }

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_base_device_of(DEV_DEVICE_ENUM device) const {
  return catalogue().get(device).m_base_device;
}

std::vector<DEV_FIRMWARE_FILE> DEV_PART_MANAGER::get_firmware_files(DEV_DEVICE_ENUM device) const {
  return catalogue().get(device).m_firmware;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_die_of(DEV_DEVICE_ENUM device) const {
  const DEV_DEVICE_ENUM base = get_base_device_of(device);
  // One step is enough, since the catalogue refuses a base device that has a base itself.
  return base == DEV_DEVICE_GENERIC ? device : base;
}

bool DEV_PART_MANAGER::test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const {
  return std::ranges::count(catalogue().get(part).m_traits, trait) != 0;
}

std::string DEV_PART_MANAGER::get_fenra_type(DEV_PART_ENUM part, std::string_view location) const {
  const auto& fenra_types = catalogue().get(part).m_fenra_types;
  const auto found = fenra_types.find(location);
  return found == fenra_types.end() ? std::string() : found->second;
}

bool DEV_PATH::build_device_level_file_path(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device, std::string_view name,
                                            FIO_PATH* path) {
  const DEV_CATALOGUE::DEVICE& record = catalogue().get(device);
  // The empty record of an unknown device has the GENERIC family, so without the first condition a
  // GENERIC family would match it. Whether the file exists is not asked here.
  const bool is_known = family != DEV_FAMILY_GENERIC && record.m_family == family;
  *path = is_known ? FIO_PATH(record.m_directory, name) : FIO_PATH();
  return is_known;
}

std::string DEV_PATH::get_part_file_path(std::string_view part_name, std::string_view name) {
  const DEV_BASIC_INFO& info = catalogue().get(dstr_get_dev_part_enum_by_string(part_name)).m_device.get_basic_info();
  FIO_PATH path;
  build_device_level_file_path(info.get_family_enum(), info.get_device_enum(), name, &path);
  return path.fullpath();
}

const DEV_DEVICE* DMGR_UTILITY::get_current_device() { return s_current_device; }

void DMGR_UTILITY::set_current_device(DEV_PART_ENUM part) {
  // The pointer leads into a catalogue that is kept, so it stays valid when the directory changes,
  // but it goes on describing the part of the earlier catalogue.
  s_current_device = part == DEV_PART_GENERIC ? &GENERIC_DEVICE : &catalogue().get(part).m_device;
}

// The text belongs to the catalogue, or to the static empty record when the number is unknown. So
// it is "" and not null for an unknown family, and callers must not free it.
const char* dstr_get_debug_string(DEV_FAMILY_ENUM family) { return catalogue().get(family).m_name.c_str(); }

const char* dstr_get_debug_string(DEV_DEVICE_ENUM device) { return catalogue().get(device).m_name.c_str(); }

const char* dstr_get_debug_string(DEV_PART_ENUM part) { return catalogue().get(part).m_debug_string.c_str(); }

const char* dstr_get_user_string(DEV_PART_ENUM part) { return catalogue().get(part).m_user_string.c_str(); }

DEV_PART_ENUM dstr_get_dev_part_enum_by_string(std::string_view name) { return catalogue().find_part(name); }

DEV_DEVICE_ENUM dstr_get_dev_device_enum_by_string(std::string_view name) { return catalogue().find_device(name); }

bool dstr_exists_dev_device_enum_by_string(std::string_view name) {
  return dstr_get_dev_device_enum_by_string(name) != DEV_DEVICE_GENERIC;
}

std::string_view dev_database_sector_name(DEV_FAMILY_ENUM family, std::string_view design_name) {
  constexpr DEV_FAMILY_ENUM FAMILY_WITH_CB_SECTOR{44};
  return family == FAMILY_WITH_CB_SECTOR && design_name == "CB_0_0" ? "CORE_0_0" : design_name;
}

void dev_forget_catalogue() {
  catalogues().forget();
  s_current_device = &GENERIC_DEVICE;
}
