#pragma once

// Which parts there are, and where the database of each one's device lies.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class ASMMDB_ITYPE_FACTORY;

// Names are found without regard to case, and given back as they were recorded. Those texts, and the factories, live as
// long as the registry. Any thread may call it.
class ASMMDB_ITYPE_FACTORY_REGISTRY {
 public:
  // How far a part's programming files can be trusted; its class.
  enum POF_STATUS : int { POF_UNKNOWN = 0, POF_FINAL = 1, POF_PRELIMINARY = 2, POF_UNSUPPORTED = 3 };

  virtual ~ASMMDB_ITYPE_FACTORY_REGISTRY() = default;

  // Announces the records. This registry needs no preparation, so it takes records with or without the call.
  virtual void initialize(int major_version, int minor_version) = 0;

  // A second record for the same device, or the same part, changes nothing. The path lacks its ".ddb".
  virtual void add_database(const std::string& device, const std::string& path) = 0;
  virtual void add_part(const std::string& family, const std::string& device, const std::string& part,
                        int part_class) = 0;

  // In the order recorded.
  virtual std::vector<std::string> get_devices() const = 0;
  virtual std::vector<std::string> get_parts(std::string_view device) const = 0;

  // Null, or POF_UNKNOWN, for an unknown part.
  virtual const char* get_device_name(std::string_view part) const = 0;
  virtual const char* get_family_name(std::string_view part) const = 0;
  virtual POF_STATUS get_pof_status(std::string_view part) const = 0;

  // Loads the database on first use; a file that cannot be loaded is an input error. Null for an unknown device and for
  // one without a database record.
  virtual ASMMDB_ITYPE_FACTORY* get_type_factory(std::string_view device) = 0;

  // Whether the databases make the BCM-to-bits library needless. Ours never claim that.
  virtual bool has_builtin_converter() const { return false; }

  // Whether the 2-D sections of a first-generation SOF run backwards in their data bits (bit 9 of the section's flag
  // word) and in their addresses (bit 10). Ours never do.
  virtual bool is_data_reversed() const { return false; }
  virtual bool is_address_reversed() const { return false; }

  // Ends a piece of work. The records and the loaded factories stay, since open images may still refer to them.
  virtual void cleanup() = 0;

  // Forgets the records, so that another directory of devices can be registered. Loaded factories stay alive.
  virtual void forget_records() = 0;
};

// The registry of the process. It is made on first use, reads nothing then, and is never destroyed, so that the
// destructors of static objects may call it.
ASMMDB_ITYPE_FACTORY_REGISTRY& asmmdb_get_type_factory_registry();

// An empty registry of the caller's own.
std::unique_ptr<ASMMDB_ITYPE_FACTORY_REGISTRY> asmmdb_create_type_factory_registry();

// Writes "FINAL", "PRELIMINARY", "UNSUPPORTED" or "UNKNOWN".
std::ostream& operator<<(std::ostream& out, ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS status);

CORVANE_PLATFORM_END
