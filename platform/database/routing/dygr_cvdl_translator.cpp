#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "cvtl_hash.h"
#include "dygr_cvdl_translator_sys.h"
#include "routing/dygr_file.h"

namespace CVDL {
namespace {

// The nodes of a placed block are consecutive: its own, and then each attribute's, followed by those of its ports.
constexpr NODE port_node(NODE attribute_node, std::uint32_t port_index) { return attribute_node + 1 + port_index; }

NODE count_nodes(const TLBLOCK& tlblock) {
  if (tlblock.m_attributes.empty()) {
    return 1;
  }
  const TLATTRIBUTE& last = tlblock.m_attributes.back();
  return port_node(last.m_subnode, static_cast<std::uint32_t>(last.m_ports.size()));
}

TLBLOCK make_tlblock(std::uint32_t module_index, const PB::ROUTING::TOP_LEVEL_BLOCK& block) {
  TLBLOCK tlblock{module_index};
  for (const PB::ROUTING::ATTRIBUTE& source : block.attributes()) {
    TLATTRIBUTE attribute{NAME(source.name().begin(), source.name().end()), count_nodes(tlblock)};
    for (const PB::ROUTING::PORT& port : source.ports()) {
      std::vector<NAME>& names = attribute.m_ports.emplace_back().m_names;
      for (const PB::ROUTING::NAME_ENTRY& entry : port.names()) {
        names.emplace_back(entry.components().begin(), entry.components().end());
      }
    }
    tlblock.m_attributes.push_back(std::move(attribute));
  }
  return tlblock;
}

// The id of a port is the index of its node in the routing graph.
class NATIVE_VIEW final : public ITRANSLATE, public ITLBLOCKS, public IHIERARCHY {
 public:
  explicit NATIVE_VIEW(const PB::ROUTING::GRAPH& file) {
    for (const PB::ROUTING::MODULE& module : file.modules()) {
      add_module(module);
    }
    for (const PB::ROUTING::INSTANCE& instance : file.instances()) {
      add_instance(instance);
    }
  }

  const ITLBLOCKS& get_tlblocks() const override { return *this; }

  UTIL::GID64 get_gid(NODE node) const override {
    const auto found = m_gid_of_port.find(node);
    return found == m_gid_of_port.end() ? UTIL::GID64_NONE : found->second;
  }

  const IHIERARCHY& get_hierarchy() const override { return *this; }
  std::uint32_t get_num_tlblocks() const override { return static_cast<std::uint32_t>(m_tlblocks.size()); }
  const TLBLOCK& get_tlblock(std::uint32_t tlblock_index) const override { return m_tlblocks.at(tlblock_index); }

  std::uint32_t get_tlblock_index(std::uint32_t module_index) const override {
    return m_modules.at(module_index).m_tlblock_index;
  }

  NODE get_top_level_node(const std::string& uid) const override {
    const auto found = m_node_of_uid.find(uid);
    return found == m_node_of_uid.end() ? NODE_NONE : found->second;
  }

  std::uint32_t get_module_index(NODE node) const override {
    const INSTANCE* instance = find_instance(node);
    return instance == nullptr ? MODULE_INDEX_INVALID : instance->m_module_index;
  }

  const std::string& get_module_name(std::uint32_t module_index) const override {
    return m_modules.at(module_index).m_name;
  }

  NODE get_port_node(NODE attribute_node, std::uint32_t port_index) const override {
    return port_node(attribute_node, port_index);
  }

  // "uid", "uid/attribute" or "uid/attribute:port".
  std::string get_path(NODE node) const override {
    const INSTANCE* instance = find_instance(node);
    if (instance == nullptr) {
      return {};
    }
    const NODE offset = node - instance->m_node;
    if (offset == 0) {
      return instance->m_uid;
    }
    const auto& attributes = get_tlblock(get_tlblock_index(instance->m_module_index)).m_attributes;
    const TLATTRIBUTE& attribute = *(std::ranges::upper_bound(attributes, offset, {}, &TLATTRIBUTE::m_subnode) - 1);
    const std::string path = fmt::format("{}/{}", instance->m_uid, fmt::join(attribute.m_name, "/"));
    return offset == attribute.m_subnode ? path
                                         : fmt::format("{}:{}", path, offset - port_node(attribute.m_subnode, 0));
  }

 private:
  struct MODULE {
    std::string m_name;
    std::uint32_t m_tlblock_index;
  };

  struct INSTANCE {
    std::string m_uid;
    std::uint32_t m_module_index;
    NODE m_node;
  };

  void add_module(const PB::ROUTING::MODULE& module) {
    std::uint32_t tlblock_index = TLBLOCK_INDEX_INVALID;
    if (module.has_top_level_block()) {
      tlblock_index = get_num_tlblocks();
      m_tlblocks.push_back(make_tlblock(static_cast<std::uint32_t>(m_modules.size()), module.top_level_block()));
    }
    m_modules.push_back({module.name(), tlblock_index});
  }

  void add_instance(const PB::ROUTING::INSTANCE& instance) {
    const NODE node = m_num_nodes;
    m_instances.push_back({instance.uid(), instance.module(), node});
    m_node_of_uid.emplace(instance.uid(), node);

    const std::uint32_t tlblock_index = get_tlblock_index(instance.module());
    if (tlblock_index == TLBLOCK_INDEX_INVALID) {
      ++m_num_nodes;
      return;
    }
    const TLBLOCK& tlblock = m_tlblocks[tlblock_index];
    m_num_nodes += count_nodes(tlblock);
    for (const PB::ROUTING::PORT_NODE& entry : instance.port_nodes()) {
      m_gid_of_port.emplace(port_node(node + tlblock.m_attributes[entry.attribute()].m_subnode, entry.port()),
                            entry.node());
    }
  }

  const INSTANCE* find_instance(NODE node) const {
    return node < m_num_nodes ? &*(std::ranges::upper_bound(m_instances, node, {}, &INSTANCE::m_node) - 1) : nullptr;
  }

  std::vector<MODULE> m_modules;
  std::vector<TLBLOCK> m_tlblocks;
  std::vector<INSTANCE> m_instances;
  NODE m_num_nodes = 0;
  CVTL_HASH<std::string, NODE> m_node_of_uid;
  std::unordered_map<NODE, UTIL::GID64> m_gid_of_port;
};

}  // namespace
}  // namespace CVDL

std::shared_ptr<DYGR_CVDL_TRANSLATOR> DYGR_CVDL_TRANSLATOR::obtain_translator(const DEV_DEVICE* device) {
  return dygr_obtain<DYGR_CVDL_TRANSLATOR>(device);
}

DYGR_CVDL_TRANSLATOR::DYGR_CVDL_TRANSLATOR(const std::string& path) {
  const PB::ROUTING::GRAPH file = dygr_read_file(path);
  m_translate = std::make_unique<CVDL::NATIVE_VIEW>(file);
  m_num_graph_nodes = static_cast<std::uint64_t>(file.nodes_size());
}

std::uint32_t DYGR_CVDL_TRANSLATOR::convert_cvdl_gid_to_dev_global_id(UTIL::GID64 gid) const {
  return gid < m_num_graph_nodes ? dygr_get_global_id(static_cast<std::uint32_t>(gid)) : DEV_ILLEGAL_GLOBAL_ID;
}
