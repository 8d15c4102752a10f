/*
 * Builds the part catalogue in memory from the device descriptions and writes it as one text file.
 * For each device it enters the family, then the device, then the parts, and a part can bring in a
 * derived device as well. Families and devices are looked up by their upper-case names and entered
 * once, while parts are appended without such a check. Device numbers come from the growing list,
 * so the order of the input decides them.
 */
#include <algorithm>
#include <array>

#include "dev_sys.h"
#include "gen_string.h"
#include "part_catalogue.pb.h"
#include "pb_sys.h"
#include "sample_files.h"

namespace {

struct FAMILY_NUMBER {
  std::string_view m_family;
  int m_number;
};

// The assembler knows two families by number: 44 has its control block in CORE (0, 0), and 52 may use the native
// routing-name translator.
constexpr std::array FAMILY_NUMBERS{
    FAMILY_NUMBER{"velshar", 30},  FAMILY_NUMBER{"orvik", 41},    FAMILY_NUMBER{"maudric", 44},
    FAMILY_NUMBER{"brismark", 52}, FAMILY_NUMBER{"korrigan", 60},
};
constexpr int FIRST_FREE_FAMILY_NUMBER = 100;

// Adds the family of the device, with the device's CNOC buses, unless it is there.
void add_family(PB::DEV::CATALOGUE& catalogue, const SAMPLE_DEVICE& device) {
  const std::string& family = device.m_family;
  const std::string name = stl_toupper(family);
  if (std::ranges::count(catalogue.families(), name, &PB::DEV::FAMILY::name) != 0) {
    return;
  }
  // The table holds lower-case names, so the search takes the family as it is described and not
  // the upper-case `name`.
  const auto known = std::ranges::find(FAMILY_NUMBERS, family, &FAMILY_NUMBER::m_family);
  PB::DEV::FAMILY& record = *catalogue.add_families();
  record.set_name(name);
  record.set_cnoc_buses(device.m_cnoc_buses);
  // The record is already in the list and counts itself: an unknown family that is entered third
  // gets 100 + 3 = 103, clear of the fixed numbers below 100.
  record.set_number(known != FAMILY_NUMBERS.end() ? known->m_number
                                                  : FIRST_FREE_FAMILY_NUMBER + catalogue.families_size());
}

// Adds the device itself, or one that is derived from it, unless it is there. Gives its name in the catalogue.
std::string add_device(PB::DEV::CATALOGUE& catalogue, const SAMPLE_DEVICE& device, const std::string& derived = {}) {
  std::string name = stl_toupper(derived.empty() ? device.m_name : derived);
  if (std::ranges::count(catalogue.devices(), name, &PB::DEV::DEVICE::name) == 0) {
    PB::DEV::DEVICE& record = *catalogue.add_devices();
    // Numbers start at 1, as the new record is already counted. Derived devices take theirs from
    // the same sequence.
    record.set_number(catalogue.devices_size());
    record.set_name(name);
    record.set_family(stl_toupper(device.m_family));
    // A derived device gets no directory or firmware here and names its base device instead.
    if (derived.empty()) {
      record.set_directory(device.get_directory());
      for (const SAMPLE_FIRMWARE& firmware : device.m_firmware) {
        PB::DEV::FIRMWARE& file = *record.add_firmware();
        file.set_block(firmware.m_block);
        file.set_file(firmware.m_file);
        file.set_size(firmware.m_size);
      }
    } else {
      record.set_base_device(stl_toupper(device.m_name));
    }
  }
  return name;
}

void add_part(PB::DEV::CATALOGUE& catalogue, const SAMPLE_DEVICE& device, const SAMPLE_PART& part) {
  PB::DEV::PART& record = *catalogue.add_parts();
  record.set_user_string(part.m_user_string);
  record.set_debug_string(part.m_debug_string);
  // Without a derived device this finds the entry that sample_write_catalogue() has just made and
  // only gives back its name.
  record.set_device(add_device(catalogue, device, part.m_derived_device));
  if (part.m_is_supported) {
    record.add_traits(DEV_PART_TRAIT_POF_SUPPORTED);
  }
  if (part.m_is_preliminary) {
    record.add_traits(DEV_PART_TRAIT_POF_PRELIMINARY);
  }
  for (const auto& [location, name] : part.m_fenra_types) {
    PB::DEV::FENRA_TYPE& fenra_type = *record.add_fenra_types();
    fenra_type.set_location(location);
    fenra_type.set_name(name);
  }
}

}  // namespace

void sample_write_catalogue(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices) {
  PB::DEV::CATALOGUE catalogue;
  for (const SAMPLE_DEVICE& device : devices) {
    add_family(catalogue, device);
    add_device(catalogue, device);
    for (const SAMPLE_PART& part : device.m_parts) {
      add_part(catalogue, device, part);
    }
  }
  pb_write_file(root + '/' + DEV_CATALOGUE_FILE_NAME, catalogue, PB_FORM::TEXT);
}
