// A forest of ordered trees, stored in one array.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

namespace CVGL {

// Nodes are addressed by an INDEX, a signed integer type. The roots are linked as siblings. An index that names no
// node throws std::out_of_range.
template <typename VALUE, typename INDEX>
class FOREST {
 public:
  static constexpr INDEX NONE = -1;

  // Adds a node as the last child of `parent`, or as the last root when that is NONE. A parent must exist before its
  // children, so there can be no cycle.
  INDEX add_node(VALUE value, INDEX parent = NONE) {
    const auto added = static_cast<INDEX>(m_nodes.size());
    FAMILY& family = parent == NONE ? m_roots : node(parent).children;
    (family.last == NONE ? family.first : node(family.last).next_sibling) = added;
    family.last = added;
    m_nodes.push_back({std::move(value), parent, NONE, {}});
    return added;
  }

  std::size_t size() const { return m_nodes.size(); }

  // NONE when the forest is empty.
  INDEX get_first_root() const { return m_roots.first; }

  const VALUE& get_value(INDEX index) const { return node(index).value; }
  INDEX get_parent(INDEX index) const { return node(index).parent; }
  INDEX get_first_child(INDEX index) const { return node(index).children.first; }
  INDEX get_next_sibling(INDEX index) const { return node(index).next_sibling; }

 private:
  struct FAMILY {
    INDEX first = NONE;
    INDEX last = NONE;
  };

  struct NODE {
    VALUE value;
    INDEX parent;
    INDEX next_sibling;
    FAMILY children;
  };

  NODE& node(INDEX index) { return m_nodes.at(static_cast<std::size_t>(index)); }
  const NODE& node(INDEX index) const { return m_nodes.at(static_cast<std::size_t>(index)); }

  std::vector<NODE> m_nodes;
  FAMILY m_roots;
};

}  // namespace CVGL

CORVANE_PLATFORM_END
