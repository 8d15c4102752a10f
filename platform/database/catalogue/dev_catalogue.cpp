/*
 * Reads a catalogue file into hash maps that lead from numbers to records and from lower-case
 * names to numbers. The constructor loads families first, then devices, then parts, because
 * devices look up families and parts look up devices. A failed check throws out of the
 * constructor, so no half-filled catalogue can be used. Afterwards the lookups only read, and a
 * miss gives an empty record or a zero number instead of an error.
 */
#include "dev_catalogue.h"

#include <utility>

#include "gen_string.h"
#include "msg_check.h"
#include "part_catalogue.pb.h"
#include "pb_sys.h"

namespace {

// The result is a reference in both cases. The empty value is a static, one for each map type, so
// a reference to it stays valid after the call. In a map of names it is the enum's zero, which the
// checks below compare with the GENERIC numbers.
template <class MAP>
const typename MAP::mapped_type& get_or_empty(const MAP& map, const typename MAP::key_type& key) {
  static const typename MAP::mapped_type s_empty{};
  const auto found = map.find(key);
  return found == map.end() ? s_empty : found->second;
}

// One number may be given the same name twice, as a part is whose two strings are equal.
template <class NUMBER>
void add_name(std::unordered_map<std::string, NUMBER>& numbers, const std::string& name, NUMBER number,
              const char* what) {
  msg_require(!name.empty(), "%s %d has no name", what, static_cast<int>(number));
  // emplace leaves an existing entry alone and returns it, so the comparison fails only when the
  // name already belongs to another number. Names that differ only in case collide: "Ab" and "AB"
  // share the key "ab".
  msg_require(numbers.emplace(stl_tolower(name), number).first->second == number, "%s %s is repeated", what, name);
}

}  // namespace

DEV_CATALOGUE::DEV_CATALOGUE(std::string root) : m_root(std::move(root)) {
  const std::string path = m_root + '/' + DEV_CATALOGUE_FILE_NAME;
  PB::DEV::CATALOGUE record;
  pb_read_file(path, record);
  msg_with_context([&] { load(record); }, "Bad part catalogue %s: ", path);
}

const DEV_CATALOGUE::FAMILY& DEV_CATALOGUE::get(DEV_FAMILY_ENUM family) const {
  return get_or_empty(m_families, family);
}

const DEV_CATALOGUE::DEVICE& DEV_CATALOGUE::get(DEV_DEVICE_ENUM device) const {
  return get_or_empty(m_devices, device);
}

const DEV_CATALOGUE::PART& DEV_CATALOGUE::get(DEV_PART_ENUM part) const { return get_or_empty(m_parts, part); }

DEV_DEVICE_ENUM DEV_CATALOGUE::find_device(std::string_view name) const {
  return get_or_empty(m_device_of_name, stl_tolower(name));
}

DEV_PART_ENUM DEV_CATALOGUE::find_part(std::string_view name) const {
  return get_or_empty(m_part_of_name, stl_tolower(name));
}

void DEV_CATALOGUE::load(const PB::DEV::CATALOGUE& record) {
  for (const PB::DEV::FAMILY& family : record.families()) {
    add_family(family);
  }
  // Base devices go in first, wherever they stand in the file, because add_device looks up the
  // base of a derived device.
  for (const bool is_base : {true, false}) {
    for (const PB::DEV::DEVICE& device : record.devices()) {
      if (device.base_device().empty() == is_base) {
        add_device(device);
      }
    }
  }
  for (const PB::DEV::PART& part : record.parts()) {
    add_part(part);
  }
}

void DEV_CATALOGUE::add_family(const PB::DEV::FAMILY& record) {
  const DEV_FAMILY_ENUM number{record.number()};
  msg_require(number > DEV_FAMILY_GENERIC && !m_families.contains(number), "family %s cannot have the number %d",
              record.name(), record.number());
  add_name(m_family_of_name, record.name(), number, "family");
  m_families[number] = {stl_toupper(record.name()), record.cnoc_buses()};
}

void DEV_CATALOGUE::add_device(const PB::DEV::DEVICE& record) {
  const DEV_DEVICE_ENUM number{record.number()};
  msg_require(number > DEV_DEVICE_GENERIC && number <= DEV_DEVICE_LAST && !m_devices.contains(number),
              "device %s cannot have the number %d", record.name(), record.number());

  // An empty base name finds GENERIC, since add_name lets no empty name into the map.
  DEVICE device{record.name(), get_or_empty(m_family_of_name, stl_tolower(record.family())),
                find_device(record.base_device()), m_root + '/' + record.directory()};
  msg_require(device.m_family != DEV_FAMILY_GENERIC, "device %s has the unknown family \"%s\"", record.name(),
              record.family());
  if (!record.base_device().empty()) {
    // An unknown base reads as the empty record, whose GENERIC family differs from the family
    // checked above, so the same test refuses it. The second condition keeps derivation one level
    // deep.
    const DEVICE& base = get(device.m_base_device);
    msg_require(base.m_family == device.m_family && base.m_base_device == DEV_DEVICE_GENERIC,
                "device %s: %s is no base device of its family", record.name(), record.base_device());
    device.m_directory = base.m_directory;
    device.m_firmware = base.m_firmware;
  }
  for (const PB::DEV::FIRMWARE& firmware : record.firmware()) {
    msg_require(record.base_device().empty(), "device %s: a derived device has the firmware of its base device",
                record.name());
    msg_require(!firmware.block().empty() && !firmware.file().empty() && firmware.file().find('/') == std::string::npos,
                "device %s: a firmware file needs a block and a file name in the device's directory, not \"%s\"",
                record.name(), firmware.file());
    device.m_firmware.push_back({firmware.block(), device.m_directory + '/' + firmware.file(), firmware.size()});
  }
  add_name(m_device_of_name, record.name(), number, "device");
  m_devices[number] = std::move(device);
}

void DEV_CATALOGUE::add_part(const PB::DEV::PART& record) {
  // Parts are numbered from 1 in file order. The count is taken before the new entry makes the map
  // grow, and DEV_PART_MANAGER::get_part_list relies on the numbers having no gaps.
  const DEV_PART_ENUM number{get_num_parts() + 1};
  const DEV_DEVICE_ENUM device = find_device(record.device());
  msg_require(device != DEV_DEVICE_GENERIC, "part %s has the unknown device \"%s\"", record.user_string(),
              record.device());

  PART& part = m_parts[number];
  part.m_user_string = record.user_string();
  part.m_debug_string = record.debug_string().empty() ? record.user_string() : record.debug_string();
  part.m_device = DEV_DEVICE({get(device).m_family, device, number});
  part.m_traits.assign(record.traits().begin(), record.traits().end());
  for (const PB::DEV::FENRA_TYPE& fenra_type : record.fenra_types()) {
    part.m_fenra_types[fenra_type.location()] = fenra_type.name();
  }
  add_name(m_part_of_name, part.m_user_string, number, "part");
  add_name(m_part_of_name, part.m_debug_string, number, "part");
}
