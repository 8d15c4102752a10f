/*
 * Builds a device's routing graph as one protobuf message and writes it to a file. The nodes that
 * the device describes go in first, then a module for each block type with prefixes, and last the
 * instances, which append further nodes. Nodes, groups, modules and paths refer to one another by
 * their position, so the code only appends and takes an index from the size of a list.
 */
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dygr_route_info_sys.h"
#include "pb_sys.h"
#include "routing_graph.pb.h"
#include "sample_files.h"

namespace {

// Gives the new group's index.
std::uint32_t add_group(PB::ROUTING::NODE& node, const std::vector<SAMPLE_ROUTING_BIT>& bits) {
  PB::ROUTING::BIT_GROUP& group = *node.add_groups();
  for (const SAMPLE_ROUTING_BIT& bit : bits) {
    PB::ROUTING::BIT& added = *group.add_bits();
    added.set_flat_address(bit.m_address);
    // Without a level the bit is marked as not encoded, and its high flag is then false, just as
    // for an encoded low level.
    added.set_encoded(bit.m_level.has_value());
    added.set_high(bit.m_level.value_or(false));
  }
  return static_cast<std::uint32_t>(node.groups_size() - 1);
}

// Expects a graph without nodes, since the indices count from 0. The names are collected in a pass
// of their own so that a connection can lead to a node further down the list, or back to its own
// node.
void add_described_nodes(PB::ROUTING::GRAPH& graph, const std::vector<SAMPLE_ROUTING_NODE>& nodes) {
  std::map<std::string, std::uint32_t> index_of_name;
  for (std::uint32_t index = 0; const SAMPLE_ROUTING_NODE& node : nodes) {
    // For a repeated name emplace keeps the first index. The later node is still added, but
    // connections by that name lead to the first.
    index_of_name.emplace(node.m_name, index++);
  }
  for (const SAMPLE_ROUTING_NODE& node : nodes) {
    PB::ROUTING::NODE& added = *graph.add_nodes();
    added.set_name(node.m_name);
    if (node.m_has_defaults) {
      added.set_element_kind(DEV_ELEMENT_WITH_DEFAULTS);
    }
    if (!node.m_own_bits.empty()) {
      // The node's own bits take group 0, which moves its first connection to group 1. Without own
      // bits the connections start at group 0.
      added.add_exclusion_groups(add_group(added, node.m_own_bits));
    }
    for (const auto& [name, bits] : node.m_connections) {
      PB::ROUTING::DESTINATION& destination = *added.add_destinations();
      // A connection to a name that is not in the list makes at() throw std::out_of_range.
      destination.set_node(index_of_name.at(name));
      destination.set_group(add_group(added, bits));
    }
  }
}

// Each prefix is a multiplexer with one path, and equally an attribute with one port, so both translators know it.
void add_module(PB::ROUTING::GRAPH& graph, const SAMPLE_BLOCK_TYPE& type) {
  PB::ROUTING::MODULE& module = *graph.add_modules();
  module.set_name(type.m_name);
  PB::ROUTING::TOP_LEVEL_BLOCK& block = *module.mutable_top_level_block();
  for (const auto& [prefix, abits] : type.m_prefixes) {
    PB::ROUTING::MULTIPLEXER& multiplexer = *module.add_multiplexers();
    multiplexer.set_name(prefix);
    // The size is read before the path is added, so it is the index of the path that the next line
    // appends.
    multiplexer.add_paths(static_cast<std::uint32_t>(module.paths_size()));
    module.add_paths()->set_name(prefix);

    PB::ROUTING::ATTRIBUTE& attribute = *block.add_attributes();
    std::istringstream components(prefix);
    // A prefix "a/b" becomes an attribute name of the two components "a" and "b".
    for (std::string component; std::getline(components, component, '/');) {
      attribute.add_name(component);
    }
    attribute.add_ports()->add_names()->add_components("out");
  }
}

// Its nodes are named "uid/prefix".
void add_instance(PB::ROUTING::GRAPH& graph, const std::string& uid, int module) {
  PB::ROUTING::INSTANCE& instance = *graph.add_instances();
  instance.set_uid(uid);
  instance.set_module(static_cast<std::uint32_t>(module));
  // One index serves as multiplexer and as attribute, because add_module adds one of each for a
  // prefix, in the same order. Both entries point to the same new node.
  for (std::uint32_t index = 0; const PB::ROUTING::MULTIPLEXER& multiplexer : graph.modules(module).multiplexers()) {
    const auto node = static_cast<std::uint32_t>(graph.nodes_size());
    graph.add_nodes()->set_name(uid + '/' + multiplexer.name());

    PB::ROUTING::MULTIPLEXER_NODE& multiplexer_node = *instance.add_multiplexer_nodes();
    multiplexer_node.set_multiplexer(index);
    multiplexer_node.set_node(node);
    PB::ROUTING::PORT_NODE& port_node = *instance.add_port_nodes();
    port_node.set_attribute(index++);
    port_node.set_node(node);
  }
}

void add_prefix_nodes(PB::ROUTING::GRAPH& graph, const SAMPLE_DEVICE& device) {
  std::map<std::string, int> module_of_type;
  for (const SAMPLE_BLOCK_TYPE& type : device.m_block_types) {
    if (!type.m_prefixes.empty()) {
      // The size before add_module is the index that the new module gets.
      module_of_type.emplace(type.m_name, graph.modules_size());
      add_module(graph, type);
    }
  }
  std::set<std::string> uids;
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    for (const SAMPLE_PLACEMENT& placement : device.sector_type(sector.m_sector_type).m_placements) {
      const auto module = module_of_type.find(placement.m_block_type);
      const std::string uid = module == module_of_type.end() ? "" : sector.get_instance_uid(placement.m_uid);
      // A uid met twice gives one instance, so its nodes are not doubled. The empty uid stands for
      // a block type without prefixes, which has no module to refer to.
      if (!uid.empty() && uids.insert(uid).second) {
        add_instance(graph, uid, module->second);
      }
    }
  }
}

}  // namespace

void sample_write_routing_graph(const std::string& directory, const SAMPLE_DEVICE& device) {
  PB::ROUTING::GRAPH graph;
  add_described_nodes(graph, device.m_routing_nodes);
  add_prefix_nodes(graph, device);
  pb_write_file(directory + '/' + DYGR_FILE_NAME, graph);
}
