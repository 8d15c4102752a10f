// Watches the bits of an assembly being written, and records which partition wrote which.
#pragma once

#include "asmm_ibit_listener.h"
#include "asmmdb_values.h"

class ASMM_IMASK;
class ASMMDB_ITYPE_DEVICE;

// The listener owns every mask that it hands out. It hears one thread only.
class ASM2_IBIT_LISTENER : public ASMM_IBIT_LISTENER {
 public:
  // The masks of one sector, by section kind and partition.
  class ISECTOR_MASKS {
   public:
    // Null for a kind that is not recorded, or that the sector lacks.
    virtual ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE kind, unsigned partition) const = 0;
    virtual unsigned get_n_masks(IASMMDB_PARSE_SECTION_TYPE kind) const = 0;

   protected:
    ~ISECTOR_MASKS() = default;
  };

  // The masks of one kind of partition.
  class IMASKS {
   public:
    virtual const ASMMDB_ITYPE_DEVICE& get_type_device() const = 0;

    // Null unless the sector is a core sector.
    virtual const ISECTOR_MASKS* get_sector_masks(POF_SECTOR_TYPE type, int x0, int x1) const = 0;

   protected:
    ~IMASKS() = default;
  };

  // Null when the design has no partition of that kind.
  virtual IMASKS* get_pr_masks() = 0;
  virtual IMASKS* get_asd_masks() = 0;
};
