// The routing-description emulator: which multiplexers a module has, under which paths, and which node of the routing
// graph each of them is in a placed block.
//
// The query objects and the values that they hand out point into the emulator, and are valid as long as it lives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class DEV_DEVICE;

namespace DYGR_CVDL {

struct DESCRIPTION;
struct MODULE;

// A node of the emulator.
using EM_GID = std::uint64_t;
inline constexpr EM_GID EM_GID_NONE = ~EM_GID{0};

// A place in a module's hierarchy: one index for each level, outermost first.
using EM_POSITION = std::array<std::uint32_t, 4>;
inline constexpr EM_POSITION EM_POSITION_NONE{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

struct EM_HIER_ROUTING_MUX {
  EM_POSITION m_position = EM_POSITION_NONE;
  const MODULE* m_module = nullptr;
};

// A way to a multiplexer. Its name is no part of its identity.
struct EM_HIER_PATH {
  const MODULE* m_module = nullptr;
  EM_POSITION m_position = EM_POSITION_NONE;
  const std::string* m_name = nullptr;

  bool leads_nowhere() const { return m_module == nullptr || m_position == EM_POSITION_NONE; }
  bool operator==(const EM_HIER_PATH& other) const {
    return m_module == other.m_module && m_position == other.m_position;
  }
};

// One multiplexer in one placed block.
struct EM_HIER_NODE {
  std::uint64_t m_id = EM_GID_NONE;

  bool is_valid() const { return m_id != EM_GID_NONE; }
};

class HIERARCHY_API {
 public:
  explicit HIERARCHY_API(const DESCRIPTION& description) : m_description(&description) {}

  // Empty for an unknown module.
  std::span<const EM_HIER_ROUTING_MUX> routing_muxes(const std::string& module) const;
  std::span<const EM_HIER_PATH> mux_paths(const EM_HIER_ROUTING_MUX& mux) const;
  // The path's name, which may be empty.
  const std::string& path_to_mux(const EM_HIER_PATH& path) const;
  // Not valid when the uid is unknown or its block lacks the multiplexer.
  EM_HIER_NODE get_hier_node(const std::string& uid, const EM_HIER_ROUTING_MUX& mux) const;

 private:
  const DESCRIPTION* m_description;
};

class NODE_API {
 public:
  explicit NODE_API(const DESCRIPTION& description) : m_description(&description) {}

  // `EM_GID_NONE` for a node that is not valid.
  EM_GID get_emulator_gid(const EM_HIER_NODE& node) const;
  // The uid of a valid node's block, and the name of its multiplexer.
  std::pair<std::string, std::string> get_inst_port_pair(const EM_HIER_NODE& node) const;

 private:
  const DESCRIPTION* m_description;
};

class EMULATOR {
 public:
  // Reads the device's routing file. Null when that is missing or malformed.
  static std::shared_ptr<EMULATOR> obtain(const DEV_DEVICE* device);

  // Reads a routing file. Throws an input error when it is missing or malformed.
  explicit EMULATOR(const std::string& path);
  ~EMULATOR();

  HIERARCHY_API get_hierarchy_api() const { return HIERARCHY_API(*m_description); }
  NODE_API get_node_api() const { return NODE_API(*m_description); }
  // The node's global id in the routing graph, or `DEV_ILLEGAL_GLOBAL_ID` when it has none.
  std::uint32_t get_dygr_gid(EM_GID gid) const;

 private:
  std::unique_ptr<const DESCRIPTION> m_description;
};

// Combines the words of the position, and then the module's address.
std::size_t hash_position(const EM_POSITION& position, const MODULE* module);

}  // namespace DYGR_CVDL

template <>
struct std::hash<DYGR_CVDL::EM_HIER_ROUTING_MUX> {
  std::size_t operator()(const DYGR_CVDL::EM_HIER_ROUTING_MUX& mux) const {
    return DYGR_CVDL::hash_position(mux.m_position, mux.m_module);
  }
};

template <>
struct std::hash<DYGR_CVDL::EM_HIER_PATH> {
  std::size_t operator()(const DYGR_CVDL::EM_HIER_PATH& path) const {
    return DYGR_CVDL::hash_position(path.m_position, path.m_module);
  }
};

CORVANE_PLATFORM_END
