#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "routing/asm2_cvdl_names.h"
#include "routing/asm2_cvdl_translate.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_cvdl_translate");

namespace {

const CFG_SWITCH BACK_ROUTING_TRANSLATION{
    "debug_back_routing_translation", false,
    "Makes the native translator explain each name that it translates, at debug level 2."};

}  // namespace

namespace ASM2_CVDL_NATIVE {
namespace {

using ASM2_CVDL::escape_name;
using ASM2_CVDL::NAME_INDEX;
using ASM2_CVDL::TRACE;

constexpr int SEARCH_DEPTH = 2;

std::string attribute_prefix(const CVDL::NAME& name) {
  std::string prefix;
  for (const char* separator = ""; const std::string& component : name) {
    prefix += std::exchange(separator, "/") + escape_name(component);
  }
  return prefix;
}

// A port goes by the level that holds it, so its own last component is left out.
std::string port_name(std::string prefix, const CVDL::NAME& name) {
  for (std::size_t component = 0; component + 1 < name.size(); ++component) {
    prefix += '/' + escape_name(name[component]);
  }
  return prefix;
}

// The port names of each top-level block that was asked for.
class BLOCKS_CACHE {
 public:
  struct TARGET {
    std::uint32_t m_port;
    std::uint32_t m_attribute;
  };

  struct BLOCK {
    // The names of `m_targets`, position by position.
    NAME_INDEX m_index;
    std::vector<TARGET> m_targets;
  };

  BLOCKS_CACHE(const CVDL::ITLBLOCKS& tlblocks, TRACE trace)
      : m_trace(trace), m_blocks(tlblocks.get_num_tlblocks()), m_tlblocks(tlblocks) {}

  const BLOCK& get(std::uint32_t tlblock_index) {
    ASM2_ASSERT(tlblock_index < m_blocks.size(), "tlblock_index < m_blocks.size()");
    std::unique_ptr<const BLOCK>& slot = m_blocks[tlblock_index];
    if (slot == nullptr) {
      slot = create(tlblock_index);
    }
    return *slot;
  }

  // A prefix that several ports share names none of them, and the search goes on with a shorter one.
  static std::optional<int> find_prefix(const NAME_INDEX& index, std::string_view name, int depth) {
    const auto is_unique = [](std::span<const int> found) { return found.size() == 1; };
    const std::span<const int> found = ASM2_CVDL::find_longest_prefix(index, name, depth, is_unique);
    return found.empty() ? std::nullopt : std::optional(found.front());
  }

 private:
  std::unique_ptr<const BLOCK> create(std::uint32_t tlblock_index) const {
    const CVDL::TLBLOCK& tlblock = m_tlblocks.get_tlblock(tlblock_index);
    m_trace("BLOCKS_CACHE::create %s ================================",
            m_tlblocks.get_hierarchy().get_module_name(tlblock.m_module_index));

    auto block = std::make_unique<BLOCK>();
    std::vector<std::string> names;
    for (std::uint32_t attribute = 0; attribute < tlblock.m_attributes.size(); ++attribute) {
      const std::string prefix = attribute_prefix(tlblock.m_attributes[attribute].m_name);
      const std::vector<CVDL::PORT>& ports = tlblock.m_attributes[attribute].m_ports;
      for (std::uint32_t port = 0; port < ports.size(); ++port) {
        for (const CVDL::NAME& name : ports[port].m_names) {
          names.push_back(port_name(prefix, name));
          block->m_targets.push_back({.m_port = port, .m_attribute = attribute});
          m_trace(" tl_index, port_index   <%d, %d> = %s", attribute, port, names.back());
        }
      }
    }
    block->m_index = NAME_INDEX(std::move(names));
    return block;
  }

  TRACE m_trace;
  std::vector<std::unique_ptr<const BLOCK>> m_blocks;
  const CVDL::ITLBLOCKS& m_tlblocks;
};

class TRANSLATOR final : public ASM2_ICVDL_NATIVE_TRANSLATOR {
 public:
  explicit TRANSLATOR(const CVDL::ITRANSLATE& translate)
      : m_translate(translate),
        m_tlblocks(translate.get_tlblocks()),
        m_hierarchy(m_tlblocks.get_hierarchy()),
        m_trace(BACK_ROUTING_TRANSLATION),
        m_cache(m_tlblocks, m_trace) {}

  UTIL::GID64 find_cvdl_gid(const std::string& uid, const std::string& attribute) override {
    m_trace("======================================");
    m_trace("find_cvdl_gid (%s, %s)", uid, attribute);
    const CVDL::NODE node = m_tlblocks.get_top_level_node(uid);
    if (node == CVDL::NODE_NONE) {
      m_trace("find_cvdl_gid: Unable to find top-level node for uid: %s", uid);
      return UTIL::GID64_NONE;
    }
    const std::uint32_t module = m_hierarchy.get_module_index(node);
    if (module == CVDL::MODULE_INDEX_INVALID) {
      m_trace("find_cvdl_gid: Unable to find path for node: %lu", node);
      return UTIL::GID64_NONE;
    }
    if (m_trace.is_shown()) {
      m_trace("find_cvdl_gid: cvdl_node_str = %s", m_hierarchy.get_path(node));
      m_trace("find_cvdl_gid: module = %s", m_hierarchy.get_module_name(module));
    }

    const std::uint32_t tlblock_index = m_tlblocks.get_tlblock_index(module);
    ASM2_ASSERT(tlblock_index != CVDL::ITLBLOCKS::TLBLOCK_INDEX_INVALID,
                "tlblock_index != ITLBLOCKS::TLBLOCK_INDEX_INVALID");
    const BLOCKS_CACHE::BLOCK& block = m_cache.get(tlblock_index);
    const std::optional<int> position = BLOCKS_CACHE::find_prefix(block.m_index, attribute, SEARCH_DEPTH);
    if (!position) {
      m_trace("find_cvdl_gid: Unable to find attribute %s", attribute);
      return UTIL::GID64_NONE;
    }
    return get_port_gid(node, m_tlblocks.get_tlblock(tlblock_index), block.m_targets[*position]);
  }

 private:
  UTIL::GID64 get_port_gid(CVDL::NODE node, const CVDL::TLBLOCK& tlblock, BLOCKS_CACHE::TARGET target) const {
    const CVDL::NODE subnode = tlblock.m_attributes[target.m_attribute].m_subnode;
    const CVDL::NODE port_node = m_hierarchy.get_port_node(node + subnode, target.m_port);
    const UTIL::GID64 gid = m_translate.get_gid(port_node);
    if (m_trace.is_shown()) {
      m_trace("find_cvdl_gid: tlattribute_index = %d", target.m_attribute);
      m_trace("find_cvdl_gid: port_index = %d", target.m_port);
      m_trace("find_cvdl_gid: node = %lu", node);
      m_trace("find_cvdl_gid: subnode = %lu", subnode);
      m_trace("find_cvdl_gid: cvdl_port_node_str = %s", m_hierarchy.get_path(port_node));
      m_trace("find_cvdl_gid: cvdl_gid = %zu", gid);
    }
    return gid;
  }

  const CVDL::ITRANSLATE& m_translate;
  const CVDL::ITLBLOCKS& m_tlblocks;
  const CVDL::IHIERARCHY& m_hierarchy;
  TRACE m_trace;
  BLOCKS_CACHE m_cache;
};

}  // namespace
}  // namespace ASM2_CVDL_NATIVE

ASM2_ICVDL_NATIVE_TRANSLATOR* vantor_create_cvdl_native_translator(const CVDL::ITRANSLATE* cvdl_translator) {
  ASM2_ASSERT(cvdl_translator, "cvdl_translator");
  return new ASM2_CVDL_NATIVE::TRANSLATOR(*cvdl_translator);
}
