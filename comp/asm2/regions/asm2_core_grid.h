// Regions exist in the core sectors only, so all that they keep is laid out by the grid of those.
#pragma once

#include <cstddef>
#include <vector>

#include "asmmdb_device.h"

struct ASM2_CORE_PLACE {
  int x0;
  int x1;
};

// Every place of the core grid, holes included. x1 changes fastest.
inline std::vector<ASM2_CORE_PLACE> asm2_get_core_places(const ASMMDB_ITYPE_DEVICE& type_device) {
  const ASMMDB_TYPE_GRID_SIZE size = type_device.get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE);
  std::vector<ASM2_CORE_PLACE> places;
  for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
    for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
      places.push_back({x0, x1});
    }
  }
  return places;
}

// One element for each place. Elements never move, and a place outside the grid throws std::out_of_range.
template <class ELEMENT>
class ASM2_CORE_GRID {
 public:
  ASM2_CORE_GRID() = default;

  explicit ASM2_CORE_GRID(const ASMMDB_ITYPE_DEVICE& type_device)
      : m_size(type_device.get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE)),
        m_elements(static_cast<std::size_t>(m_size.m_num_x0) * static_cast<std::size_t>(m_size.m_num_x1)) {}

  ASMMDB_TYPE_GRID_SIZE get_size() const { return m_size; }

  ELEMENT& at(int x0, int x1) { return m_elements.at(index_of(x0, x1)); }
  const ELEMENT& at(int x0, int x1) const { return m_elements.at(index_of(x0, x1)); }

  auto begin() { return m_elements.begin(); }
  auto end() { return m_elements.end(); }

 private:
  // Past the end for a place outside the grid.
  std::size_t index_of(int x0, int x1) const {
    const bool is_inside = x0 >= 0 && x0 < m_size.m_num_x0 && x1 >= 0 && x1 < m_size.m_num_x1;
    return is_inside ? static_cast<std::size_t>(x0 * m_size.m_num_x1 + x1) : m_elements.size();
  }

  ASMMDB_TYPE_GRID_SIZE m_size;
  std::vector<ELEMENT> m_elements;
};
