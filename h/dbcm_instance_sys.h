// The settings of a design: the chip, which holds them, and three ways to read those of one block instance.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "cvtl_bool_vector.h"
#include "dbcm_device.h"
#include "dbcm_intent.h"
#include "dbcm_vsections.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class DBCM_CHIP;

// The RPI settings of one instance.
class DBCM_RPI {
 public:
  // False when the key is set already.
  bool add_rpi_setting(std::int64_t key, bool bit) { return m_bits.emplace(key, bit).second; }

  bool has_rpi_setting(std::int64_t key) const { return m_bits.contains(key); }

  // A key without a setting throws std::out_of_range.
  bool get_rpi_bit(std::int64_t key) const { return m_bits.at(key); }

 private:
  std::map<std::int64_t, bool> m_bits;
};

// All that a design sets on one instance.
struct DBCM_SETTINGS {
  std::vector<DBCM_VALUE> values;  // by flat attribute index; empty when the block type has no intent
  DBCM_RPI rpi;
};

// A handle on an instance of a chip, which must outlive it.
class DBCM_INSTANCE {
 public:
  // The handle on no instance, which answers only is_valid().
  DBCM_INSTANCE() = default;
  DBCM_INSTANCE(const DBCM_CHIP& chip, DBCM_TREE::ID id) : m_chip(&chip), m_id(id) {}

  bool is_valid() const { return m_id != DBCM_TREE::INVALID; }
  DBCM_TREE::ID get_id() const { return m_id; }
  DBCM_SYMBOL get_name() const;  // the uid
  DBCM_SYMBOL get_block_type() const;

  bool has_attribute(DBCM_SYMBOL flat_name) const;

  // The null symbol unless the design sets that custom attribute.
  DBCM_SYMBOL get_symbol(DBCM_SYMBOL flat_name) const;

 private:
  int find_attribute(DBCM_SYMBOL flat_name) const;

  const DBCM_CHIP* m_chip = nullptr;
  DBCM_TREE::ID m_id = DBCM_TREE::INVALID;
};

// Reads an instance's values in place, by flat attribute index; an index out of range throws std::out_of_range. It
// can be moved from instance to instance of one block type at the cost of a look-up. The intent and the chip must
// outlive it.
class DBCM_FLAT_INSTANCE {
 public:
  // The view of no instance, which has no attributes.
  DBCM_FLAT_INSTANCE() = default;

  // The chip must have an instance of that uid, and of the intent's block type.
  DBCM_FLAT_INSTANCE(const DBCM_FLAT_INTENT& intent, const DBCM_CHIP* chip, DBCM_SYMBOL uid);
  void set_uid(DBCM_SYMBOL uid);

  // When on, an undefined attribute reads as its default. When off, as at first, it reads as the null symbol or as an
  // empty vector. Either way it stays undefined.
  void set_use_default_values(bool use);

  const DBCM_FLAT_INTENT& get_intent() const;

  bool is_attribute_defined(int index) const { return stored(index).is_defined(); }
  std::vector<int> get_missing_attributes() const;

  DBCM_SYMBOL get_custom_attribute_value(int index) const { return value(index).symbol; }
  const CVTL_BOOL_VECTOR& get_direct_attribute_value(int index) const { return value(index).bits; }
  bool is_symbol_used(int index) const { return stored(index).is_used; }

  // Empty when every bit is used.
  const CVTL_BOOL_VECTOR& get_bitvec_used_mask(int index) const { return stored(index).used_mask; }

  void write(std::ostream& out) const;

 private:
  inline static const std::vector<DBCM_VALUE> s_no_values;

  const DBCM_VALUE& stored(int index) const { return m_values->at(static_cast<std::size_t>(index)); }

  const DBCM_VALUE& value(int index) const {
    const DBCM_VALUE& own = stored(index);
    return m_defaults == nullptr || own.is_defined() ? own : (*m_defaults)[static_cast<std::size_t>(index)];
  }

  const DBCM_FLAT_INTENT* m_intent = nullptr;
  const DBCM_CHIP* m_chip = nullptr;
  DBCM_SYMBOL m_uid;
  const std::vector<DBCM_VALUE>* m_values = &s_no_values;
  const std::vector<DBCM_VALUE>* m_defaults = nullptr;  // the flat intent's, while default values are in use
};

// A copy of an instance's values that may be changed, read by flat attribute name. A name that the intent does not
// have throws std::out_of_range.
class DBCM_FLATTENED_INSTANCE {
 public:
  DBCM_FLATTENED_INSTANCE(const DBCM_FLAT_INTENT* intent, std::vector<DBCM_VALUE> values)
      : m_intent_instance(intent), m_values(std::move(values)) {}

  // Null when the block type has no intent.
  const DBCM_FLAT_INTENT* get_intent() const { return m_intent_instance; }

  bool custom_attr_exists_and_set(DBCM_SYMBOL attribute) const;
  bool direct_attr_exists_and_set(DBCM_SYMBOL attribute) const;

  // The value of an attribute that is not lent may carry a prefix, which ends in "__".
  DBCM_SYMBOL get_symbol(DBCM_SYMBOL attribute) const { return m_values.at(index_of(attribute)).symbol; }
  void set_symbol(DBCM_SYMBOL attribute, DBCM_SYMBOL value) { m_values.at(index_of(attribute)).symbol = value; }

  const CVTL_BOOL_VECTOR& get_bitvec(DBCM_SYMBOL attribute) const { return m_values.at(index_of(attribute)).bits; }
  void set_bitvec(DBCM_SYMBOL attribute, const CVTL_BOOL_VECTOR& bits) { m_values.at(index_of(attribute)).bits = bits; }

 private:
  // Past the end of the values for an unknown attribute.
  std::size_t index_of(DBCM_SYMBOL attribute) const;

  const DBCM_FLAT_INTENT* m_intent_instance;
  std::vector<DBCM_VALUE> m_values;
};

// The settings of every instance of a design. They never change, and are safe to read from many threads. A tree id
// that the design does not have throws std::out_of_range.
class DBCM_CHIP {
 public:
  // The device must outlive the chip. The settings are by tree id.
  DBCM_CHIP(const DBCM_DEVICE& device, std::vector<DBCM_SETTINGS> settings, DBCM_VSECTIONS vsections);

  const DBCM_DEVICE& get_device() const { return m_device; }

  // Not valid for a uid that the design does not have.
  DBCM_INSTANCE get_instance(DBCM_SYMBOL uid) const { return {*this, m_device.get_tree().find(uid)}; }
  DBCM_INSTANCE get_instance(DBCM_TREE::ID id) const { return {*this, id}; }

  const std::vector<DBCM_VALUE>& get_values(DBCM_TREE::ID id) const { return settings_of(id).values; }
  const DBCM_RPI& get_rpi(DBCM_TREE::ID id) const { return settings_of(id).rpi; }
  DBCM_FLATTENED_INSTANCE flatten(const DBCM_INSTANCE& instance) const;

  // Never null. An assembly adds sections of its own, so they can be changed through a const chip.
  DBCM_VSECTIONS* get_vsections() const { return m_vsections.get(); }

 private:
  const DBCM_SETTINGS& settings_of(DBCM_TREE::ID id) const { return m_settings.at(static_cast<std::size_t>(id)); }

  const DBCM_DEVICE& m_device;
  std::vector<DBCM_SETTINGS> m_settings;
  std::unique_ptr<DBCM_VSECTIONS> m_vsections;
};

CORVANE_PLATFORM_END
