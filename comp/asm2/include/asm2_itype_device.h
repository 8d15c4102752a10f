#pragma once

#include <string>

#include "export_sys.h"

class ASM2_IDEVICE;
class ASMMDB_ITYPE_BOUNDS;

// What the device database knows of one part. It must outlive the images that it makes.
class CORVANE_EXPORT ASM2_ITYPE_DEVICE {
 public:
  virtual ~ASM2_ITYPE_DEVICE() = default;

  virtual const std::string& get_part_name() const = 0;
  virtual const std::string& get_device_name() const = 0;
  // Both are empty when the setting write_empty_sof kept the database from being asked.
  virtual const std::string& get_icd_device() const = 0;
  virtual const std::string& get_icd_version() const = 0;
  // In lower case.
  virtual const std::string& get_family_name() const = 0;

  // The sections of the first core sector. Both throw MSG_USER_ERROR when the database was not asked.
  virtual const ASMMDB_ITYPE_BOUNDS& get_device_bounds() const = 0;
  virtual const ASMMDB_ITYPE_BOUNDS& get_sof_bounds() const = 0;

  // An empty image of the family's generation, which the caller owns. Throws MSG_USER_ERROR when the device has no
  // usable SOF format.
  [[nodiscard]] virtual ASM2_IDEVICE* create_idevice() = 0;

  virtual void cleanup() = 0;

  // `name` must be a registered part, and `is_part_name` true. Throws MSG_USER_ERROR when its device has no database.
  virtual void initialize(bool is_part_name, const char* name) = 0;
};

// An initialised device type, which the caller owns. For use inside vantor only; it throws as `initialize` does.
[[nodiscard]] ASM2_ITYPE_DEVICE* vantor_create_itype_device(bool is_part_name, const char* name);
