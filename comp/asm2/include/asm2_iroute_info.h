// The assembler's view of a device's routing graph. Routing elements are named by their global ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dygr_cvdl_sys.h"
#include "dygr_route_info_sys.h"
#include "export_sys.h"

// Tells which routing nodes an attribute of a placed block configures. One thread at a time.
class ASM2_ICVDL_TRANSLATOR {
 public:
  virtual ~ASM2_ICVDL_TRANSLATOR() = default;

  // The global ids of the nodes; empty when there are none. `module` is the block's type.
  virtual std::vector<std::uint32_t> find_dygr_gids(const std::string& uid, const std::string& module,
                                                    const std::string& attribute) = 0;

  // The two halves of `find_dygr_gids`, which only the emulator's translator has: for the native one they are internal
  // errors.
  virtual std::uint32_t get_dygr_gid(DYGR_CVDL::EM_GID gid) const = 0;
  virtual std::vector<DYGR_CVDL::EM_GID> find_cvdl_nodes(const std::string& uid, const std::string& module,
                                                         const std::string& attribute) = 0;
};

// The caller loads the data before it asks anything about the graph.
//
// Only Velshar programs its routing through bit groups. For the other families the operations marked "Velshar only"
// are internal errors, as is a node, group or bit that does not exist.
class ASM2_IROUTE_INFO {
 public:
  virtual ~ASM2_IROUTE_INFO() = default;

  // Velshar only. `get_global_id` does not check its index, and `get_destination_bit_group` is negative when no group
  // of `gid` connects it to the destination.
  virtual std::uint32_t get_global_id(DYGR_GRAPH_TYPE graph_type, std::uint32_t index) = 0;
  virtual int get_destination_bit_group(std::uint32_t gid, std::uint32_t destination_gid) = 0;
  virtual int get_num_exclusion_groups(std::uint32_t gid) = 0;
  virtual int get_exclusion_bit_group(std::uint32_t gid, int index) = 0;
  virtual int get_num_bits_in_group(std::uint32_t gid, int group) = 0;
  virtual std::uint32_t get_single_bit_flat_address(std::uint32_t gid, int group, int bit) = 0;
  virtual bool is_encoded_bit_high(std::uint32_t gid, int group, int bit) = 0;
  virtual bool use_encoded_setting(std::uint32_t gid, int group, int bit) = 0;

  virtual bool is_data_loaded() = 0;
  // False, with the reason in `msg_last_error()`, when the routing file is missing or malformed.
  virtual bool load_data() = 0;

  virtual int get_num_nodes(DYGR_GRAPH_TYPE graph_type) const = 0;
  virtual std::uint32_t get_node_global_id(DYGR_GRAPH_TYPE graph_type, int node) const = 0;

  // Velshar only.
  virtual DYGR_GID_RANGE get_gid_range_for_nodes_with_defaults() const = 0;
  virtual bool has_default_settings(std::uint32_t gid) const = 0;

  virtual std::string get_string_representation(std::uint32_t gid) const = 0;

  // Made on the first call and owned by the route info. Null for Velshar, and for good when it could not be made.
  virtual ASM2_ICVDL_TRANSLATOR* get_cvdl_translator() = 0;
};

// The caller owns the result, which borrows the die and the device. Without a device there is no translator.
CORVANE_EXPORT ASM2_IROUTE_INFO* vantor_create_iroute_info(DYGR_DIE_INFO& die, const std::string& family_name,
                                                           const DEV_DEVICE* device);
