#include <ostream>

#include "dbcm_instance_sys.h"

DBCM_SYMBOL DBCM_INSTANCE::get_name() const { return m_chip->get_device().get_tree().get_uid(m_id); }

DBCM_SYMBOL DBCM_INSTANCE::get_block_type() const { return m_chip->get_device().get_tree().name(m_id); }

bool DBCM_INSTANCE::has_attribute(DBCM_SYMBOL flat_name) const { return find_attribute(flat_name) >= 0; }

DBCM_SYMBOL DBCM_INSTANCE::get_symbol(DBCM_SYMBOL flat_name) const {
  const int index = find_attribute(flat_name);
  return index < 0 ? DBCM_SYMBOL() : m_chip->get_values(m_id)[static_cast<std::size_t>(index)].symbol;
}

int DBCM_INSTANCE::find_attribute(DBCM_SYMBOL flat_name) const {
  const DBCM_FLAT_INTENT* intent = m_chip->get_device().get_asm_data().get_flat_intent(get_block_type());
  return intent == nullptr ? -1 : intent->get_attribute_index(flat_name.name());
}

DBCM_FLAT_INSTANCE::DBCM_FLAT_INSTANCE(const DBCM_FLAT_INTENT& intent, const DBCM_CHIP* chip, DBCM_SYMBOL uid)
    : m_intent(&intent), m_chip(chip) {
  set_uid(uid);
}

void DBCM_FLAT_INSTANCE::set_uid(DBCM_SYMBOL uid) {
  m_values = &m_chip->get_values(m_chip->get_instance(uid).get_id());
  m_uid = uid;
}

void DBCM_FLAT_INSTANCE::set_use_default_values(bool use) {
  m_defaults = use ? &get_intent().get_default_values() : nullptr;
}

const DBCM_FLAT_INTENT& DBCM_FLAT_INSTANCE::get_intent() const {
  static const DBCM_FLAT_INTENT s_no_intent;
  return m_intent == nullptr ? s_no_intent : *m_intent;
}

std::vector<int> DBCM_FLAT_INSTANCE::get_missing_attributes() const {
  std::vector<int> missing;
  for (int index = 0; const DBCM_VALUE& value : *m_values) {
    if (!value.is_defined()) {
      missing.push_back(index);
    }
    ++index;
  }
  return missing;
}

void DBCM_FLAT_INSTANCE::write(std::ostream& out) const {
  out << m_uid << " {";
  for (int index = 0; index < get_intent().get_nattributes(); ++index) {
    const DBCM_VALUE& shown = value(index);
    out << ' ' << get_intent().get_attribute_name(index) << '=' << shown.symbol;
    for (std::size_t bit = 0; bit < shown.bits.size(); ++bit) {
      out << (shown.bits[bit] ? '1' : '0');
    }
  }
  out << " }";
}

bool DBCM_FLATTENED_INSTANCE::custom_attr_exists_and_set(DBCM_SYMBOL attribute) const {
  const std::size_t index = index_of(attribute);
  return index < m_values.size() && !m_values[index].symbol.is_null();
}

bool DBCM_FLATTENED_INSTANCE::direct_attr_exists_and_set(DBCM_SYMBOL attribute) const {
  const std::size_t index = index_of(attribute);
  return index < m_values.size() && !m_values[index].bits.empty();
}

std::size_t DBCM_FLATTENED_INSTANCE::index_of(DBCM_SYMBOL attribute) const {
  const int index = m_intent_instance == nullptr ? -1 : m_intent_instance->get_attribute_index(attribute.name());
  return index < 0 ? m_values.size() : static_cast<std::size_t>(index);
}

DBCM_CHIP::DBCM_CHIP(const DBCM_DEVICE& device, std::vector<DBCM_SETTINGS> settings, DBCM_VSECTIONS vsections)
    : m_device(device),
      m_settings(std::move(settings)),
      m_vsections(std::make_unique<DBCM_VSECTIONS>(std::move(vsections))) {}

DBCM_FLATTENED_INSTANCE DBCM_CHIP::flatten(const DBCM_INSTANCE& instance) const {
  return {m_device.get_asm_data().get_flat_intent(instance.get_block_type()), get_values(instance.get_id())};
}
