// The assignments of the open project. A host sets them, on the thread that assembles.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

enum ACF_VARIABLE : int {
  ACF_ACR_CONFIGURATION_FILE = 101,  // text
  ACF_ENABLE_CRAM_HASH = 1582,       // boolean
};

class ACF_MANAGER {
 public:
  using VALUE = std::variant<bool, std::string>;

  // Never null.
  static ACF_MANAGER* get_acf_manager();

  bool is_read_locked() const { return m_read_locked; }
  // Nobody else ever holds the assignments, so there is nothing to wait for.
  void read_lock(bool /*wait*/) { m_read_locked = true; }
  void read_unlock() { m_read_locked = false; }

  void set_value(int id, VALUE value) { m_values.insert_or_assign(id, std::move(value)); }
  void clear_value(int id) { m_values.erase(id); }
  // Null when unset.
  const VALUE* find_value(int id) const;

 private:
  bool m_read_locked = false;
  std::map<int, VALUE> m_values;
};

// Takes the read lock unless it is held, and releases it if it was taken here.
class ACF_SCOPED_READ_LOCK {
 public:
  explicit ACF_SCOPED_READ_LOCK(ACF_MANAGER* manager);
  ~ACF_SCOPED_READ_LOCK();
  ACF_SCOPED_READ_LOCK(const ACF_SCOPED_READ_LOCK&) = delete;
  ACF_SCOPED_READ_LOCK& operator=(const ACF_SCOPED_READ_LOCK&) = delete;

 private:
  ACF_MANAGER* m_locked_here;
};

// The default when the assignment is unset or of the other form.
bool acf_get_value(int id, const ACF_MANAGER* manager, bool default_value);
std::string acf_get_value(int id, const ACF_MANAGER* manager, const char* default_value);

CORVANE_PLATFORM_END
