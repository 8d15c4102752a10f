/*
 * Turns a sector and a bit position into text for a message, or into a yes or no on whether such a
 * bit exists. Each query first resolves the sector type, then looks for an owner among its placed
 * blocks, and only an unowned CRAM position on Velshar goes on to the routing graph. When the
 * route info has a CVDL translator, the graph is not searched by address; the translator supplies
 * the nodes of each attribute instead. The address table is kept once built, so a query can change
 * the object though it only reads the device.
 */
#include "regions/asm2_regions_bit_lookup.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "asm2_iroute_info.h"
#include "asmmdb_device.h"
#include "regions/asm2_iregions.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_bit_lookup");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

class ASM2_REGIONS_BIT_LOOKUP final : public ASM2_IREGIONS_BIT_LOOKUP {
 public:
  ASM2_REGIONS_BIT_LOOKUP(const ASMMDB_ITYPE_DEVICE& type_device, ASM2_IROUTE_INFO& route_info)
      : m_sector_table(type_device.get_sectors()),
        m_is_velshar(asm2_is_velshar(type_device.get_type_factory())),
        m_route_info(route_info) {}

  std::string get_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector, ASMMDB_TYPE_DPOS position) override;
  std::string get_block_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector, int block_index,
                                            ASMMDB_TYPE_DPOS position) override;
  bool has_bit(const ASMMDB_ITYPE_SECTOR_ID& sector, ASMMDB_TYPE_DPOS position) override;

 private:
  void report_bcm_bit_location(const ASMMDB_ITYPE_SECTOR_ID& sector, const ASMMDB_ITYPE_SECTOR& sector_type,
                               int block_index, ASMMDB_TYPE_DPOS position, std::ostream& out);
  void report_crf_bit_location(ASMMDB_TYPE_DPOS position, std::ostream& out);

  // The first node, in node, group and bit order, that has a bit at that routing address.
  std::optional<std::uint32_t> find_routing_node(std::uint32_t routing_address);

  const ASMMDB_ITYPE_SECTORS& m_sector_table;
  const bool m_is_velshar;
  ASM2_IROUTE_INFO& m_route_info;

  // Built on the first question, since a search of the whole graph for each reported bit would be slow.
  std::optional<std::unordered_map<std::uint32_t, std::uint32_t>> m_node_of_address;
};

// The attributes that drive a named bit, each as often as its row lists the bit. The block type's aliases are ordered
// by bit, then attribute, so they serve as the reverse of its attribute-to-bits table.
std::vector<ASMMDB_SYMBOL> get_attribute_names(const ASMMDB_ITYPE_BLOCK& block_type, ASMMDB_SYMBOL bit) {
  const int bit_index = block_type.get_bits().find_index(bit);
  std::vector<ASMMDB_SYMBOL> names;
  if (bit_index < 0) {
    return names;
  }
  const auto& aliases = block_type.get_bit_aliases();
  // The search relies on the aliases being sorted by bit. For aliases of bits 2, 5, 5 and 7 and
  // the index 5, it lands on the second entry and the loop reads two names before the 7 ends it. A
  // bit without aliases ends the loop at once.
  const auto first =
      std::lower_bound(aliases.begin(), aliases.end(), bit_index,
                       [](const ASMMDB_TYPE_BIT_ALIAS& alias, int index) { return alias.m_bit_index < index; });
  for (auto alias = first; alias != aliases.end() && alias->m_bit_index == bit_index; ++alias) {
    names.push_back(block_type.get_a2b().get(alias->m_attribute_index).get_name());
  }
  return names;
}

std::string ASM2_REGIONS_BIT_LOOKUP::get_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector,
                                                             ASMMDB_TYPE_DPOS position) {
  const ASMMDB_ITYPE_SECTOR* sector_type = m_sector_table.get_sector_type(sector);
  if (sector_type == nullptr) {
    return {};
  }
  std::ostringstream out;
  // Blocks come before the routing graph, so a position that a block owns is reported as the
  // block's even if a node uses the same address. Index 0 is a valid owner, hence the comparison
  // with zero.
  if (const int owner = sector_type->get_pblocks().find_owner(position); owner >= 0) {
    report_bcm_bit_location(sector, *sector_type, owner, position, out);
  } else if (m_route_info.get_cvdl_translator() != nullptr) {
    out << " phantom bit";
  } else if (m_is_velshar && position.get_kind() == CRAM) {
    // Only Velshar's routing is programmed through bit groups; elsewhere a bit of no block has no name.
    report_crf_bit_location(position, out);
  }
  return std::move(out).str();
}

bool ASM2_REGIONS_BIT_LOOKUP::has_bit(const ASMMDB_ITYPE_SECTOR_ID& sector, ASMMDB_TYPE_DPOS position) {
  const ASMMDB_ITYPE_SECTOR* sector_type = m_sector_table.get_sector_type(sector);
  if (sector_type == nullptr) {
    return true;
  }
  if (const int owner = sector_type->get_pblocks().find_owner(position); owner >= 0) {
    // An owner alone is not enough, since a block may have no name for the position. That is the
    // case which report_bcm_bit_location prints as an unknown bit.
    return sector_type->get_pblocks().get(owner).get_abit_name(position).is_not_null();
  }
  // These conditions mirror the branches of get_bit_location_string and must change with them, or
  // a bit could be described in one place and denied in the other. The search stands last because
  // it may have to build the address table.
  return m_route_info.get_cvdl_translator() == nullptr && m_is_velshar && position.get_kind() == CRAM &&
         find_routing_node(position.get_offset()).has_value();
}

std::string ASM2_REGIONS_BIT_LOOKUP::get_block_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector,
                                                                   int block_index, ASMMDB_TYPE_DPOS position) {
  const ASMMDB_ITYPE_SECTOR* sector_type = m_sector_table.get_sector_type(sector);
  if (sector_type == nullptr) {
    return {};
  }
  std::ostringstream out;
  // No owner is searched here, so the index must be one of this sector type's placed blocks.
  report_bcm_bit_location(sector, *sector_type, block_index, position, out);
  return std::move(out).str();
}

void ASM2_REGIONS_BIT_LOOKUP::report_bcm_bit_location(const ASMMDB_ITYPE_SECTOR_ID& sector,
                                                      const ASMMDB_ITYPE_SECTOR& sector_type, int block_index,
                                                      ASMMDB_TYPE_DPOS position, std::ostream& out) {
  const ASMMDB_ITYPE_PBLOCK& pblock = sector_type.get_pblocks().get(block_index);
  ASMMDB_SYMBOL uid = pblock.get_uid();
  // Sectors share their types, so the placed uid is that of the first sector of the type.
  if (m_sector_table.has_multiple_sectors()) {
    // A null answer leaves the type's own uid in the message.
    if (const ASMMDB_SYMBOL instance_uid = m_sector_table.get_instance_uid(sector, uid, block_index);
        instance_uid.is_not_null()) {
      uid = instance_uid;
    }
  }
  out << "block UID " << uid << " - " << pblock.get_type() << ", ";
  const ASMMDB_SYMBOL bit = pblock.get_abit_name(position);
  if (bit.is_null()) {
    out << "unknown bit";
    return;
  }
  out << "bit " << bit << " of \n";
  ASM2_ICVDL_TRANSLATOR* translator = m_route_info.get_cvdl_translator();
  const char* separator = "";
  for (const ASMMDB_SYMBOL attribute : get_attribute_names(pblock.get_block(), bit)) {
    out << separator << attribute;
    separator = ";\n";
    if (translator == nullptr) {
      continue;
    }
    // The uid is the one chosen above, so in a device with multiple sectors the nodes are those of
    // the instance where one is known.
    for (const std::uint32_t gid : translator->find_dygr_gids(uid.str(), pblock.get_type().str(), attribute.str())) {
      out << ", node: " << m_route_info.get_string_representation(gid);
    }
  }
}

// A routing bit is named by its linear offset in the CRAM of the device's one sector.
void ASM2_REGIONS_BIT_LOOKUP::report_crf_bit_location(ASMMDB_TYPE_DPOS position, std::ostream& out) {
  ASM2_ASSERT(position.get_kind() == CRAM, "dpos.get_nspace().m_nspace == IASMMDB::NSPACE_TYPE::CRAM");
  if (const std::optional<std::uint32_t> gid = find_routing_node(position.get_offset())) {
    out << "node GID " << *gid << " - " << m_route_info.get_string_representation(*gid);
  }
}

// Walks each bit of the exclusion groups of the full graph once and answers later calls with one
// hash lookup. The table shows the route info as it was at the first call; nodes loaded after that
// are not found.
std::optional<std::uint32_t> ASM2_REGIONS_BIT_LOOKUP::find_routing_node(std::uint32_t routing_address) {
  if (!m_node_of_address) {
    // The optional counts as filled from here on, so a graph without bits gives an empty table
    // that is not built again.
    auto& node_of_address = m_node_of_address.emplace();
    const int num_nodes = m_route_info.get_num_nodes(DYGR_FULL_GRAPH);
    for (int node = 0; node < num_nodes; ++node) {
      const std::uint32_t gid = m_route_info.get_node_global_id(DYGR_FULL_GRAPH, node);
      const int num_groups = m_route_info.get_num_exclusion_groups(gid);
      for (int index = 0; index < num_groups; ++index) {
        const int group = m_route_info.get_exclusion_bit_group(gid, index);
        const int num_bits = m_route_info.get_num_bits_in_group(gid, group);
        for (int bit = 0; bit < num_bits; ++bit) {
          // An existing key is left alone: if nodes 3 and 8 share an address, the table keeps node
          // 3, and the message does not mention node 8.
          node_of_address.try_emplace(m_route_info.get_single_bit_flat_address(gid, group, bit), gid);
        }
      }
    }
  }
  const auto found = m_node_of_address->find(routing_address);
  return found == m_node_of_address->end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

std::unique_ptr<ASM2_IREGIONS_BIT_LOOKUP> vantor_create_regions_bit_lookup(const ASMMDB_ITYPE_DEVICE& type_device,
                                                                           ASM2_IROUTE_INFO& route_info) {
  return std::make_unique<ASM2_REGIONS_BIT_LOOKUP>(type_device, route_info);
}
