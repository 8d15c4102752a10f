#include "routing/dygr_file.h"

#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dev_sys.h"
#include "fio_sys.h"
#include "pb_sys.h"

namespace {

class GRAPH_CHECKER {
 public:
  GRAPH_CHECKER(const PB::ROUTING::GRAPH& graph, const std::string& path) : m_graph(graph), m_path(path) {}

  void check() const {
    for (const PB::ROUTING::NODE& node : m_graph.nodes()) {
      check_node(node);
    }
    std::unordered_set<std::string_view> modules;
    for (const PB::ROUTING::MODULE& module : m_graph.modules()) {
      check_first(modules.insert(module.name()).second, module.name(), "module");
      check_module(module);
    }
    std::unordered_set<std::string_view> uids;
    for (const PB::ROUTING::INSTANCE& instance : m_graph.instances()) {
      check_first(uids.insert(instance.uid()).second, instance.uid(), "uid");
      check_index(instance.module(), m_graph.modules_size(), instance.uid(), "module");
      const PB::ROUTING::MODULE& module = m_graph.modules(static_cast<int>(instance.module()));
      check_multiplexer_nodes(instance, module);
      check_port_nodes(instance, module.top_level_block());
    }
  }

 private:
  void check_node(const PB::ROUTING::NODE& node) const {
    std::set<std::uint32_t> seen;
    for (const PB::ROUTING::DESTINATION& destination : node.destinations()) {
      check_index(destination.node(), m_graph.nodes_size(), node.name(), "node");
      check_index(destination.group(), node.groups_size(), node.name(), "bit group");
      check_first(seen.insert(destination.node()).second, node.name(), "destination");
    }
    for (const std::uint32_t group : node.exclusion_groups()) {
      check_index(group, node.groups_size(), node.name(), "bit group");
    }
  }

  void check_module(const PB::ROUTING::MODULE& module) const {
    for (const PB::ROUTING::MULTIPLEXER& multiplexer : module.multiplexers()) {
      for (const std::uint32_t path : multiplexer.paths()) {
        check_index(path, module.paths_size(), module.name(), "path");
      }
    }
  }

  void check_multiplexer_nodes(const PB::ROUTING::INSTANCE& instance, const PB::ROUTING::MODULE& module) const {
    std::set<std::uint32_t> seen;
    for (const PB::ROUTING::MULTIPLEXER_NODE& entry : instance.multiplexer_nodes()) {
      check_index(entry.multiplexer(), module.multiplexers_size(), instance.uid(), "multiplexer");
      if (entry.has_node()) {
        check_index(entry.node(), m_graph.nodes_size(), instance.uid(), "node");
      }
      check_first(seen.insert(entry.multiplexer()).second, instance.uid(), "multiplexer");
    }
  }

  void check_port_nodes(const PB::ROUTING::INSTANCE& instance, const PB::ROUTING::TOP_LEVEL_BLOCK& block) const {
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (const PB::ROUTING::PORT_NODE& entry : instance.port_nodes()) {
      check_index(entry.attribute(), block.attributes_size(), instance.uid(), "attribute");
      check_index(entry.port(), block.attributes(static_cast<int>(entry.attribute())).ports_size(), instance.uid(),
                  "port");
      check_index(entry.node(), m_graph.nodes_size(), instance.uid(), "node");
      check_first(seen.emplace(entry.attribute(), entry.port()).second, instance.uid(), "port");
    }
  }

  void check_index(std::uint32_t index, int count, const std::string& owner, const char* kind) const {
    msg_require(std::cmp_less(index, count), "%s: \"%s\" refers to %s %u, but there are only %d", m_path, owner, kind,
                index, count);
  }

  void check_first(bool is_first, const std::string& owner, const char* kind) const {
    msg_require(is_first, "%s: repeated %s at \"%s\"", m_path, kind, owner);
  }

  const PB::ROUTING::GRAPH& m_graph;
  const std::string& m_path;
};

}  // namespace

std::string dygr_get_file_path(const DEV_DEVICE& device) {
  const DEV_BASIC_INFO& info = device.get_basic_info();
  FIO_PATH path;
  return DEV_PATH::build_device_level_file_path(info.get_family_enum(), info.get_device_enum(), DYGR_FILE_NAME, &path)
             ? path.fullpath()
             : std::string();
}

PB::ROUTING::GRAPH dygr_read_file(const std::string& path) {
  PB::ROUTING::GRAPH graph;
  pb_read_file(path, graph);
  GRAPH_CHECKER(graph, path).check();
  return graph;
}
