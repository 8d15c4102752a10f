// The routing graph of a device, and the configuration bits that program it.
//
// Nothing is read until `load_data` is called. From then on the data never changes and may be read from any thread.
// Asking about a node, group or bit that does not exist is an internal error, so callers check what users give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class DEV_DEVICE;
struct DYGR_GRAPH;

// The routing file's name in a device's directory.
inline constexpr char DYGR_FILE_NAME[] = "routing_graph.pb";

// Where the routing file of a device lies, whether or not it exists. A derived device uses its base device's, and the
// generic device has the empty path.
std::string dygr_get_file_path(const DEV_DEVICE& device);

// Only the full graph is supported.
enum DYGR_GRAPH_TYPE : int { DYGR_FULL_GRAPH = 0 };

// A node's global id is its index in the full graph with the top bit set.
inline constexpr std::uint32_t DYGR_GLOBAL_ID_FLAG = 0x80000000;
inline constexpr std::uint32_t DEV_ILLEGAL_GLOBAL_ID = 0xFFFFFFFF;

constexpr std::uint32_t dygr_get_global_id(std::uint32_t index) { return index | DYGR_GLOBAL_ID_FLAG; }

// The kind of a routing element. Only one kind has a meaning here.
enum DEV_ELEMENT_ENUM : std::uint32_t { DEV_ELEMENT_WITH_DEFAULTS = 1638 };

template <class T>
using DYGR_FORWARD_ITERATOR = const T*;
using DYGR_GID_RANGE = std::pair<DYGR_FORWARD_ITERATOR<std::uint32_t>, DYGR_FORWARD_ITERATOR<std::uint32_t>>;

// The nodes of the graph.
class DYGR_ROUTE_INFO {
 public:
  explicit DYGR_ROUTE_INFO(std::string path);
  ~DYGR_ROUTE_INFO();

  const std::string& get_path() const { return m_path; }
  bool is_data_loaded() const { return m_graph != nullptr; }
  // Reads the file, unless that is done. False, with the reason in `msg_last_error()`, when it is missing or malformed.
  bool load_data();

  // 0 until the data is loaded.
  int get_num_nodes() const;
  const std::string& get_name(std::uint32_t gid) const;
  DEV_ELEMENT_ENUM get_element_enum(std::uint32_t gid) const;
  // The global ids of all elements of one kind, ascending.
  DYGR_GID_RANGE gids(DEV_ELEMENT_ENUM kind) const;

 private:
  friend class DYGR_ROUTE_ASM_INFO;

  const DYGR_GRAPH& graph() const;

  std::string m_path;
  std::unique_ptr<const DYGR_GRAPH> m_graph;
};

class DYGR_ROUTE_ASM_BIT {
 public:
  DYGR_ROUTE_ASM_BIT(std::uint32_t flat_address, bool encoded, bool high)
      : m_flat_address(flat_address), m_encoded(encoded), m_high(high) {}

  // The linear offset in the CRAM of the first core sector.
  std::uint32_t get_flat_address() const { return m_flat_address; }
  // Whether the bit has a level of its own, which `is_encoded_bit_high` then gives.
  bool use_encoded_setting() const { return m_encoded; }
  bool is_encoded_bit_high() const { return m_high; }

 private:
  std::uint32_t m_flat_address;
  bool m_encoded;
  bool m_high;
};

// The bit groups of one node.
class DYGR_ROUTE_ASM_NODE {
 public:
  using GROUP = std::vector<DYGR_ROUTE_ASM_BIT>;

  explicit DYGR_ROUTE_ASM_NODE(std::vector<GROUP> groups) : m_groups(std::move(groups)) {}

  int get_num_bits_in_group(int group) const;
  const DYGR_ROUTE_ASM_BIT& get_single_bit(int group, int bit) const;

 private:
  std::vector<GROUP> m_groups;
};

// The bits behind a graph. They come from the graph's own file, so loading one loads the other.
class DYGR_ROUTE_ASM_INFO {
 public:
  explicit DYGR_ROUTE_ASM_INFO(DYGR_ROUTE_INFO& route_info) : m_route_info(route_info) {}

  bool is_data_loaded() const { return m_route_info.is_data_loaded(); }
  bool load_data() { return m_route_info.load_data(); }

  const DYGR_ROUTE_ASM_NODE& get_asm_node(std::uint32_t gid) const;
  // The group of `gid` that connects it to the destination, or -1.
  int get_destination_bit_group(std::uint32_t gid, std::uint32_t destination_gid) const;
  int get_num_exclusion_groups(std::uint32_t gid) const;
  int get_exclusion_bit_group(std::uint32_t gid, int index) const;

 private:
  DYGR_ROUTE_INFO& m_route_info;
};

// Owns the routing data of one die. It must outlive whatever is made over it.
class DYGR_DIE_INFO {
 public:
  // `path` names the routing file; see `dygr_get_file_path`.
  explicit DYGR_DIE_INFO(std::string path) : m_route_info(std::move(path)), m_route_asm_info(m_route_info) {}
  DYGR_DIE_INFO(const DYGR_DIE_INFO&) = delete;
  DYGR_DIE_INFO& operator=(const DYGR_DIE_INFO&) = delete;

  DYGR_ROUTE_INFO* get_route_info() { return &m_route_info; }
  DYGR_ROUTE_ASM_INFO* get_route_asm_info() { return &m_route_asm_info; }

 private:
  DYGR_ROUTE_INFO m_route_info;
  DYGR_ROUTE_ASM_INFO m_route_asm_info;
};

CORVANE_PLATFORM_END
