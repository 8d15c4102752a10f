#include "routing/asm2_cvdl_translate.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "routing/asm2_cvdl_names.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_cvdl_translate");

namespace ASM2_CVDL {
namespace {

using DYGR_CVDL::EM_GID;
using DYGR_CVDL::EM_GID_NONE;
using DYGR_CVDL::EM_HIER_NODE;
using DYGR_CVDL::EM_HIER_PATH;
using DYGR_CVDL::EM_HIER_ROUTING_MUX;

constexpr int SEARCH_DEPTH = 3;
constexpr std::size_t EXPECTED_PATHS = 2000;

template <class T>
std::size_t hash_of(const T& value) {
  return std::hash<T>{}(value);
}

// The multiplexer paths of each module that was asked for.
class HIERARCHY_RE_CACHE {
 public:
  struct ELEMENT {
    // The escaped names of `m_paths`, position by position.
    NAME_INDEX m_index;
    std::vector<EM_HIER_PATH> m_paths;
    // Where a path leads to several multiplexers, the one recorded last counts.
    std::unordered_map<EM_HIER_PATH, std::vector<EM_HIER_ROUTING_MUX>> m_muxes;
  };

  HIERARCHY_RE_CACHE(const DYGR_CVDL::HIERARCHY_API& hierarchy, TRACE trace) : m_hierarchy(hierarchy), m_trace(trace) {}

  // Null for a module without named paths.
  const ELEMENT* get(const std::string& module) {
    auto found = m_elements.find(module);
    if (found == m_elements.end()) {
      found = m_elements.emplace(module, create(module)).first;
    }
    return found->second.get();
  }

  static std::span<const int> find_prefixes(const NAME_INDEX& index, std::string_view name, int depth) {
    return find_longest_prefix(index, name, depth, [](std::span<const int> found) { return !found.empty(); });
  }

 private:
  std::unique_ptr<const ELEMENT> create(const std::string& module) const {
    m_trace("HIERARCHY_RE_CACHE::create %s ================================", module);
    auto element = std::make_unique<ELEMENT>();
    std::vector<std::string> names;
    names.reserve(EXPECTED_PATHS);

    const auto muxes = m_hierarchy.routing_muxes(module);
    for (const EM_HIER_ROUTING_MUX& mux : muxes) {
      for (const EM_HIER_PATH& path : m_hierarchy.mux_paths(mux)) {
        if (std::string name = escape_name(m_hierarchy.path_to_mux(path)); !name.empty()) {
          names.push_back(std::move(name));
          element->m_paths.push_back(path);
          element->m_muxes[path].push_back(mux);
        }
      }
    }
    if (names.empty()) {
      m_trace("  has no hierarchical muxes");
      return nullptr;
    }

    element->m_index = NAME_INDEX(std::move(names));
    if (m_trace.is_shown()) {
      trace_paths(*element, muxes.size());
    }
    return element;
  }

  void trace_paths(const ELEMENT& element, std::size_t mux_count) const {
    m_trace("  has %zu hierarchical paths for %zu hierarchical muxes:", element.m_paths.size(), mux_count);
    for (int position = 0; const EM_HIER_PATH& path : element.m_paths) {
      const std::string& name = element.m_index.name_at(position++);
      const auto& muxes = element.m_muxes.at(path);
      for (auto mux = muxes.rbegin(); mux != muxes.rend(); ++mux) {
        m_trace("  hmux, hpath   <%zu, %zu> = %s", hash_of(*mux), hash_of(path), name);
      }
    }
  }

  const DYGR_CVDL::HIERARCHY_API& m_hierarchy;
  std::map<std::string, std::unique_ptr<const ELEMENT>> m_elements;
  TRACE m_trace;
};

class TRANSLATOR final : public ASM2_ICVDL_TRANSLATOR {
 public:
  explicit TRANSLATOR(std::shared_ptr<DYGR_CVDL::EMULATOR> emulator)
      : m_emulator(std::move(emulator)),
        m_hierarchy(m_emulator->get_hierarchy_api()),
        m_nodes(m_emulator->get_node_api()),
        m_trace(REGIONS_ROUTING_TRANSLATION),
        m_cache(m_hierarchy, m_trace) {}

  std::vector<std::uint32_t> find_dygr_gids(const std::string& uid, const std::string& module,
                                            const std::string& attribute) override {
    std::vector<std::uint32_t> gids;
    for (const EM_GID node : find_cvdl_nodes(uid, module, attribute)) {
      if (const std::uint32_t gid = get_dygr_gid(node); gid != DEV_ILLEGAL_GLOBAL_ID) {
        gids.push_back(gid);
      }
    }
    return gids;
  }

  std::uint32_t get_dygr_gid(EM_GID gid) const override { return m_emulator->get_dygr_gid(gid); }

  std::vector<EM_GID> find_cvdl_nodes(const std::string& uid, const std::string& module,
                                      const std::string& attribute) override {
    m_trace("======================================");
    m_trace("find_cvdl_node (%s, %s)", uid, attribute);
    const ELEMENT* element = m_cache.get(module);
    if (element == nullptr) {
      m_trace("find_cvdl_node: The module %s has no routing muxes", module);
      return {};
    }

    const auto positions = HIERARCHY_RE_CACHE::find_prefixes(element->m_index, attribute, SEARCH_DEPTH);
    if (positions.empty()) {
      m_trace("find_cvdl_node: Unable to find prefix for attribute %s", attribute);
    }
    std::vector<EM_GID> nodes;
    for (const int position : positions) {
      if (const EM_GID node = get_cvdl_node_by_prefix_index(uid, *element, position); node != EM_GID_NONE) {
        nodes.push_back(node);
      }
    }
    return nodes;
  }

 private:
  using ELEMENT = HIERARCHY_RE_CACHE::ELEMENT;

  EM_GID get_cvdl_node_by_prefix_index(const std::string& uid, const ELEMENT& element, int position) const {
    const EM_HIER_PATH& path = element.m_paths[position];
    if (path.leads_nowhere()) {
      m_trace("find_cvdl_node: Unable to map path %s to a routing hpath", element.m_index.name_at(position));
      return EM_GID_NONE;
    }
    const auto muxes = element.m_muxes.find(path);
    if (muxes == element.m_muxes.end()) {
      m_trace("find_cvdl_node: Unable to map hpath (%zu: %s) to a routing hmux", hash_of(path),
              m_hierarchy.path_to_mux(path));
      return EM_GID_NONE;
    }
    const EM_HIER_ROUTING_MUX& mux = muxes->second.back();
    const EM_HIER_NODE node = m_hierarchy.get_hier_node(uid, mux);
    if (!node.is_valid()) {
      m_trace("find_cvdl_node: Unable to get hierarchy node for hmux %zu", hash_of(mux));
      return EM_GID_NONE;
    }

    const EM_GID gid = m_nodes.get_emulator_gid(node);
    if (m_trace.is_shown()) {
      const auto [instance, port] = m_nodes.get_inst_port_pair(node);
      m_trace("find_cvdl_node: prefix_index = %d", position);
      m_trace("find_cvdl_node: hpath = %zu : %s", hash_of(path), m_hierarchy.path_to_mux(path));
      m_trace("find_cvdl_node: hmux hash = %zu", hash_of(mux));
      m_trace("find_cvdl_node: cvdl_node_str = %s:%s", instance, port);
      m_trace(gid == EM_GID_NONE ? "find_cvdl_node: Unable to find cvdl_gid" : "find_cvdl_node: cvdl_gid hash = %zu",
              gid);
    }
    return gid;
  }

  std::shared_ptr<DYGR_CVDL::EMULATOR> m_emulator;
  DYGR_CVDL::HIERARCHY_API m_hierarchy;
  DYGR_CVDL::NODE_API m_nodes;
  TRACE m_trace;
  HIERARCHY_RE_CACHE m_cache;
};

}  // namespace
}  // namespace ASM2_CVDL

ASM2_ICVDL_TRANSLATOR* vantor_create_cvdl_translator(std::shared_ptr<DYGR_CVDL::EMULATOR> cvdl_emulator) {
  ASM2_ASSERT(cvdl_emulator, "cvdl_emulator");
  return new ASM2_CVDL::TRANSLATOR(std::move(cvdl_emulator));
}
