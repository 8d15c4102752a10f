/*
 * Turns the attribute values of a block instance into an image that holds one drive level for each
 * bit of its block type. The factory finds the table file of the device, loads it once, keeps it
 * behind a mutex and builds instances on the block types in it. convert then walks through the
 * attributes and merges what each one drives into the image. The loader checks bit positions and
 * list lengths, and the driving code relies on that when it indexes the image and the levels.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "bcm2bits.pb.h"
#include "bcm2bits_sys.h"
#include "dbcm_loading.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_string.h"
#include "pb_sys.h"

namespace {

using ATTRIBUTE = BCM2BITS_BLOCK_TYPE::ATTRIBUTE;
using SETTING = BCM2BITS_BLOCK_TYPE::SETTING;
using BLOCK_TYPES = std::unordered_map<std::string, BCM2BITS_BLOCK_TYPE>;

bool is_strong(BCM2BITS_BIT_TYPE level) { return level == BCM2BITS_STRONG_0 || level == BCM2BITS_STRONG_1; }

bool is_one(BCM2BITS_BIT_TYPE level) { return level == BCM2BITS_STRONG_1 || level == BCM2BITS_WEAK_1; }

// An undriven bit fits either state, and a weak level counts like a strong one: WEAK_1 fits 1 or
// another non-zero state, but not 0.
bool agrees(BCM2BITS_BIT_TYPE level, int state) { return level == BCM2BITS_UNDRIVEN || is_one(level) == (state != 0); }

const ATTRIBUTE* find_attribute(const BCM2BITS_BLOCK_TYPE& type, std::string_view name) {
  const auto found = std::ranges::find(type.attributes, name, &ATTRIBUTE::name);
  return found == type.attributes.end() ? nullptr : &*found;
}

// Merges one level into a bit that another attribute may have driven already. A strong level beats
// a weak one in either order: WEAK_1 then STRONG_0 gives STRONG_0, and so does STRONG_0 then
// WEAK_1. Two different levels of equal strength contradict each other and are refused.
void drive(const BCM2BITS_BLOCK_TYPE& type, std::uint32_t position, BCM2BITS_BIT_TYPE level,
           BCM2BITS_BIT_IMAGE& image) {
  BCM2BITS_BIT_TYPE& held = image[position];
  if (level == BCM2BITS_UNDRIVEN || level == held) {
    return;
  }
  if (held != BCM2BITS_UNDRIVEN) {
    msg_require(is_strong(level) != is_strong(held), "Two attributes of block type %s drive its bit %s to 0 and to 1",
                type.name, type.bit_names[position]);
  }
  if (!is_strong(held)) {
    held = level;
  }
}

void drive_setting(const BCM2BITS_BLOCK_TYPE& type, const ATTRIBUTE& attribute, const std::string& value,
                   BCM2BITS_BIT_IMAGE& image) {
  const auto setting = std::ranges::find(attribute.settings, value, &SETTING::name);
  msg_require(setting != attribute.settings.end(), "Attribute %s of block type %s has no value %s", attribute.name,
              type.name, value);
  // Level i belongs to bit i; load_attribute has made sure that both lists have the same length.
  for (std::size_t i = 0; i < attribute.bits.size(); ++i) {
    drive(type, attribute.bits[i], setting->levels[i], image);
  }
}

void drive_vector(const BCM2BITS_BLOCK_TYPE& type, const ATTRIBUTE& attribute, const CVTL_BOOL_VECTOR& value,
                  BCM2BITS_BIT_IMAGE& image) {
  // Source i names the bit of the value that drives bit i of the attribute. With sources {2, 0}
  // and bits {5, 7}, a value with only bit 2 set drives position 5 to STRONG_1 and position 7 to
  // STRONG_0. Bits of the value that no source names are ignored.
  for (std::size_t i = 0; i < attribute.sources.size(); ++i) {
    const std::uint32_t source = attribute.sources[i];
    msg_require(source < value.size(), "Attribute %s of block type %s needs more than %u bits", attribute.name,
                type.name, value.size());
    drive(type, attribute.bits[i], value[source] ? BCM2BITS_STRONG_1 : BCM2BITS_STRONG_0, image);
  }
}

ATTRIBUTE load_attribute(const PB::BCM2BITS_TABLES::ATTRIBUTE& stored, std::size_t image_size) {
  ATTRIBUTE attribute{
      stored.name(), {stored.bit().begin(), stored.bit().end()}, {}, {stored.source().begin(), stored.source().end()}};
  msg_require(std::ranges::all_of(attribute.bits, [&](std::uint32_t bit) { return bit < image_size; }),
              "attribute %s drives a bit outside the image", stored.name());
  // An attribute is driven by named settings or by a vector, not by both. Four bits without
  // settings need four sources; with settings they need none, and each setting must bring four
  // levels.
  msg_require(stored.source_size() == (stored.setting().empty() ? stored.bit_size() : 0),
              "attribute %s needs either settings or one source for each bit", stored.name());

  for (const PB::BCM2BITS_TABLES::SETTING& stored_setting : stored.setting()) {
    msg_require(stored_setting.level_size() == stored.bit_size(), "value %s of attribute %s needs %d levels",
                stored_setting.name(), stored.name(), stored.bit_size());
    SETTING& setting = attribute.settings.emplace_back();
    setting.name = stored_setting.name();
    for (const int level : stored_setting.level()) {
      setting.levels.push_back(static_cast<BCM2BITS_BIT_TYPE>(level));
    }
  }
  return attribute;
}

BLOCK_TYPES load_block_types(const std::string& path) {
  PB::BCM2BITS_TABLES stored;
  pb_read_file(path, stored);

  BLOCK_TYPES types;
  for (const PB::BCM2BITS_TABLES::BLOCK_TYPE& stored_type : stored.block_type()) {
    dbcm_within(path + ": block type " + stored_type.name(), [&] {
      msg_require(!types.contains(stored_type.name()), "it is listed twice");
      BCM2BITS_BLOCK_TYPE& type = types[stored_type.name()];
      type.name = stored_type.name();
      type.bit_names.assign(stored_type.bit_name().begin(), stored_type.bit_name().end());
      for (const PB::BCM2BITS_TABLES::ATTRIBUTE& attribute : stored_type.attribute()) {
        type.attributes.push_back(load_attribute(attribute, type.bit_names.size()));
      }
    });
  }
  return types;
}

std::string path_of_tables(const std::string& family_name, const std::string& device_name) {
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(device_name);
  const DEV_FAMILY_ENUM family = parts.get_family_of(device);
  // The file carries the name of the die, so a derived device uses the tables of its base device.
  const std::string die = stl_tolower(dstr_get_debug_string(parts.get_die_of(device)));

  FIO_PATH path;
  // The catalogue holds family names in upper case. An unknown device has the family name "",
  // which an empty family_name would equal, but the path builder still refuses it because its
  // family is GENERIC.
  const bool is_known = stl_toupper(family_name) == dstr_get_debug_string(family) &&
                        DEV_PATH::build_device_level_file_path(family, device, die + BCM2BITS_FILE_SUFFIX, &path);
  msg_require(is_known, "The family %s has no device %s", family_name, device_name);
  return path.fullpath();
}

}  // namespace

std::vector<std::string> BCM2BITS_BLOCK_TYPE::get_bit_names(std::string_view attribute) const {
  std::vector<std::string> names;
  if (const ATTRIBUTE* found = find_attribute(*this, attribute)) {
    for (const std::uint32_t position : found->bits) {
      names.push_back(bit_names[position]);
    }
  }
  return names;
}

std::vector<std::string> BCM2BITS_BLOCK_TYPE::get_matching_values(std::string_view attribute,
                                                                  const std::vector<int>& pattern) const {
  std::vector<std::string> names;
  if (const ATTRIBUTE* found = find_attribute(*this, attribute)) {
    for (const SETTING& setting : found->settings) {
      // The lengths must agree too. Levels {STRONG_1, UNDRIVEN} match the patterns {1, 0} and {1,
      // 1}, but neither {0, 1} nor {1}.
      if (std::ranges::equal(setting.levels, pattern, agrees)) {
        names.push_back(setting.name);
      }
    }
  }
  return names;
}

void BCM2BITS_CONVERTER::convert(const BCM2BITS_INSTANCE& instance, BCM2BITS_BIT_IMAGE& image) const {
  const BCM2BITS_BLOCK_TYPE& type = instance.get_type();
  // This also discards what the caller's image held before, so a bit that no attribute drives ends
  // as UNDRIVEN.
  image.assign(type.bit_names.size(), BCM2BITS_UNDRIVEN);
  for (std::size_t position = 0; position < type.attributes.size(); ++position) {
    // Values and attributes are paired by position, so the instance must keep its values in the
    // order of the type's attributes.
    const BCM2BITS_INSTANCE::VALUE& value = instance.get_values()[position];
    if (!value.symbol.empty()) {
      drive_setting(type, type.attributes[position], value.symbol, image);
    } else if (!value.bits.empty()) {
      drive_vector(type, type.attributes[position], value.bits, image);
    }
  }
}

// The tables of every device that has been asked for. Once loaded they neither change nor move.
class BCM2BITS_FACTORY_MANAGER::DEVICES {
 public:
  const BLOCK_TYPES& get(const std::string& family, const std::string& device) {
    const std::pair key(family, device);
    const std::lock_guard lock(m_mutex);
    auto found = m_tables.find(key);
    if (found == m_tables.end()) {
      // The tables are loaded before the map is touched, so a failure leaves no entry and the next
      // call tries again. The reference returned below outlasts the lock because a std::map does
      // not move its nodes when others are added.
      found = m_tables.emplace(key, load_block_types(path_of_tables(family, device))).first;
    }
    return found->second;
  }

 private:
  std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, BLOCK_TYPES> m_tables;
};

BCM2BITS_FACTORY_MANAGER::BCM2BITS_FACTORY_MANAGER() : m_devices(std::make_unique<DEVICES>()) {}

BCM2BITS_FACTORY_MANAGER::~BCM2BITS_FACTORY_MANAGER() = default;

BCM2BITS_INSTANCE BCM2BITS_FACTORY_MANAGER::create_bcm_instance(std::string_view /*instance_name*/,
                                                                const std::string& block_type,
                                                                const std::string& family, const std::string& device) {
  const BLOCK_TYPES& types = m_devices->get(family, device);
  const auto found = types.find(block_type);
  msg_require(found != types.end(), "The device %s has no BCM-to-bits table for the block type %s", device, block_type);
  return BCM2BITS_INSTANCE(found->second);
}
