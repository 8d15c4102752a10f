#pragma once

#include <cstdint>

#include "asmmdb_values.h"
#include "export_sys.h"

// Hears every bit that the assembler places, on the placing thread.
class CORVANE_EXPORT ASMM_IBIT_LISTENER {
 public:
  virtual ~ASMM_IBIT_LISTENER() = default;

  // Follows each write, also one that the sector did not take, and comes before the next: the sector may be read then,
  // but not written. `value` is the one offered to the sector, after any inversion. The assembler passes -1 for
  // `region`.
  virtual void bit_listen(ASMMDB_SYMBOL sector_instance, ASMMDB_SYMBOL bit_name, IASMMDB::BIT_VALUE value,
                          ASMMDB_TYPE_DPOS position, int region, bool used) = 0;

  // A listener that says so hears the bits of a stretch at once, where the assembler writes them so: `length` bits of
  // one block, side by side in one section from offset `first` on, none of them defined before. Bit k of `offered` is
  // set where the value offered for bit first + k was not unset, and bit k of `used` where that bit is used. The
  // sector has taken them all, and no bit_listen follows for them.
  virtual bool hears_stretches() const { return false; }
  virtual void stretch_listen(ASMMDB_SYMBOL /*sector_instance*/, IASMMDB_PARSE_SECTION_TYPE /*kind*/,
                              std::uint32_t /*first*/, std::uint32_t /*length*/, std::uint64_t /*offered*/,
                              std::uint64_t /*used*/) {}

  // These two bracket the bits of one block instance. The assembler passes 0 and true. In a sector type without placed
  // blocks, the end is not announced.
  virtual void begin_block_listen(ASMMDB_SYMBOL sector_instance, ASMMDB_SYMBOL uid, int region, bool used) = 0;
  virtual void end_block_listen(ASMMDB_SYMBOL uid) = 0;

  // For whoever walks the sectors; the assembler does not call them.
  virtual void begin_sector_listen(ASMMDB_SYMBOL /*sector_instance*/) {}
  virtual void end_sector_listen(ASMMDB_SYMBOL /*sector_instance*/) {}
};
