// The native view of the routing description: placed blocks as trees of attributes and ports, whose ports are nodes of
// the routing graph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class DEV_DEVICE;

namespace UTIL {

// The routing description's id of a routing element.
using GID64 = std::uint64_t;
inline constexpr GID64 GID64_NONE = ~GID64{0};

}  // namespace UTIL

namespace CVDL {

// A placed block, one of its attributes or one of their ports.
using NODE = std::uint64_t;
inline constexpr NODE NODE_NONE = ~NODE{0};

inline constexpr std::uint32_t MODULE_INDEX_INVALID = 0xFFFFFFFF;

// A hierarchical name, outermost component first.
using NAME = std::vector<std::string>;

struct PORT {
  std::vector<NAME> m_names;
};

struct TLATTRIBUTE {
  NAME m_name;
  // Added to a placed block's node, this gives the attribute's.
  NODE m_subnode = 0;
  std::vector<PORT> m_ports;
};

// What all placed blocks of one module have in common.
struct TLBLOCK {
  std::uint32_t m_module_index = MODULE_INDEX_INVALID;
  std::vector<TLATTRIBUTE> m_attributes;
};

class IHIERARCHY {
 public:
  virtual ~IHIERARCHY() = default;

  // The module of the placed block that holds the node, or `MODULE_INDEX_INVALID`.
  virtual std::uint32_t get_module_index(NODE node) const = 0;
  virtual const std::string& get_module_name(std::uint32_t module_index) const = 0;
  virtual NODE get_port_node(NODE attribute_node, std::uint32_t port_index) const = 0;
  // For people to read. Empty for a node that does not exist.
  virtual std::string get_path(NODE node) const = 0;
};

// The top-level blocks.
class ITLBLOCKS {
 public:
  static constexpr std::uint32_t TLBLOCK_INDEX_INVALID = 0xFFFFFFFF;

  virtual ~ITLBLOCKS() = default;

  virtual const IHIERARCHY& get_hierarchy() const = 0;
  virtual std::uint32_t get_num_tlblocks() const = 0;
  virtual const TLBLOCK& get_tlblock(std::uint32_t tlblock_index) const = 0;
  // `TLBLOCK_INDEX_INVALID` for a module without a top-level block.
  virtual std::uint32_t get_tlblock_index(std::uint32_t module_index) const = 0;
  // The node of a placed block, or `NODE_NONE`.
  virtual NODE get_top_level_node(const std::string& uid) const = 0;
};

class ITRANSLATE {
 public:
  virtual ~ITRANSLATE() = default;

  virtual const ITLBLOCKS& get_tlblocks() const = 0;
  // `UTIL::GID64_NONE` unless the node is a port that the routing graph has.
  virtual UTIL::GID64 get_gid(NODE node) const = 0;
};

}  // namespace CVDL

// Owns the native view of one device, and ties its ids to the routing graph's.
class DYGR_CVDL_TRANSLATOR {
 public:
  // Reads the device's routing file. Null when that is missing or malformed.
  static std::shared_ptr<DYGR_CVDL_TRANSLATOR> obtain_translator(const DEV_DEVICE* device);

  // Reads a routing file. Throws an input error when it is missing or malformed.
  explicit DYGR_CVDL_TRANSLATOR(const std::string& path);

  const CVDL::ITRANSLATE* get_translate() const { return m_translate.get(); }
  // `DEV_ILLEGAL_GLOBAL_ID` for an id that the graph lacks.
  std::uint32_t convert_cvdl_gid_to_dev_global_id(UTIL::GID64 gid) const;

 private:
  std::unique_ptr<const CVDL::ITRANSLATE> m_translate;
  std::uint64_t m_num_graph_nodes = 0;
};

CORVANE_PLATFORM_END
