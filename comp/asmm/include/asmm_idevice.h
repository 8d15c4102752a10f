// A device's configuration memory: its sectors, and masks over their sections.
// In every buffer, bit i is bit i mod 8 of byte i / 8. A position outside its section is an internal error.
#pragma once

#include <cstdint>

#include "asmm_conflicts.h"
#include "asmm_ivalues.h"
#include "asmmdb_device.h"
#include "export_sys.h"

// One bit for each bit of a 2-D section. Only the offset of a position counts, not its kind.
class CORVANE_EXPORT ASMM_IMASK {
 public:
  virtual ~ASMM_IMASK() = default;

  virtual IASMMDB_PARSE_SECTION_TYPE get_nspace() const = 0;
  virtual void set_bit(ASMMDB_TYPE_DPOS position, bool value) = 0;
  virtual bool get_bit(ASMMDB_TYPE_DPOS position) const = 0;

  // The (get_width() + 7) / 8 bytes, which may be changed in place.
  virtual std::uint8_t* get_data() const = 0;

  // In bits.
  virtual unsigned get_width() const = 0;
};

// A sector owns no section bytes: the device image attaches them with set_data. It has no lock, so one thread at a time
// may write to it.
//
// The placeholder at an empty place has no type. Whatever needs one throws the input error "sector has no type".
class CORVANE_EXPORT ASMM_ISECTOR {
 public:
  virtual ~ASMM_ISECTOR() = default;

  virtual const ASMMDB_ITYPE_SECTOR& get_type() const = 0;

  // Null for a placeholder.
  virtual const ASMMDB_ITYPE_SECTOR* get_type_ptr() const = 0;

  // The writes that set_value refused.
  virtual const ASMM_CONFLICTS& get_conflicts() const = 0;
  virtual void clear_conflicts() = 0;

  // A clear mask of an attached section, which the caller owns; null for a 1-D kind.
  virtual ASMM_IMASK* create_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const = 0;

  // A mask over the caller's bytes, which must outlive it. The widths must be the section's.
  virtual ASMM_IMASK* create_mask(IASMMDB_PARSE_SECTION_TYPE nspace, unsigned data_width, unsigned address_count,
                                  std::uint8_t* data) const = 0;

  // There are no 1-D masks: always an internal error.
  virtual ASMM_IMASK* create_mask(IASMMDB_PARSE_SECTION_TYPE nspace, unsigned width, std::uint8_t* data) const = 0;

  // Attaches a section's value bits and its defined marks, once. The widths must be those of the sector type.
  virtual void set_data(IASMMDB_PARSE_SECTION_TYPE nspace, unsigned width, std::uint8_t* values,
                        std::uint8_t* defined) = 0;
  virtual void set_data(IASMMDB_PARSE_SECTION_TYPE nspace, unsigned data_width, unsigned address_count,
                        std::uint8_t* values, std::uint8_t* defined) = 0;

  // False, and `value` is untouched, for a bit that is not defined.
  virtual bool get_bit(ASMMDB_TYPE_DPOS position, bool& value) const = 0;
  virtual bool get_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool& value) const = 0;

  // Overwrites the bit and marks it defined. Writing an OPTION bit also sets its SHADOW_OPTION bit.
  virtual void set_bit(ASMMDB_TYPE_DPOS position, bool value) = 0;
  virtual void set_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool value) = 0;

  // The first value that is not unset defines the bit, and the bit never changes again. A later strong value that
  // differs is a conflict: the result is true and get_conflicts() has one more record.
  virtual bool set_value(ASMMDB_TYPE_DPOS position, IASMMDB::BIT_VALUE value) = 0;
  virtual bool set_value(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, IASMMDB::BIT_VALUE value) = 0;

  // Overwrites every abit of a placed block.
  virtual void set_block(int pblock_index, const ASMM_IABITS& abits) = 0;

  // The instance symbol, such as "CORE_0_0"; 0 for a placeholder.
  virtual ASMMDB_SYMBOL get_instance() const = 0;

  // Whether set_data has attached that section. Any value may be asked.
  virtual bool has_data(IASMMDB_PARSE_SECTION_TYPE nspace) const = 0;
};

// Owns the sectors, whose addresses never change. A place outside the grid, or a tile symbol that the place lacks,
// throws std::out_of_range. An empty place has a placeholder under tile symbol 0; any other symbol is an input error.
class CORVANE_EXPORT ASMM_IDEVICE {
 public:
  virtual ~ASMM_IDEVICE() = default;

  virtual const ASMMDB_ITYPE_DEVICE& get_type() const = 0;

  // The CORE sector of exactly that tile symbol.
  virtual ASMM_ISECTOR& get_sector(int x, int y, ASMMDB_SYMBOL fenra_type) = 0;

  // Tile symbol 0 also finds a place's only sector.
  virtual ASMM_ISECTOR& get_sector(POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL fenra_type) = 0;
};
