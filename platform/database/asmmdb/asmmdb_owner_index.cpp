/*
 * Answers which placed block holds a bit position without searching through the blocks. The first
 * question about a section builds a grid for it: the blocks' edges cut both axes into strips, and
 * each cell where two strips cross keeps one owner. Later questions cost two binary searches and
 * one read.
 */
#include "asmmdb_owner_index.h"

#include <algorithm>

namespace {

constexpr int NO_OWNER = -1;

void sort_and_merge(std::vector<std::uint32_t>& edges) {
  std::ranges::sort(edges);
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

// The strip that starts at the last edge not beyond the coordinate. The first edge is 0, so there is one.
std::size_t find_strip(const std::vector<std::uint32_t>& edges, std::uint32_t coordinate) {
  // With edges 0, 4 and 9, coordinate 4 falls in strip 1, as the first edge beyond it is number 2.
  return static_cast<std::size_t>(std::ranges::upper_bound(edges, coordinate) - edges.begin()) - 1;
}

}  // namespace

int ASMMDB_OWNER_INDEX::find(ASMMDB_TYPE_DPOS position) {
  const ASMMDB_ITYPE_SECTION& section = m_sector_type.get_bounds().get_section(position.get_kind());
  if (!section.holds(position)) {
    return NO_OWNER;
  }
  const std::size_t kind = position.get_nspace().get_index();
  // Threads that ask about the same section wait here until its cells are complete; other sections
  // are not held up.
  std::call_once(m_built[kind], [&] { m_cells[kind].build(m_sector_type.get_pblocks(), position.get_kind()); });
  return m_cells[kind].get_owner(position.get_offset() / section.get_address_width(),
                                 position.get_offset() % section.get_address_width());
}

void ASMMDB_OWNER_INDEX::CELLS::build(const ASMMDB_ITYPE_PBLOCKS& pblocks, IASMMDB::NSPACE_TYPE nspace) {
  for (const ASMMDB_ITYPE_PBLOCK& pblock : pblocks) {
    const ASMMDB_TYPE_AREA area = pblock.get_area(nspace);
    m_x_edges.insert(m_x_edges.end(), {area.m_x, area.m_x + area.m_width});
    m_y_edges.insert(m_y_edges.end(), {area.m_y, area.m_y + area.m_height});
  }
  sort_and_merge(m_x_edges);
  sort_and_merge(m_y_edges);

  // The last strip of each axis is open-ended and stays without an owner, which answers for
  // positions beyond the blocks.
  m_owners.assign(m_x_edges.size() * m_y_edges.size(), NO_OWNER);
  // Backwards, so that the first block is left where several overlap.
  for (int index = pblocks.size() - 1; index >= 0; --index) {
    if (!pblocks.get(index).is_skipped()) {
      claim(pblocks.get(index).get_area(nspace), index);
    }
  }
}

// The area's edges are all in the lists, so it covers whole strips. With x edges 0, 2 and 5, an
// area at 2 of width 3 takes strip 1 only; an empty area takes none.
void ASMMDB_OWNER_INDEX::CELLS::claim(const ASMMDB_TYPE_AREA& area, int owner) {
  const std::size_t x_end = find_strip(m_x_edges, area.m_x + area.m_width);
  const std::size_t y_begin = find_strip(m_y_edges, area.m_y);
  const std::size_t y_end = find_strip(m_y_edges, area.m_y + area.m_height);
  for (std::size_t x = find_strip(m_x_edges, area.m_x); x < x_end; ++x) {
    std::fill_n(&m_owners[x * m_y_edges.size() + y_begin], y_end - y_begin, owner);
  }
}

int ASMMDB_OWNER_INDEX::CELLS::get_owner(std::uint32_t x, std::uint32_t y) const {
  return m_owners[find_strip(m_x_edges, x) * m_y_edges.size() + find_strip(m_y_edges, y)];
}
