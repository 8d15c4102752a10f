#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "asmmdb_sector.h"

// Finds the placed block that holds a position of one sector type. Most runs never ask, so each section's part is built
// on first use; any thread may be the first.
class ASMMDB_OWNER_INDEX {
 public:
  explicit ASMMDB_OWNER_INDEX(const ASMMDB_ITYPE_SECTOR& sector_type) : m_sector_type(sector_type) {}

  // The block's index, or -1.
  int find(ASMMDB_TYPE_DPOS position);

 private:
  // A section, cut along the edges of all its blocks into cells that have one owner each.
  class CELLS {
   public:
    void build(const ASMMDB_ITYPE_PBLOCKS& pblocks, IASMMDB::NSPACE_TYPE nspace);
    int get_owner(std::uint32_t x, std::uint32_t y) const;

   private:
    void claim(const ASMMDB_TYPE_AREA& area, int owner);

    std::vector<std::uint32_t> m_x_edges{0};
    std::vector<std::uint32_t> m_y_edges{0};
    std::vector<int> m_owners;
  };

  const ASMMDB_ITYPE_SECTOR& m_sector_type;
  std::array<std::once_flag, ASMMDB_NUM_NSPACES> m_built;
  std::array<CELLS, ASMMDB_NUM_NSPACES> m_cells;
};
