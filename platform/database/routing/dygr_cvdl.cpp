#include <deque>
#include <unordered_map>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "cvtl_hash.h"
#include "dygr_cvdl_sys.h"
#include "routing/dygr_file.h"

namespace DYGR_CVDL {

// The file's modules are flat, so a position has only its first level: the index of the path or the multiplexer.
// Paths and multiplexers point to their module, which therefore never moves.
struct MODULE {
  explicit MODULE(const PB::ROUTING::MODULE& module) {
    for (const PB::ROUTING::PATH& path : module.paths()) {
      m_path_names.push_back(path.name());
    }
    for (const PB::ROUTING::MULTIPLEXER& multiplexer : module.multiplexers()) {
      m_muxes.push_back({.m_position = {static_cast<std::uint32_t>(m_muxes.size())}, .m_module = this});
      m_mux_names.push_back(multiplexer.name());
      std::vector<EM_HIER_PATH>& paths = m_mux_paths.emplace_back();
      for (const std::uint32_t path : multiplexer.paths()) {
        const bool dangles = module.paths(static_cast<int>(path)).dangling();
        paths.push_back({this, dangles ? EM_POSITION_NONE : EM_POSITION{path}, &m_path_names[path]});
      }
    }
  }
  MODULE(const MODULE&) = delete;
  MODULE& operator=(const MODULE&) = delete;

  std::vector<std::string> m_path_names;
  std::vector<EM_HIER_ROUTING_MUX> m_muxes;
  std::vector<std::string> m_mux_names;
  std::vector<std::vector<EM_HIER_PATH>> m_mux_paths;
};

struct DESCRIPTION {
  struct INSTANCE {
    const MODULE* m_module;
    std::unordered_map<std::uint32_t, EM_HIER_NODE> m_node_of_mux;
  };

  struct NODE {
    const std::string* m_uid;
    const std::string* m_mux_name;
    std::uint32_t m_dygr_gid;
  };

  explicit DESCRIPTION(const PB::ROUTING::GRAPH& file) {
    for (const PB::ROUTING::MODULE& module : file.modules()) {
      m_module_of_name.emplace(module.name(), &m_modules.emplace_back(module));
    }
    for (const PB::ROUTING::INSTANCE& placed : file.instances()) {
      const MODULE& module = m_modules[placed.module()];
      auto& [uid, instance] = *m_instances.emplace(placed.uid(), INSTANCE{&module}).first;
      for (const PB::ROUTING::MULTIPLEXER_NODE& entry : placed.multiplexer_nodes()) {
        instance.m_node_of_mux.emplace(entry.multiplexer(), EM_HIER_NODE{m_nodes.size()});
        m_nodes.push_back({&uid, &module.m_mux_names[entry.multiplexer()],
                           entry.has_node() ? dygr_get_global_id(entry.node()) : DEV_ILLEGAL_GLOBAL_ID});
      }
    }
  }

  std::deque<MODULE> m_modules;
  CVTL_HASH<std::string, const MODULE*> m_module_of_name;
  CVTL_HASH<std::string, INSTANCE> m_instances;
  // A node's id and its emulator id are both its index here.
  std::vector<NODE> m_nodes;
};

std::span<const EM_HIER_ROUTING_MUX> HIERARCHY_API::routing_muxes(const std::string& module) const {
  const auto found = m_description->m_module_of_name.find(module);
  if (found == m_description->m_module_of_name.end()) {
    return {};
  }
  return found->second->m_muxes;
}

std::span<const EM_HIER_PATH> HIERARCHY_API::mux_paths(const EM_HIER_ROUTING_MUX& mux) const {
  return mux.m_module->m_mux_paths.at(mux.m_position.front());
}

const std::string& HIERARCHY_API::path_to_mux(const EM_HIER_PATH& path) const { return *path.m_name; }

EM_HIER_NODE HIERARCHY_API::get_hier_node(const std::string& uid, const EM_HIER_ROUTING_MUX& mux) const {
  const auto instance = m_description->m_instances.find(uid);
  if (instance == m_description->m_instances.end() || instance->second.m_module != mux.m_module) {
    return {};
  }
  const auto& nodes = instance->second.m_node_of_mux;
  const auto node = nodes.find(mux.m_position.front());
  return node == nodes.end() ? EM_HIER_NODE{} : node->second;
}

EM_GID NODE_API::get_emulator_gid(const EM_HIER_NODE& node) const {
  return node.m_id < m_description->m_nodes.size() ? node.m_id : EM_GID_NONE;
}

std::pair<std::string, std::string> NODE_API::get_inst_port_pair(const EM_HIER_NODE& node) const {
  const DESCRIPTION::NODE& found = m_description->m_nodes.at(node.m_id);
  return {*found.m_uid, *found.m_mux_name};
}

std::shared_ptr<EMULATOR> EMULATOR::obtain(const DEV_DEVICE* device) { return dygr_obtain<EMULATOR>(device); }

EMULATOR::EMULATOR(const std::string& path) : m_description(std::make_unique<DESCRIPTION>(dygr_read_file(path))) {}

EMULATOR::~EMULATOR() = default;

std::uint32_t EMULATOR::get_dygr_gid(EM_GID gid) const {
  return gid < m_description->m_nodes.size() ? m_description->m_nodes[gid].m_dygr_gid : DEV_ILLEGAL_GLOBAL_ID;
}

std::size_t hash_position(const EM_POSITION& position, const MODULE* module) {
  std::size_t seed = 0;
  for (const std::uint32_t word : position) {
    boost::hash_combine(seed, word);
  }
  boost::hash_combine(seed, module);
  return seed;
}

}  // namespace DYGR_CVDL
