#include <unordered_map>
#include <utility>

#include "dygr_route_info_sys.h"
#include "msg_check.h"
#include "routing/dygr_file.h"

namespace {

constexpr MSG_MODULE MODULE{"DYGR", "h/dygr_route_info_sys"};

template <class T>
const T& checked(const std::vector<T>& list, int index, const char* kind) {
  MSG_ASSERT(MODULE, index >= 0 && std::cmp_less(index, list.size()), "Unknown %s %d", kind, index);
  return list[static_cast<std::size_t>(index)];
}

std::uint64_t connection_key(std::uint32_t gid, std::uint32_t destination_gid) {
  return std::uint64_t{gid} << 32 | destination_gid;
}

DYGR_ROUTE_ASM_NODE make_asm_node(const PB::ROUTING::NODE& node) {
  std::vector<DYGR_ROUTE_ASM_NODE::GROUP> groups;
  for (const PB::ROUTING::BIT_GROUP& group : node.groups()) {
    DYGR_ROUTE_ASM_NODE::GROUP& bits = groups.emplace_back();
    for (const PB::ROUTING::BIT& bit : group.bits()) {
      bits.emplace_back(bit.flat_address(), bit.encoded(), bit.high());
    }
  }
  return DYGR_ROUTE_ASM_NODE(std::move(groups));
}

}  // namespace

struct DYGR_GRAPH {
  struct ELEMENT {
    std::string m_name;
    DEV_ELEMENT_ENUM m_kind;
    DYGR_ROUTE_ASM_NODE m_asm_node;
    std::vector<int> m_exclusion_groups;
  };

  explicit DYGR_GRAPH(const PB::ROUTING::GRAPH& file) {
    m_elements.reserve(static_cast<std::size_t>(file.nodes_size()));
    for (const PB::ROUTING::NODE& node : file.nodes()) {
      const std::uint32_t gid = dygr_get_global_id(static_cast<std::uint32_t>(m_elements.size()));
      const DEV_ELEMENT_ENUM kind{node.element_kind()};
      m_elements.push_back({node.name(), kind, make_asm_node(node),
                            std::vector<int>(node.exclusion_groups().begin(), node.exclusion_groups().end())});
      m_gids_of_kind[kind].push_back(gid);
      for (const PB::ROUTING::DESTINATION& destination : node.destinations()) {
        m_group_of_connection.emplace(connection_key(gid, dygr_get_global_id(destination.node())), destination.group());
      }
    }
  }

  const ELEMENT& element(std::uint32_t gid) const {
    const std::uint32_t index = gid ^ DYGR_GLOBAL_ID_FLAG;
    MSG_ASSERT(MODULE, index < m_elements.size(), "Unknown global id 0x%x", gid);
    return m_elements[index];
  }

  std::vector<ELEMENT> m_elements;
  std::unordered_map<DEV_ELEMENT_ENUM, std::vector<std::uint32_t>> m_gids_of_kind;
  std::unordered_map<std::uint64_t, int> m_group_of_connection;
};

DYGR_ROUTE_INFO::DYGR_ROUTE_INFO(std::string path) : m_path(std::move(path)) {}

DYGR_ROUTE_INFO::~DYGR_ROUTE_INFO() = default;

bool DYGR_ROUTE_INFO::load_data() {
  return is_data_loaded() ||
         msg_guard_at_any_depth([this] { m_graph = std::make_unique<DYGR_GRAPH>(dygr_read_file(m_path)); });
}

int DYGR_ROUTE_INFO::get_num_nodes() const {
  return is_data_loaded() ? static_cast<int>(m_graph->m_elements.size()) : 0;
}

const std::string& DYGR_ROUTE_INFO::get_name(std::uint32_t gid) const { return graph().element(gid).m_name; }

DEV_ELEMENT_ENUM DYGR_ROUTE_INFO::get_element_enum(std::uint32_t gid) const { return graph().element(gid).m_kind; }

DYGR_GID_RANGE DYGR_ROUTE_INFO::gids(DEV_ELEMENT_ENUM kind) const {
  const auto found = graph().m_gids_of_kind.find(kind);
  if (found == graph().m_gids_of_kind.end()) {
    return {};
  }
  return {found->second.data(), found->second.data() + found->second.size()};
}

const DYGR_GRAPH& DYGR_ROUTE_INFO::graph() const {
  constexpr MSG_MODULE ACTIVE_GRAPH{"DYGR", "h/dygr_route_info_singleton_manager_sys"};
  MSG_ASSERT(ACTIVE_GRAPH, is_data_loaded(), "m_active.is_valid()");
  return *m_graph;
}

int DYGR_ROUTE_ASM_NODE::get_num_bits_in_group(int group) const {
  return static_cast<int>(checked(m_groups, group, "bit group").size());
}

const DYGR_ROUTE_ASM_BIT& DYGR_ROUTE_ASM_NODE::get_single_bit(int group, int bit) const {
  return checked(checked(m_groups, group, "bit group"), bit, "bit");
}

const DYGR_ROUTE_ASM_NODE& DYGR_ROUTE_ASM_INFO::get_asm_node(std::uint32_t gid) const {
  return m_route_info.graph().element(gid).m_asm_node;
}

int DYGR_ROUTE_ASM_INFO::get_destination_bit_group(std::uint32_t gid, std::uint32_t destination_gid) const {
  const auto& groups = m_route_info.graph().m_group_of_connection;
  const auto found = groups.find(connection_key(gid, destination_gid));
  return found == groups.end() ? -1 : found->second;
}

int DYGR_ROUTE_ASM_INFO::get_num_exclusion_groups(std::uint32_t gid) const {
  return static_cast<int>(m_route_info.graph().element(gid).m_exclusion_groups.size());
}

int DYGR_ROUTE_ASM_INFO::get_exclusion_bit_group(std::uint32_t gid, int index) const {
  return checked(m_route_info.graph().element(gid).m_exclusion_groups, index, "exclusion group");
}
