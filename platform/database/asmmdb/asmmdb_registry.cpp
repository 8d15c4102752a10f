/*
 * Keeps a table of devices and parts, and loads a device's type factory when it is first asked
 * for. Names are looked up in lower case and lead to records that are neither moved nor freed
 * while the registry lives. That lets look-ups hand out plain pointers to names and factories that
 * outlast the lock. Registration has to come first: a device known only through its parts has no
 * database, and so no factory.
 */
#include "asmmdb_registry.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <unordered_map>

#include "asmmdb_device.h"
#include "gen_string.h"

namespace {

class ASMMDB_TYPE_FACTORY_REGISTRY final : public ASMMDB_ITYPE_FACTORY_REGISTRY {
 public:
  void initialize(int /*major_version*/, int /*minor_version*/) override {}

  void add_database(const std::string& device, const std::string& path) override {
    const std::scoped_lock lock(m_mutex);
    DEVICE& record = add_device(device);
    // The first path given for a device stays, which keeps it in step with a factory that may
    // already have been loaded from it.
    if (record.m_database.empty()) {
      record.m_database = path + ".ddb";
    }
  }

  void add_part(const std::string& family, const std::string& device, const std::string& part,
                int part_class) override {
    const std::scoped_lock lock(m_mutex);
    // A known part keeps its first family, device and class, and a repeat does not even create the
    // device it names.
    if (find(m_part_of_name, part) == nullptr) {
      DEVICE& record = add_device(device);
      record.m_parts.push_back(part);
      m_part_of_name[stl_tolower(part)] = &m_parts.emplace_back(PART{family, record.m_name, POF_STATUS{part_class}});
    }
  }

  // Returns a copy, in order of first registration and in the spelling used then.
  std::vector<std::string> get_devices() const override {
    const std::scoped_lock lock(m_mutex);
    return m_device_names;
  }

  std::vector<std::string> get_parts(std::string_view device) const override {
    const std::scoped_lock lock(m_mutex);
    const DEVICE* record = find(m_device_of_name, device);
    return record != nullptr ? record->m_parts : std::vector<std::string>();
  }

  // The text belongs to the part's record, which does not change once added, so it can be read
  // after `find_part` has released the lock.
  const char* get_device_name(std::string_view part) const override {
    const PART* record = find_part(part);
    return record != nullptr ? record->m_device.c_str() : nullptr;
  }

  const char* get_family_name(std::string_view part) const override {
    const PART* record = find_part(part);
    return record != nullptr ? record->m_family.c_str() : nullptr;
  }

  POF_STATUS get_pof_status(std::string_view part) const override {
    const PART* record = find_part(part);
    return record != nullptr ? record->m_status : POF_UNKNOWN;
  }

  ASMMDB_ITYPE_FACTORY* get_type_factory(std::string_view device) override {
    const std::scoped_lock lock(m_mutex);
    DEVICE* record = find(m_device_of_name, device);
    if (record == nullptr || record->m_database.empty()) {
      return nullptr;
    }
    // Loading runs under the lock, so two threads cannot load one device twice, but look-ups and
    // registrations in this registry wait meanwhile. If it throws, the record stays without a
    // factory and the next call tries again.
    if (!record->m_factory) {
      record->m_factory = asmmdb_load_type_factory(record->m_database);
    }
    return record->m_factory.get();
  }

  void cleanup() override {}

  // Empties the look-up tables only. Pointers given out earlier stay valid, and a device
  // registered again gets a new record, with its own database and factory.
  void forget_records() override {
    const std::scoped_lock lock(m_mutex);
    m_device_names.clear();
    m_device_of_name.clear();
    m_part_of_name.clear();
  }

 private:
  struct DEVICE {
    std::string m_name;
    std::string m_database;
    std::vector<std::string> m_parts;
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_factory;
  };

  struct PART {
    std::string m_family;
    std::string m_device;
    POF_STATUS m_status;
  };

  // Keyed in lower case.
  template <class RECORD>
  using BY_NAME = std::unordered_map<std::string, RECORD*>;

  template <class RECORD>
  static RECORD* find(const BY_NAME<RECORD>& records, std::string_view name) {
    const auto found = records.find(stl_tolower(name));
    return found == records.end() ? nullptr : found->second;
  }

  const PART* find_part(std::string_view part) const {
    const std::scoped_lock lock(m_mutex);
    return find(m_part_of_name, part);
  }

  DEVICE& add_device(const std::string& name) {
    // For a new key, `operator[]` leaves a null pointer, which marks a record that is still to be
    // made.
    DEVICE*& record = m_device_of_name[stl_tolower(name)];
    if (record == nullptr) {
      record = &m_devices.emplace_back(DEVICE{name});
      m_device_names.push_back(name);
    }
    return *record;
  }

  mutable std::mutex m_mutex;
  std::deque<DEVICE> m_devices;  // these two keep forgotten records too
  std::deque<PART> m_parts;
  std::vector<std::string> m_device_names;
  BY_NAME<DEVICE> m_device_of_name;
  BY_NAME<PART> m_part_of_name;
};

}  // namespace

ASMMDB_ITYPE_FACTORY_REGISTRY& asmmdb_get_type_factory_registry() {
  // Released from its owner and so never destroyed: static objects can still use it while the
  // process ends.
  static ASMMDB_ITYPE_FACTORY_REGISTRY& s_registry = *asmmdb_create_type_factory_registry().release();
  return s_registry;
}

std::unique_ptr<ASMMDB_ITYPE_FACTORY_REGISTRY> asmmdb_create_type_factory_registry() {
  return std::make_unique<ASMMDB_TYPE_FACTORY_REGISTRY>();
}

std::ostream& operator<<(std::ostream& out, ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS status) {
  constexpr std::array NAMES{"UNKNOWN", "FINAL", "PRELIMINARY", "UNSUPPORTED"};
  // A status made from a part class outside the table, negative ones included, prints as UNKNOWN.
  const auto index = static_cast<std::size_t>(status);
  return out << NAMES[index < NAMES.size() ? index : 0];
}
