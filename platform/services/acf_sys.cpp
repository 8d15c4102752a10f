/*
 * Looks up typed values by integer id in one shared manager, falling back to the caller's default,
 * and offers a scoped read lock that can be nested.
 */
#include "acf_sys.h"

#include "services_singleton.h"

namespace {

template <class T>
T value_or(int id, const ACF_MANAGER& manager, T default_value) {
  // get_if() gives null both for a null pointer and for another type, so a missing id and a
  // mismatched value each yield the default.
  const T* value = std::get_if<T>(manager.find_value(id));
  return value != nullptr ? *value : default_value;
}

}  // namespace

ACF_MANAGER* ACF_MANAGER::get_acf_manager() { return &services_singleton<ACF_MANAGER>(); }

const ACF_MANAGER::VALUE* ACF_MANAGER::find_value(int id) const {
  const auto found = m_values.find(id);
  return found == m_values.end() ? nullptr : &found->second;
}

ACF_SCOPED_READ_LOCK::ACF_SCOPED_READ_LOCK(ACF_MANAGER* manager)
    : m_locked_here(manager->is_read_locked() ? nullptr : manager) {
  if (m_locked_here != nullptr) {
    m_locked_here->read_lock(true);
  }
}

ACF_SCOPED_READ_LOCK::~ACF_SCOPED_READ_LOCK() {
  if (m_locked_here != nullptr) {
    m_locked_here->read_unlock();
  }
}

bool acf_get_value(int id, const ACF_MANAGER* manager, bool default_value) {
  return value_or(id, *manager, default_value);
}

std::string acf_get_value(int id, const ACF_MANAGER* manager, const char* default_value) {
  return value_or<std::string>(id, *manager, default_value);
}
