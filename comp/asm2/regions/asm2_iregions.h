// Regions: for each partition, the masks of the configuration bits that belong to it. PR and ASD regions share these
// interfaces. A region set owns its regions and a region its sectors. An index or a place outside its range throws
// std::out_of_range.
#pragma once

#include <cstdint>
#include <vector>

#include "asmm_idevice.h"
#include "asmmdb_device.h"

// The masks that a partial bitstream needs beside those of the region's own bits.
enum class ASM2_PRMASK_KIND : std::int32_t {
  INIT_RAM,
  FREEZE,
  FREEZE_RAM,
  LUTRAM,
  LUTRAM_PREV,
  FREEZE_ROWCLK,
  RAM_POWER,
  LATCHOFF,
  PRECFG,
  BYPASS,
  BYPASS_HIGH,
};

// Whether the device is of the first generation: one sector, routing by bit groups, and POF2 files.
inline bool asm2_is_velshar(const ASMMDB_ITYPE_FACTORY& factory) { return factory.get_family().str() == "velshar"; }

class ASM2_IREGION_SECTOR {
 public:
  virtual ~ASM2_IREGION_SECTOR() = default;

  // Null at a hole in the grid, which has no masks either.
  virtual const ASMMDB_ITYPE_SECTOR* get_type_sector() const = 0;

  // Whether the bit belongs to the region. A kind that such regions do not know is an internal error.
  virtual bool get_bit(ASMMDB_TYPE_DPOS position) const = 0;
  virtual void set_bit(ASMMDB_TYPE_DPOS position, bool value) = 0;

  // Writes named bits of a block, and gives their number.
  virtual unsigned set_bits(ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names, bool value) = 0;

  // Null where the sector has no such section.
  virtual ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const = 0;

  bool has_section(IASMMDB_PARSE_SECTION_TYPE nspace) const {
    return get_type_sector() != nullptr && get_type_sector()->get_bounds().is_defined(nspace);
  }
};

// Velshar's routing bits, named by their linear offsets in the CRAM of its one sector.
class ASM2_IREGION_CRF_ROUTING_LISTENER {
 public:
  virtual ~ASM2_IREGION_CRF_ROUTING_LISTENER() = default;

  virtual void set_bit_routing(std::uint32_t routing_bit, bool value) = 0;
  virtual bool is_bit_set_routing(std::uint32_t routing_bit) = 0;

  // PR only. The static region ignores the first and answers the second with false.
  virtual void set_bit_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit, bool value) = 0;
  virtual bool is_bit_set_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit) = 0;
};

class ASM2_IREGION {
 public:
  virtual ~ASM2_IREGION() = default;

  virtual const ASMMDB_ITYPE_DEVICE& get_type_device() const = 0;

  // Any kind but CORE is the input error "Unsupported sector type = %d", except that a Velshar PR region gives its one
  // sector whatever is asked.
  virtual ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) = 0;
  virtual const ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) const = 0;

  // Velshar only.
  virtual ASM2_IREGION_CRF_ROUTING_LISTENER& get_crf_routing_listener() = 0;
};

// Region i belongs to partition i.
class ASM2_IREGIONS {
 public:
  virtual ~ASM2_IREGIONS() = default;

  virtual int get_nregions() const = 0;
  virtual ASM2_IREGION& get_region(int index) = 0;
};
