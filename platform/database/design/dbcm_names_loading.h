// Checks the names of a design against the device database of its part.
#pragma once

#include <string>

#include "asmmdb_device.h"
#include "dbcm_device.h"
#include "dev_sys.h"

// The sectors, uids and block types that a design may name. A person writes a design by hand, and a name that the
// device lacks would be skipped by the assembly without a word, so the loader refuses it here. Every look-up is hashed;
// only a refusal reads the lists, to name the nearest names.
//
// It refers to the device database, which the process's registry owns.
class DBCM_DESIGN_NAMES {
 public:
  // For a part as the design names it, the base device whose files it uses, and their family. Throws MSG_USER_ERROR
  // when that device has no database, or the database cannot be read.
  DBCM_DESIGN_NAMES(std::string part, const std::string& die, DEV_FAMILY_ENUM family);

  // The sector that a design's sector of that name goes to. Throws MSG_USER_ERROR for a name that is none.
  const ASMMDB_TYPE_SECTOR_INSTANCE& check_sector(const std::string& name) const;

  // Throws MSG_USER_ERROR unless the uid is a block of the sector, and the type is that block's type.
  void check_instance(const ASMMDB_TYPE_SECTOR_INSTANCE& sector, const std::string& uid, const std::string& type) const;

  // Throws MSG_USER_ERROR unless the uid, a block that a region of the design lists, is an instance of the design and
  // lies in a core sector: the regions of partial reconfiguration and of SEU detection hold no other.
  void check_region_block(const std::string& uid, const DBCM_DEVICE& design) const;

  // The same for an initialized RAM, which must also hold ERAM bits: those are what its initial contents fill.
  void check_initialized_ram(const std::string& uid, const DBCM_DEVICE& design) const;

  // Throws MSG_USER_ERROR unless the part has a sector at (x0, x1) that the HPIO hash covers: an IO, PIO or HNOC
  // sector, or a UIB sector when the project asks for HBM. The hash looks a place up by its coordinates alone, and one
  // that it never meets would drop the HPIO hash and change the IO hash without a word.
  void check_hpio_sector(std::uint32_t x0, std::uint32_t x1, bool hbm) const;

  // Throws MSG_USER_ERROR unless the uid, a power tile that a region lists, is a block of a core sector of the part
  // whose type makes HSLP bits, the bits that a region takes from its power tiles; a tile of another type would change
  // nothing. The design need not set the tile: the region holds its bits all the same.
  void check_power_tile(const std::string& uid, const DBCM_DEVICE& design) const;

 private:
  std::string m_part;
  DEV_FAMILY_ENUM m_family;
  const ASMMDB_ITYPE_FACTORY* m_factory = nullptr;
  const ASMMDB_ITYPE_DEVICE* m_device = nullptr;
};
