/*
 * Turns the restricted settings of each PR partition into vectors of CRAM bit positions and hands
 * them to the listener of the core sector that holds the block. For each region the assembler
 * walks its restricted blocks, finds their sector and block indexes, and translates each attribute
 * and setting from the intent's numbering to that of the device database. The translation tables
 * are made per block type on first use and kept in a cache for the life of the assembler. Listener
 * and counters are members that the steps share, so one object works on one region at a time.
 */
#include "regions/asm2_regions_vector_assemble.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "asm2_ipartitions.h"
#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "asmmdb_sys.h"
#include "cfg_sys.h"
#include "dbcm_device.h"
#include "msg_check.h"
#include "regions/asm2_pr_regions.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_vector_assemble");

namespace {

const CFG_SWITCH SECURITY_TRANSLATION{"debug_regions_security_translation", false,
                                      "Adds to the debug lines of the PR step how each restricted setting becomes a "
                                      "security vector, and names the regions that have none."};

using RESTRICTED_BLOCKS = ASM2_IPR_PARTITIONS::RESTRICTED_BLOCKS;
using RESTRICTED_ATTRIBUTES = std::vector<DBCM_REGIONS::RESTRICTED_ATTRIBUTE>;

// This is the size of the position array in add_vector, and so the largest number of high bits
// that one setting may have.
constexpr int MAX_VECTOR_SIZE = 4;

// A block type's restricted attributes as the partitions number them, by their place among the intent's sorted flat
// names, with the device database's attribute and values of each.
class DBCM_FLAT_INTENT_ATTRIBUTES {
 public:
  // A setting and its value index in the device database, ordered by the setting's symbol.
  using VALUE_MAP = std::vector<std::pair<DBCM_SYMBOL, int>>;

  DBCM_FLAT_INTENT_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& attributes, const DBCM_FLAT_INTENT& intent);

  int size() const { return static_cast<int>(m_intent_indexes.size()); }

  // -1 where the device database has no such attribute.
  int get_attribute_index(int index) const { return m_attributes_indexes.at(static_cast<std::size_t>(index)); }

  // -1 for a setting that the value map lacks.
  int find_value(int index, DBCM_SYMBOL setting) const;

  friend std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INTENT_ATTRIBUTES& view);

 private:
  // Kept by reference for the printout alone, so the attributes must outlive the view.
  const ASMMDB_ITYPE_ATTRIBUTES& m_attributes;
  // The three vectors run in parallel: one position in the sorted names stands for the same
  // attribute in all of them.
  std::vector<std::string> m_intent_indexes;
  std::vector<int> m_attributes_indexes;
  std::vector<VALUE_MAP> m_value_maps;
};

// Sorting the names first fixes the positions, then each database attribute is filed under the
// position of its flat name. With intent names c, a, b, the sorted order is a, b, c. If the
// database has c as attribute 0 and a as attribute 1, m_attributes_indexes becomes 1, -1, 0.
DBCM_FLAT_INTENT_ATTRIBUTES::DBCM_FLAT_INTENT_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& attributes,
                                                         const DBCM_FLAT_INTENT& intent)
    : m_attributes(attributes) {
  const auto count = static_cast<std::size_t>(intent.get_nattributes());
  m_attributes_indexes.assign(count, -1);
  m_value_maps.resize(count);
  for (int index = 0; index < intent.get_nattributes(); ++index) {
    m_intent_indexes.push_back(intent.get_attribute_name(index));
  }
  std::ranges::sort(m_intent_indexes);
  // The keys are views into the strings of m_intent_indexes, so that vector must not grow or be
  // reordered once the map is filled.
  std::unordered_map<std::string_view, int> positions;
  positions.max_load_factor(1.0F);
  for (int position = 0; const std::string& name : m_intent_indexes) {
    positions.emplace(name, position++);
  }

  const ASMMDB_INAME_CONVERT& convert = asmmdb_get_name_convert();
  for (int index = 0; index < attributes.size(); ++index) {
    const ASMMDB_ITYPE_ATTRIBUTE& attribute = attributes.get(index);
    const std::string flat_name = convert.to_flat_name(attribute.get_name().str());
    const auto found = positions.find(flat_name);
    // The check goes one way only: an attribute of the database must be in the intent, while an
    // intent name that the database lacks keeps its -1 and an empty value map.
    ASM2_ASSERT(found != positions.end(), "Unknown flat name %s for block %s", flat_name, attributes.get_type().str());
    const auto position = static_cast<std::size_t>(found->second);
    m_attributes_indexes[position] = index;
    const ASMMDB_ITYPE_AVALUE& type = attribute.get_value_type();
    // Other kinds of attribute keep an empty value map, so find_value returns -1 for their
    // settings.
    if (type.get_kind() == ASMMDB_ITYPE_AVALUE::ENUMERATION) {
      VALUE_MAP& values = m_value_maps[position];
      for (int value = 0; const ASMMDB_SYMBOL name : type.get_values()) {
        // The number is the value's place in the database's own order, taken before the sort
        // below, because it later picks the entry of the row's settings.
        values.emplace_back(DBCM_SYMBOL(name.str()), value++);
      }
      // find_value does a binary search by id, so the order here and the key there must stay the
      // same.
      std::ranges::sort(values, {}, [](const auto& entry) { return entry.first.id(); });
    }
  }
}

// The search stops at the first id that is not smaller, which need not be a match, hence the
// comparison after it. Among ids 3, 5 and 9, a search for 6 stops at 9 and gives -1.
int DBCM_FLAT_INTENT_ATTRIBUTES::find_value(int index, DBCM_SYMBOL setting) const {
  const VALUE_MAP& values = m_value_maps.at(static_cast<std::size_t>(index));
  const auto found =
      std::ranges::lower_bound(values, setting.id(), {}, [](const auto& entry) { return entry.first.id(); });
  return found != values.end() && found->first == setting ? found->second : -1;
}

std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INTENT_ATTRIBUTES& view) {
  constexpr const char* I = "   ";
  out << I << "{\n" << I << I << "m_intent_indexes = {\n ";
  for (std::size_t position = 0; position < view.m_intent_indexes.size(); ++position) {
    out << I << I << I << '[' << position << "] = " << view.m_intent_indexes[position] << '\n';
  }
  out << I << I << "}\n" << I << I << "m_attributes_indexes = {\n ";
  for (std::size_t position = 0; position < view.m_attributes_indexes.size(); ++position) {
    const int index = view.m_attributes_indexes[position];
    out << I << I << I << '[' << position << "] = " << index << " : ";
    // An index of -1 is printed without a name, as there is no attribute to ask for one.
    if (index >= 0) {
      out << view.m_attributes.get(index).get_name();
    }
    out << '\n';
  }
  return out << I << I << "}\n" << I << "}\n";
}

// The views of the block types met so far, each built once.
class DBCM_INTENT_ATTRIBUTES_CACHE {
 public:
  DBCM_INTENT_ATTRIBUTES_CACHE(const ASMMDB_ITYPE_BLOCKS& blocks, const DBCM_DEVICE& device, std::ostream* vdebug)
      : m_blocks(blocks), m_device(device), m_vdebug(vdebug) {}

  const DBCM_FLAT_INTENT_ATTRIBUTES& get(ASMMDB_SYMBOL block_type) {
    const auto found = m_views.find(block_type);
    return found != m_views.end() ? *found->second : create_element(block_type);
  }

 private:
  const DBCM_FLAT_INTENT_ATTRIBUTES& create_element(ASMMDB_SYMBOL block_type) {
    const std::string& name = block_type.str();
    if (m_vdebug != nullptr) {
      *m_vdebug << "Region Vectors assemble ============ DBCM_INTENT_ATTRIBUTES_CACHE::create " << name
                << " ==============\n";
    }
    const DBCM_FLAT_INTENT* intent = m_device.get_asm_data().get_flat_intent(DBCM_SYMBOL(name));
    msg_require(intent != nullptr, "block type %s has no intent", name);
    const ASMMDB_ITYPE_BLOCK* block = m_blocks.find(block_type);
    ASM2_ASSERT(block != nullptr, "type_block");
    auto& view = m_views[block_type];
    view = std::make_unique<DBCM_FLAT_INTENT_ATTRIBUTES>(block->get_attributes(), *intent);
    if (m_vdebug != nullptr) {
      *m_vdebug << *view;
    }
    return *view;
  }

  const ASMMDB_ITYPE_BLOCKS& m_blocks;
  const DBCM_DEVICE& m_device;
  // The views are held by pointer and not removed, so a reference from get() stays good as long as
  // the cache lives.
  std::map<ASMMDB_SYMBOL, std::unique_ptr<DBCM_FLAT_INTENT_ATTRIBUTES>> m_views;
  // Null turns the printout off; the assembler passes its stream only when its debug switch is on.
  std::ostream* m_vdebug;
};

class ASM2_REGIONS_VECTOR_ASSEMBLE final : public ASM2_IREGIONS_VECTOR_ASSEMBLE {
 public:
  ASM2_REGIONS_VECTOR_ASSEMBLE(const DBCM_DEVICE& dbcm_device, ASMM_IINSTANCE& instance, std::ostream& vdebug)
      : m_symbols(instance.get_type_factory().get_symbols()),
        m_blocks(instance.get_type_factory().get_blocks()),
        m_vdebug(vdebug),
        m_debug(SECURITY_TRANSLATION.is_on()),
        m_cache(m_blocks, dbcm_device, m_debug ? &vdebug : nullptr) {}

  void assemble(ASMM_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions) override;

 private:
  void assemble_partial_blocks(ASM2_IPR_REGION& region, const RESTRICTED_BLOCKS& blocks);
  void set_block_configs(const ASMMDB_ITYPE_PBLOCK& block, const RESTRICTED_ATTRIBUTES& attributes);
  void add_vector(const ASMMDB_ITYPE_PBLOCK& block, const ASMMDB_ITYPE_A2B_ROW& row,
                  const std::vector<IASMMDB::BIT_VALUE>& values, DBCM_SYMBOL setting);

  const ASMMDB_ISYMBOLS& m_symbols;
  const ASMMDB_ITYPE_BLOCKS& m_blocks;
  std::ostream& m_vdebug;
  // Read once at construction, so a later change of the switch does not reach this object.
  bool m_debug;
  // Must stay declared after m_blocks and m_debug: its initializer reads both, and members are
  // initialized in the order of their declaration.
  DBCM_INTENT_ATTRIBUTES_CACHE m_cache;
  // Belongs to the sector of the block in hand. assemble_partial_blocks sets it before
  // set_block_configs leads to add_vector, which uses it without a test.
  ASM2_REGIONS_IVECTOR_LISTENER* m_vector_listener = nullptr;
  // The three counts cover one region and restart at zero for the next.
  int m_nbits = 0;
  int m_nvectors = 0;
  int m_nskipped = 0;
};

void ASM2_REGIONS_VECTOR_ASSEMBLE::assemble(ASMM_IDEVICE& device, const ASM2_IPR_PARTITIONS& partitions,
                                            ASM2_IPR_REGIONS& regions) {
  ASMM_IDEVICE* dump_device = ASM2_PR_DUMP_MASKS.is_on() ? &device : nullptr;
  // The loop starts at 1, so partition 0 gets neither security nor a summary line.
  for (int index = 1; index < partitions.get_npartitions(); ++index) {
    m_nbits = 0;
    m_nvectors = 0;
    m_nskipped = 0;
    const RESTRICTED_BLOCKS& blocks = partitions.get_restricted_blocks(index);
    const std::string& name = partitions.get_name(index);
    // Leaving here, before allocate_security, means that a region without restricted blocks has no
    // security allocated by this step.
    if (blocks.empty()) {
      if (m_debug) {
        m_vdebug << "Regions Vectors assembler skips region " << name << " - no vectors to identify\n";
      }
      continue;
    }
    ASM2_IPR_REGION& region = regions.get_pr_region(index);
    // This comes before the sectors are asked for their listeners, and it happens even if none of
    // the blocks yields a vector in the end.
    region.allocate_security(dump_device);
    assemble_partial_blocks(region, blocks);
    // This line does not depend on m_debug. If a region has three settings with 2, 1 and 0 high
    // bits, it reports 3 CRAM bits, 2 bit vectors and 1 skipped.
    m_vdebug << "Regions Vectors assembler sets " << m_nbits << " CRAM bits to identify " << m_nvectors
             << " bit vectors for region " << name << ", skipping " << m_nskipped << " vectors with no high bits\n";
  }
}

// Only a block that lies in a core sector with CRAM gets vectors.
void ASM2_REGIONS_VECTOR_ASSEMBLE::assemble_partial_blocks(ASM2_IPR_REGION& region, const RESTRICTED_BLOCKS& blocks) {
  const ASMMDB_ITYPE_SECTORS& sectors = region.get_type_device().get_sectors();
  for (const auto& [uid, attributes] : blocks) {
    const ASMMDB_SYMBOL symbol = m_symbols.find(uid.name());
    if (m_debug) {
      m_vdebug << "PR vectors assemble - process block " << uid.name() << '\n';
    }
    const ASMMDB_TYPE_SECTOR_INSTANCE& id = sectors.get_sector_id(symbol);
    if (id.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    ASM2_IPR_REGION_SECTOR& sector = region.get_pr_sector(POF_SECTOR_TYPE::CORE, id.get_x0(), id.get_x1());
    // The listener is demanded only after this test, so a core sector without CRAM is passed over
    // quietly and does not trip the assertion below.
    if (!sector.has_section(IASMMDB_PARSE_SECTION_TYPE::CRAM)) {
      continue;
    }
    m_vector_listener = sector.get_vector_listener();
    ASM2_ASSERT(m_vector_listener != nullptr, "m_vector_listener != NULL");
    const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_type_sector()->get_pblocks();
    // One name can give several block indexes. Each valid one gets the full set of attributes and
    // adds to the counts by itself, while a negative one is reported and the rest go on.
    for (const int index : pblocks.get_indexes(symbol)) {
      if (index < 0) {
        m_vdebug << "Not able to retrieve a valid block index for UID " << uid.name() << '\n';
      } else {
        set_block_configs(pblocks.get(index), attributes);
      }
    }
  }
}

// Two translations meet here: the intent index leads to a database attribute, which is also the
// row number in the block's a2b table, and the setting leads to a value index, which picks the bit
// values within that row. If intent index 2 maps to attribute 0 and the setting has value index 1,
// the bits come from entry 1 of row 0.
void ASM2_REGIONS_VECTOR_ASSEMBLE::set_block_configs(const ASMMDB_ITYPE_PBLOCK& block,
                                                     const RESTRICTED_ATTRIBUTES& attributes) {
  const DBCM_FLAT_INTENT_ATTRIBUTES& view = m_cache.get(block.get_type());
  const ASMMDB_ITYPE_A2B& a2b = block.get_block().get_a2b();
  for (const auto& [intent_index, settings] : attributes) {
    msg_require(intent_index < view.size(), "Attribute index %d is beyond the attributes of block type %s",
                intent_index, block.get_type().str());
    // The partitions list no attribute that the device database lacks, but one that it lacks has no bits anyway.
    const int attribute = view.get_attribute_index(intent_index);
    if (attribute < 0) {
      continue;
    }
    const ASMMDB_ITYPE_A2B_ROW& row = a2b.get(attribute);
    if (m_debug) {
      m_vdebug << "PR Vectors assemble -  set dbcm attribute " << intent_index << " to asmm attribute "
               << row.get_name() << '\n';
    }
    for (const DBCM_SYMBOL setting : settings) {
      const int value = view.find_value(intent_index, setting);
      // A setting without a value index is dropped without being counted in m_nskipped, which
      // covers only settings that were found but have no high bits.
      if (value < 0) {
        if (m_debug) {
          m_vdebug << "PR Vectors assemble - unable to map DBCM setting " << setting.name() << '\n';
        }
        continue;
      }
      add_vector(block, row, row.get_settings().at(static_cast<std::size_t>(value)), setting);
    }
  }
}

// The positions of the bits that the setting drives strongly high, but not of excluded ones.
void ASM2_REGIONS_VECTOR_ASSEMBLE::add_vector(const ASMMDB_ITYPE_PBLOCK& block, const ASMMDB_ITYPE_A2B_ROW& row,
                                              const std::vector<IASMMDB::BIT_VALUE>& values, DBCM_SYMBOL setting) {
  // values[k] belongs to the bit whose index is entry k of the row's bit indexes. With strong ones
  // at k = 0 and k = 2 and bit indexes 7, 8, 9, the positions of bits 7 and 9 are collected and
  // nbits is 2; if bit 9 is excluded, only bit 7 remains.
  std::array<ASMMDB_TYPE_DPOS, MAX_VECTOR_SIZE> positions;
  int nbits = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const ASMMDB_ITYPE_BIT& bit = block.get_block().get_bits().get(static_cast<int>(row.get_bit_indexes()[k]));
    if (values[k] != IASMMDB::BIT_STRONG_1 || bit.is_excluded()) {
      continue;
    }
    // The check has to precede the write: a fourth high bit passes with nbits at 3 and fills the
    // last slot, and a fifth fails with nbits at 4.
    msg_require(nbits < MAX_VECTOR_SIZE, "nbits <= MAX_VECTOR_SIZE");
    positions[static_cast<std::size_t>(nbits++)] = block.get_position(bit);
  }
  // A setting with no bits left is counted as skipped, so the listener never receives an empty
  // vector.
  if (nbits == 0) {
    if (m_debug) {
      m_vdebug << "PR Vectors assemble - no bits are set for DBCM setting " << setting.name() << '\n';
    }
    ++m_nskipped;
    return;
  }
  if (m_debug) {
    m_vdebug << "PR Vectors assemble - set " << nbits << " bits for DBCM setting " << setting.name() << '\n';
  }
  // The array lives on this function's stack, so the listener must take what it needs from the
  // pointer during the call. Only the first nbits entries are filled.
  m_vector_listener->add_vector(positions.data(), nbits);
  m_nbits += nbits;
  ++m_nvectors;
}

}  // namespace

// The assembler keeps references to the device, to the stream, and to the symbols and blocks of
// the instance's type factory, so all of these must outlive the returned object.
std::unique_ptr<ASM2_IREGIONS_VECTOR_ASSEMBLE> vantor_create_pr_vector_assemble(const DBCM_DEVICE& dbcm_device,
                                                                                ASMM_IINSTANCE& instance,
                                                                                std::ostream& vdebug) {
  return std::make_unique<ASM2_REGIONS_VECTOR_ASSEMBLE>(dbcm_device, instance, vdebug);
}
