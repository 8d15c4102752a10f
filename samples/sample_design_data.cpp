// The design model's view of a sample device: its intents, and the tables of BCM-to-bits.

#include <algorithm>
#include <array>
#include <unordered_map>

#include "asmmdb_sys.h"
#include "bcm2bits.pb.h"
#include "bcm2bits_sys.h"
#include "dbcm_device_data.h"
#include "gen_string.h"
#include "intents.pb.h"
#include "pb_sys.h"
#include "sample_files.h"

namespace {

using TABLES = PB::BCM2BITS_TABLES;

// Joins the levels of a path into one name: "mux/" becomes "mux__".
std::string flat_name(const std::string& name) { return asmmdb_get_name_convert().to_flat_name(name); }

// The intent at a path such as "a/b" below `intent`, made where it is missing.
PB::INTENT& descend(PB::INTENT& intent, std::string_view path) {
  if (path.empty()) {
    return intent;
  }
  const std::string key(path.substr(0, path.find('/')));
  const auto found = std::ranges::find(*intent.mutable_child(), key, &PB::INTENT::name);
  // A child is added only when the search fails, so attributes that share a path end up in the
  // same child.
  PB::INTENT& child = found == intent.mutable_child()->end() ? *intent.add_child() : *found;
  child.set_name(key);
  // Drops the key and its slash: "a/b" leaves "b". The last key has no slash after it, so the
  // start is held to the path's size; for "b" it is 1 and not 2, which substr() would reject. The
  // empty rest then ends the recursion.
  return descend(child, path.substr(std::min(key.size() + 1, path.size())));
}

// "a/b/c" goes into the child "a/b" under the name "c". A lent attribute, or one without a slash,
// goes into the root under its flat name, and no child is made for it.
void add_attribute(PB::INTENT& root, const SAMPLE_ATTRIBUTE& attribute) {
  const std::size_t slash = attribute.m_name.rfind('/');
  const bool is_in_root = attribute.m_is_lent || slash == std::string::npos;
  PB::INTENT::ATTRIBUTE& stored =
      *(is_in_root ? root : descend(root, attribute.m_name.substr(0, slash))).add_attribute();
  stored.set_name(is_in_root ? flat_name(attribute.m_name) : attribute.m_name.substr(slash + 1));
  stored.set_is_lent(attribute.m_is_lent);
  stored.set_is_pr(attribute.m_is_pr);
  // A vector is described by its width alone; the default and the values are for enumerations.
  if (!attribute.is_enumeration()) {
    stored.set_width(attribute.m_width);
    return;
  }
  stored.set_default_value(attribute.m_default);
  for (const SAMPLE_VALUE& value : attribute.m_values) {
    PB::INTENT::VALUE& stored_value = *stored.add_value();
    stored_value.set_name(value.m_name);
    stored_value.mutable_category()->Assign(value.m_categories.begin(), value.m_categories.end());
  }
}

void add_intent(PB::DEVICE_INTENTS& intents, const SAMPLE_BLOCK_TYPE& type) {
  PB::INTENT& root = *intents.add_intent();
  root.set_name(type.m_name);
  for (const SAMPLE_ATTRIBUTE& attribute : type.m_attributes) {
    add_attribute(root, attribute);
  }
  // descend() makes the children on the way, and does nothing new where an attribute has already
  // made the path.
  for (const std::string& path : type.m_empty_children) {
    descend(root, path);
  }
}

// "LEFT" of the attribute "mux/select" is "MUX__LEFT". The values of a switch stay as they are.
std::string table_value_name(const SAMPLE_ATTRIBUTE& attribute, const std::string& value) {
  constexpr std::array<std::string_view, 6> SWITCH_VALUES{"ON", "OFF", "TRUE", "FALSE", "ENABLE", "DISABLE"};
  const std::size_t slash = attribute.m_name.rfind('/');
  if (slash == std::string::npos || std::ranges::count(SWITCH_VALUES, value) > 0) {
    return value;
  }
  // The slash is kept in the part that is flattened, so that it supplies the separator before the
  // value. Only this part is put in upper case.
  return stl_toupper(flat_name(attribute.m_name.substr(0, slash + 1))) + value;
}

void add_settings(TABLES::ATTRIBUTE& stored, const SAMPLE_ATTRIBUTE& attribute) {
  // Indexed by the numeric bit value, so the order must match PATTERN_CHARACTERS in
  // sample_device.cpp: 'h' is value 2 and gives WEAK_1. The lookup with at() throws for a value
  // beyond the table.
  constexpr std::array LEVEL_OF_BIT_VALUE{TABLES::UNDRIVEN, TABLES::WEAK_0, TABLES::WEAK_1, TABLES::STRONG_0,
                                          TABLES::STRONG_1};
  for (const SAMPLE_VALUE& value : attribute.m_values) {
    TABLES::SETTING& setting = *stored.add_setting();
    setting.set_name(table_value_name(attribute, value.m_name));
    for (const IASMMDB::BIT_VALUE bit_value : value.get_bit_values()) {
      setting.add_level(LEVEL_OF_BIT_VALUE.at(static_cast<std::size_t>(bit_value)));
    }
  }
}

void add_table(TABLES& tables, const SAMPLE_BLOCK_TYPE& type) {
  TABLES::BLOCK_TYPE& table = *tables.add_block_type();
  table.set_name(type.m_name);

  // Keyed by the names as described, because the attributes refer to their bits that way; the
  // table itself stores flat names.
  std::unordered_map<std::string, std::uint32_t> positions;
  for (const SAMPLE_BIT& bit : type.m_bits) {
    positions.emplace(bit.m_name, table.bit_name_size());
    table.add_bit_name(flat_name(bit.m_name));
  }
  for (const SAMPLE_ATTRIBUTE& attribute : type.m_attributes) {
    TABLES::ATTRIBUTE& stored = *table.add_attribute();
    stored.set_name(flat_name(attribute.m_name));
    for (const std::string& bit : attribute.m_bits) {
      stored.add_bit(positions.at(bit));
    }
    // For a vector these run parallel to the bits and tell which position of the vector drives
    // each one. An enumeration from the builder has none, and its settings carry the levels
    // instead.
    stored.mutable_source()->Assign(attribute.m_positions.begin(), attribute.m_positions.end());
    add_settings(stored, attribute);
  }
}

}  // namespace

void sample_write_intents(const std::string& directory, const SAMPLE_DEVICE& device) {
  PB::DEVICE_INTENTS intents;
  for (const SAMPLE_BLOCK_TYPE& type : device.m_block_types) {
    // Types without an intent are left out here, but sample_write_bcm2bits() still writes their
    // tables.
    if (type.m_has_intent) {
      add_intent(intents, type);
    }
  }
  for (const SAMPLE_RPI_KEY& key : device.m_rpi_keys) {
    PB::DEVICE_INTENTS::RPI_KEY& stored = *intents.add_rpi_key();
    stored.set_key(key.m_key);
    stored.set_owner(key.m_owner);
    stored.set_uid(key.m_uid);
    stored.set_signal(key.m_signal);
  }
  for (const auto& [borrower, lender] : device.m_lenders) {
    PB::DEVICE_INTENTS::LOAN& loan = *intents.add_loan();
    loan.set_borrower(borrower);
    loan.set_lender(lender);
  }
  pb_write_file(directory + '/' + device.m_name + DBCM_INTENTS_FILE_SUFFIX, intents);
}

void sample_write_bcm2bits(const std::string& directory, const SAMPLE_DEVICE& device) {
  TABLES tables;
  for (const SAMPLE_BLOCK_TYPE& type : device.m_block_types) {
    add_table(tables, type);
  }
  pb_write_file(directory + '/' + device.m_name + BCM2BITS_FILE_SUFFIX, tables);
}
