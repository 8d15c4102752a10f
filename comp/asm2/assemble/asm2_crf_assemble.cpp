/*
 * Turns a forest of routing nodes into bit writes on the device's CRF listener. The assembler
 * walks the forest in preorder, maps each child and its parent to global ids, and has the routing
 * object write that connection's bits with strong values. Right after a connection it checks the
 * default bits of a destination that has any, and after the last one it writes the weak defaults.
 * Both passes share the routing object's listener and bit count.
 */
#include "assemble/asm2_crf_assemble.h"

#include <span>

#include "asm2_crf_irouting.h"
#include "asm2_idevice.h"
#include "asm2_iroute_info.h"
#include "support/asm2_module.h"
#include "support/asm2_statistics.h"

ASM2_MODULE("asm2_crf_assemble");

namespace {

using FOREST = CVGL::FOREST<int, int>;

// The graph keeps addresses in 28 bits. A connection hands this one, -6, on with its sign.
constexpr std::uint32_t NARROW_SPECIAL_ADDRESS = 0x0FFFFFFA;
// In 28 bits -6 is 0x10000000 - 6 = 0x0FFFFFFA, and in 32 bits it is 0xFFFFFFFA. Handed on
// unchanged, it would read as a large positive address.
constexpr std::uint32_t WIDE_SPECIAL_ADDRESS = 0xFFFFFFFA;

// Connections write strong values and defaults weak ones. Where two connections disagree, the first stays.
class ASM2_CRF_ROUTING final : public ASM2_CRF_IROUTING {
 public:
  explicit ASM2_CRF_ROUTING(ASM2_IROUTE_INFO& route_info) : m_route_info(route_info) {}

  void set_routing_bit_listener(ASM2_CRF_IROUTING_LISTENER& listener) override { m_listener = &listener; }

  void add_routing_element(std::uint32_t src_gid, std::uint32_t dest_gid) override {
    ASM2_ASSERT(m_listener != nullptr, "m_listener != NULL");
    const int group = m_route_info.get_destination_bit_group(src_gid, dest_gid);
    const int num_bits = group < 0 ? 0 : m_route_info.get_num_bits_in_group(src_gid, group);
    for (int bit = 0; bit < num_bits; ++bit) {
      const std::uint32_t address = m_route_info.get_single_bit_flat_address(src_gid, group, bit);
      // A bit without an encoded setting is driven high, and an encoded one takes its level from
      // the route info. Bits that are encoded high, encoded low and not encoded thus get strong 1,
      // 0 and 1.
      const bool high = !m_route_info.use_encoded_setting(src_gid, group, bit) ||
                        m_route_info.is_encoded_bit_high(src_gid, group, bit);
      m_listener->set_bit_routing(address == NARROW_SPECIAL_ADDRESS ? WIDE_SPECIAL_ADDRESS : address,
                                  asmmdb_strong_value(high));
      ++m_num_bits;
    }
  }

  void add_routing_element_defaults(std::uint32_t gid) {
    m_num_bits += for_each_default(gid, [this](std::uint32_t address, bool high) {
      m_listener->set_bit_routing(address, high ? IASMMDB::BIT_WEAK_1 : IASMMDB::BIT_WEAK_0);
    });
  }

  void check_routing_element_defaults(std::uint32_t gid) {
    // The count that the visit gives is dropped here, so checking adds nothing to the statistics.
    for_each_default(gid, [this](std::uint32_t address, bool /*high*/) {
      msg_require(m_listener->is_bit_set_routing(address),
                  "the connection leaves the element's default bit at flat address %u without a value, and an "
                  "element in use takes nothing from its defaults: m_listener->is_bit_set_routing(flat_bit_address)",
                  address);
    });
  }

  std::uint32_t get_num_bits() const { return m_num_bits; }

 private:
  // Visits the encoded bits of the node's exclusion groups, and gives the number of all their bits.
  template <class VISIT>
  std::uint32_t for_each_default(std::uint32_t gid, VISIT visit) {
    std::uint32_t count = 0;
    const int num_groups = m_route_info.get_num_exclusion_groups(gid);
    for (int index = 0; index < num_groups; ++index) {
      const int group = m_route_info.get_exclusion_bit_group(gid, index);
      const int num_bits = m_route_info.get_num_bits_in_group(gid, group);
      // Bits that are not encoded are counted but not visited: a group of three bits with two
      // encoded gives two visits and a count of three.
      for (int bit = 0; bit < num_bits; ++bit, ++count) {
        if (m_route_info.use_encoded_setting(gid, group, bit)) {
          visit(m_route_info.get_single_bit_flat_address(gid, group, bit),
                m_route_info.is_encoded_bit_high(gid, group, bit));
        }
      }
    }
    return count;
  }

  ASM2_CRF_IROUTING_LISTENER* m_listener = nullptr;
  ASM2_IROUTE_INFO& m_route_info;
  std::uint32_t m_num_bits = 0;
};

// The node after this one, depth first with parents before their children.
int next_in_preorder(const FOREST& forest, int node) {
  int next = forest.get_first_child(node);
  // A node without a child hands over to its next sibling, or else to the next sibling of its
  // nearest ancestor that has one. With A over B and C, B leads to C, and C leads to whatever
  // follows A. Climbing past the root leaves NONE, which ends the walk.
  for (; next == FOREST::NONE && node != FOREST::NONE; node = forest.get_parent(node)) {
    next = forest.get_next_sibling(node);
  }
  return next;
}

std::uint32_t get_element_gid(ASM2_IROUTE_INFO& route_info, int element) {
  // Tested while the element is still signed, as the cast below would turn -1 into a huge index.
  // The illegal id is reported by connect.
  if (element < 0 || element >= route_info.get_num_nodes(DYGR_FULL_GRAPH)) {
    return DEV_ILLEGAL_GLOBAL_ID;
  }
  return route_info.get_global_id(DYGR_FULL_GRAPH, static_cast<std::uint32_t>(element));
}

class ASM2_CRF_ASSEMBLE final : public ASM2_ICRF_ASSEMBLE {
 public:
  explicit ASM2_CRF_ASSEMBLE(ASM2_IROUTE_INFO& route_info) : m_routing(route_info) {}

  void assemble(const FOREST* forest, ASM2_IROUTE_INFO& route_info, ASM2_IDEVICE& device) override {
    ASM2_ASSERT(forest != nullptr, "forest != NULL");
    // Set on each call, because m_routing outlives the call and would otherwise keep the listener
    // of an earlier device.
    m_routing.set_routing_bit_listener(device.get_crf_routing_listener());
    for (int node = forest->get_first_root(); node != FOREST::NONE; node = next_in_preorder(*forest, node)) {
      if (const int parent = forest->get_parent(node); parent != FOREST::NONE) {
        msg_with_context([&] { connect(route_info, forest->get_value(parent), forest->get_value(node)); },
                         "routing node %d of the design, element %d driven by node %d, element %d: ", node,
                         forest->get_value(node), parent, forest->get_value(parent));
      }
    }

    // Comes after all connections, so that the check in connect cannot be met by bits written
    // here. Nodes in use are not left out of the range.
    const auto [first, last] = route_info.get_gid_range_for_nodes_with_defaults();
    for (const std::uint32_t gid : std::span(first, last)) {
      m_routing.add_routing_element_defaults(gid);
    }

    m_info.bits = static_cast<std::int32_t>(m_routing.get_num_bits());
    ASM2_ISTATISTICS::get_instance()->report(m_info);
  }

 private:
  void connect(ASM2_IROUTE_INFO& route_info, int src_element, int dest_element) {
    const std::uint32_t dest_gid = get_element_gid(route_info, dest_element);
    const std::uint32_t src_gid = get_element_gid(route_info, src_element);
    msg_require(dest_gid != DEV_ILLEGAL_GLOBAL_ID, "dest_gid != DEV_ILLEGAL_GLOBAL_ID");
    msg_require(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
    m_routing.add_routing_element(src_gid, dest_gid);
    // A node in use must owe none of its bits to the defaults.
    if (route_info.has_default_settings(dest_gid)) {
      m_routing.check_routing_element_defaults(dest_gid);
    }
  }

  ASM2_CRF_ROUTING m_routing;
  ASM2_ISTATISTICS::INFO m_info{"crf"};
};

}  // namespace

// The caller owns the result and must set a listener before adding an element. The route info is
// held by reference.
ASM2_CRF_IROUTING* vantor_create_crf_irouting(ASM2_IROUTE_INFO& route_info) { return new ASM2_CRF_ROUTING(route_info); }

std::unique_ptr<ASM2_ICRF_ASSEMBLE> vantor_create_icrf_assemble(ASM2_IROUTE_INFO& route_info) {
  return std::make_unique<ASM2_CRF_ASSEMBLE>(route_info);
}
