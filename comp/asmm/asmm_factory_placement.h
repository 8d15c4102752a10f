// Placing the named bits of a block instance into a sector.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "asmm_iinstance.h"
#include "thr_sys.h"

class ASMM_BITS;
class ASMM_DEFINED_BITBLOCK;
class ASMM_SECTOR;

// Where the named bits of one block type go: each with the abit of its name, in bit order, without the excluded ones.
// Neighbours of one section kind and one inversion form a run, so that a section is looked up once for all of them.
class ASMM_PLACEMENT_PLAN {
 public:
  struct ABIT_TYPE_INDEX {
    std::uint32_t m_bit;
    std::uint32_t m_abit;
  };

  struct RUN {
    IASMMDB::NSPACE_TYPE m_nspace;
    bool m_is_inverted;
    std::vector<ABIT_TYPE_INDEX> m_entries;

    // The entries in order, cut into stretches of neighbours: in any sector, each lies right after the one before.
    std::vector<std::uint32_t> m_stretches;
  };

  // A named bit without an abit is an internal error.
  explicit ASMM_PLACEMENT_PLAN(const ASMMDB_ITYPE_BLOCK& block);

  const std::vector<RUN>& get_runs() const { return m_runs; }

 private:
  // Whether `abit` lies right after `previous` wherever the block is placed.
  static bool lies_after(const ASMMDB_ITYPE_BOUNDS& footprint, const ASMMDB_ITYPE_ABIT& previous,
                         const ASMMDB_ITYPE_ABIT& abit);

  std::vector<RUN> m_runs;
};

// The plans of a factory's block types, each made on first use. Any thread may ask; only making a plan takes the lock.
class ASMM_PLACEMENT_PLANS {
 public:
  explicit ASMM_PLACEMENT_PLANS(const ASMMDB_ITYPE_BLOCKS& blocks);

  const ASMM_PLACEMENT_PLAN& get(int block_index);

 private:
  const ASMMDB_ITYPE_BLOCKS& m_blocks;
  std::vector<std::atomic<const ASMM_PLACEMENT_PLAN*>> m_published;  // by block index
  std::vector<std::unique_ptr<ASMM_PLACEMENT_PLAN>> m_owned;
  THR_OWNED_MUTEX m_mutex;
};

// One block instance on its way into one sector.
class ASMM_PLACEMENT {
 public:
  // The listener may be null. `block_index` names the bits' block type in the conflicts.
  ASMM_PLACEMENT(ASMMDB_SYMBOL uid, int block_index, const ASMM_IBITS& bits, ASMM_ISECTOR& sector,
                 ASMM_CONFLICTS& conflicts, ASMM_IBIT_LISTENER* listener);

  // Writes the bits into every placed block of the uid that is not skipped.
  void place(const ASMMDB_ITYPE_PBLOCKS& pblocks, const ASMM_PLACEMENT_PLAN& plan);

 private:
  using ABIT_TYPE_INDEX = ASMM_PLACEMENT_PLAN::ABIT_TYPE_INDEX;
  using RUN = ASMM_PLACEMENT_PLAN::RUN;

  struct TARGET {
    const ASMMDB_ITYPE_PBLOCK& m_pblock;
    int m_index;
  };

  const ASMMDB_ITYPE_PBLOCK& get_pblock(const ASMMDB_ITYPE_PBLOCKS& pblocks, int index) const;
  void place_run(TARGET target, const RUN& run);

  // Straight into the section's bytes, and the listener hears each bit, or each stretch where it takes them. False,
  // with nothing written, when the run must go through the interfaces.
  bool place_run_directly(TARGET target, const RUN& run);
  template <bool IS_HEARD, class TAKEN, class TAKEN_STRETCH>
  void offer_run(ASMM_DEFINED_BITBLOCK& block, TARGET target, const RUN& run, TAKEN taken, TAKEN_STRETCH taken_stretch);

  // Through the interfaces.
  void place_bit(TARGET target, const RUN& run, ABIT_TYPE_INDEX entry);

  // Moves the sector's conflicts to the caller's list, and says where they happened.
  void collect_conflicts(int pblock_index, const ASMMDB_ITYPE_ABIT& abit);

  ASMMDB_SYMBOL m_uid;
  int m_block_index;
  const ASMM_IBITS& m_bits;
  ASMM_ISECTOR& m_sector;
  ASMM_CONFLICTS& m_conflicts;
  ASMM_IBIT_LISTENER* m_listener;

  // Our own classes, for writing straight into the section; null when placement must go through the interfaces.
  const ASMM_BITS* m_own_bits;
  ASMM_SECTOR* m_own_sector;
};
