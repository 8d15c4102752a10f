#pragma once

#include "export_sys.h"

class ASMMDB_ITYPE_FACTORY_REGISTRY;

// Enters the catalogue's parts, and the databases of their devices, in a registry. A host does this before it opens a
// part. A part whose database file is missing is entered all the same. Registering throws MSG_USER_ERROR when the
// catalogue cannot be read.
class CORVANE_EXPORT ASM2_IREGISTER {
 public:
  // Initialises the registry, once in the process. The other two do it themselves.
  virtual void asmm_init() = 0;
  // Every part of the families Velshar, Orvik, Brismark and Korrigan.
  virtual void asmm_register_all_parts() = 0;
  // One part of any family, given by its DEV_DEVICE_ENUM and DEV_PART_ENUM.
  virtual void asmm_register_one_part(int device, int part) = 0;

  virtual ~ASM2_IREGISTER() = default;
};

// The caller owns the result. The registry is borrowed.
[[nodiscard]] CORVANE_EXPORT ASM2_IREGISTER* vantor_create_iregister(ASMMDB_ITYPE_FACTORY_REGISTRY& registry);
