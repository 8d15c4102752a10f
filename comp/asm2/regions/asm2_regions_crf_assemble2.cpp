/*
 * Sets the region routing bits for families whose partitions list routing blocks with path
 * indexes. For each placed block, the cache translates paths to prefixes of the block type, the
 * prefixes fill a mask, and the routing registry walks the mask and hands its bits to the current
 * region sector. The registry's claim map of CRAM bits spans all regions of one assembly, while
 * its counts restart with each region. A sector has to be made current before bits are handed
 * over. PR adds a first pass that claims bits for the static region, and ASD uses a registry that
 * permits overlaps.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "asm2_ipartitions.h"
#include "asmm_iinstance.h"
#include "asmmdb_abits_mask.h"
#include "asmmdb_device.h"
#include "cvtl_bits.h"
#include "dbcm_device.h"
#include "msg_check.h"
#include "msg_module.h"
#include "regions/asm2_core_grid.h"
#include "regions/asm2_iregions.h"
#include "regions/asm2_regions_analyzer.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_bit_lookup.h"
#include "regions/asm2_regions_crf_assemble.h"
#include "regions/asm2_regions_vdebug.h"
#include "routing/asm2_cvdl_names.h"
#include "support/asm2_module.h"
#include "support/asm2_string_index.h"

ASM2_MODULE("asm2_regions_crf_assemble2");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using ROUTING_BLOCKS = ASM2_IPARTITIONS::ROUTING_BLOCKS;
using PATH_INDEXES = std::vector<std::uint16_t>;

// Whether some region has claimed each CRAM bit of each core sector. Bit a is bit a % 8 of byte a / 8.
class SECTORS_MEM {
 public:
  using BITS_MEM = std::vector<std::uint8_t>;

  // Sized from the CRAM masks of the region's sectors, all clear. A hole or a sector without CRAM keeps none.
  void allocate(ASM2_IREGION& region) {
    const ASMMDB_ITYPE_DEVICE& type_device = region.get_type_device();
    // A new grid drops the claims of an earlier assembly. Pointers into the old one become
    // invalid, which is why begin clears m_sector_mem as well.
    m_sectors = ASM2_CORE_GRID<BITS_MEM>(type_device);
    for (const auto [x0, x1] : asm2_get_core_places(type_device)) {
      const ASM2_IREGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
      if (!sector.has_section(CRAM)) {
        continue;
      }
      const ASMM_IMASK* mask = sector.get_mask(CRAM);
      ASM2_ASSERT(mask != nullptr, "m_cram_mask != NULL");
      const std::size_t size = cvtl_bytes_for_bits(std::size_t{mask->get_width()});
      ASM2_ASSERT(size != 0, "m_size != 0");
      m_sectors.at(x0, x1).assign(size, 0);
    }
  }

  // The reference points into the grid and holds until the next allocate. For a sector without
  // CRAM the vector is empty, and mark would assert on it; begin_block keeps such sectors out.
  BITS_MEM& get_sector_mem(POF_SECTOR_TYPE type, int x0, int x1, IASMMDB_PARSE_SECTION_TYPE section) {
    ASM2_ASSERT(type == POF_SECTOR_TYPE::CORE, "ASM2_REGIONS_ROUTING_ASSEMBLE - unsupported sector type %d",
                static_cast<int>(type));
    ASM2_ASSERT(section == CRAM, "ASM2_REGIONS_ROUTING_ASSEMBLE - unsupported section type %s",
                ASMMDB_TYPE_NSPACE(section).str());
    return m_sectors.at(x0, x1);
  }

 private:
  ASM2_CORE_GRID<BITS_MEM> m_sectors;
};

// Hands the routing bits of one region's blocks to the current region sector, and decides what a bit that another
// block claimed already becomes. The claims of all regions of one assembly accumulate.
class ASM2_REGIONS_ROUTING {
 public:
  explicit ASM2_REGIONS_ROUTING(std::ostream& debug) : m_debug(debug) {}
  virtual ~ASM2_REGIONS_ROUTING() = default;

  // Has to run once per assembly, before any other call: it supplies the analyzer and the claim
  // memory. The region lends only the sizes of its CRAM masks; the claims entered later come from
  // all regions.
  void begin(ASM2_IREGIONS_ANALYZER& analyzer, ASM2_IREGION& region) {
    m_regions_analyzer = &analyzer;
    m_sectors.allocate(region);
    m_listener = nullptr;
    m_sector_mem = nullptr;
    reset_counts();
  }

  // Leaves the claims in place, without which a bit shared by two regions would look new to the
  // second. Clearing the overlaps makes the check at the end of set_routing_bits speak of the
  // current region alone.
  void reset_counts() {
    m_counts.fill(0);
    m_noverlaps = 0;
  }

  unsigned get_count(IASMMDB_PARSE_SECTION_TYPE kind) const { return m_counts[ASMMDB_TYPE_NSPACE(kind).get_index()]; }
  unsigned get_overlaps() const { return m_noverlaps; }

  // Both pointers change together, so that a bit is recorded for the place where it is set. The
  // claim memory belongs to the place and not to the region: regions 3 and 1 meet in the same
  // bytes when both route through the same sector.
  void set_sector_listener(ASM2_IREGION_SECTOR& sector, const ASMMDB_ITYPE_SECTOR_ID& id) {
    m_listener = &sector;
    m_sector_mem = &m_sectors.get_sector_mem(id.get_type(), id.get_x0(), id.get_x1(), CRAM);
  }

  // The static region's own routing bits: taken whatever comes later.
  void set_static_bit(ASMMDB_TYPE_DPOS position) {
    ASM2_ASSERT(m_listener != nullptr, "m_listener");
    if (position.get_kind() == CRAM) {
      // The answer is ignored, so a bit that the STATIC list names twice, or that two partitions'
      // lists lead to, is set again without counting as an overlap.
      mark(position);
      m_listener->set_bit(position, true);
    }
    // Counts calls rather than distinct bits, and includes positions outside CRAM, which are not
    // set.
    count(position);
  }

  void set_routing_bits(const ASMMDB_ITYPE_SECTOR_ID& id, int block_index, ASMMDB_ITYPE_ABITS_MASK& mask) {
    ASM2_ASSERT(m_listener != nullptr, "m_listener");
    for (ASMMDB_TYPE_DPOS position = mask.next(); position != ASMMDB_ITYPE_ABITS_MASK::END; position = mask.next()) {
      const IASMMDB_PARSE_SECTION_TYPE kind = position.get_kind();
      // HIPI bits are set without a claim, as only CRAM is tracked for overlaps. A CRAM bit that
      // the region does not take falls through both branches and is neither set nor counted. Bits
      // of other kinds are counted but not set.
      if (kind == HIPI || (kind == CRAM && register_routing_cram(position, id, block_index))) {
        m_listener->set_bit(position, true);
        count(position);
      } else if (kind != CRAM) {
        count(position);
      }
    }
    // Stands after the loop so that the debug stream gets the overlaps of the whole block before
    // the error is raised.
    msg_require(m_noverlaps == 0 || is_overlap_legal(),
                "Illegal routing bit overlaps. Refer to Assembler debug dump for more information");
  }

 protected:
  // True when the current region takes the CRAM bit.
  virtual bool register_routing_cram(ASMMDB_TYPE_DPOS position, const ASMMDB_ITYPE_SECTOR_ID& id, int block_index) {
    if (mark(position)) {
      return true;
    }
    // The current region has not taken the bit in this call yet, so if it appears among the
    // holders, it got the bit earlier.
    const std::vector<int> holders = holders_of(position, id);
    // The static region keeps what it claimed, and a region does not claim its own bit twice.
    if (holders.size() == 1 && (holders.front() == ASM2_PR_STATIC_REGION || m_listener->get_bit(position))) {
      // Not an error. If the first pass gave a STATIC bit to the static region and region 2 then
      // routes through the same block, the static region is the sole holder, region 2 goes without
      // the bit, and no overlap is counted.
      return false;
    }
    // Reached for a single holder that is neither the static nor the current region, for several
    // holders, and for a marked bit that no region holds. The bit is still taken; the error
    // follows in set_routing_bits.
    ++m_noverlaps;
    if (ASM2_IREGIONS_BIT_LOOKUP* finder = m_regions_analyzer->get_bit_location_finder(); finder != nullptr) {
      m_debug << "PR CRF assemble - detected overlap in "
              << finder->get_block_bit_location_string(id, block_index, position) << '\n';
    }
    return true;
  }

  virtual bool is_overlap_legal() const { return false; }

  // False when the bit was marked already.
  bool mark(ASMMDB_TYPE_DPOS position) {
    const std::uint32_t address = position.get_offset();
    // Fails both when no sector is current and when the offset lies past the sector's claim
    // memory.
    ASM2_ASSERT(m_sector_mem != nullptr && address / 8 < m_sector_mem->size(), "byte_address < m_size");
    const bool is_new = !cvtl_get_bit(m_sector_mem->data(), address);
    cvtl_set_bit(m_sector_mem->data(), address);
    return is_new;
  }

  std::vector<int> holders_of(ASMMDB_TYPE_DPOS position, const ASMMDB_ITYPE_SECTOR_ID& id) const {
    ASM2_ASSERT(m_regions_analyzer != nullptr, "m_regions_analyzer");
    return m_regions_analyzer->bit_is_set_for_regions(id.get_type(), id.get_x0(), id.get_x1(), position);
  }

  void count(ASMMDB_TYPE_DPOS position) { ++m_counts[position.get_nspace().get_index()]; }

  ASM2_IREGION_SECTOR* m_listener = nullptr;
  SECTORS_MEM::BITS_MEM* m_sector_mem = nullptr;
  ASM2_IREGIONS_ANALYZER* m_regions_analyzer = nullptr;
  SECTORS_MEM m_sectors;
  std::array<unsigned, ASMMDB_NUM_NSPACES> m_counts{};
  unsigned m_noverlaps = 0;
  std::ostream& m_debug;
};

// ASD regions may share routing bits. Overlaps are counted only for the regions debug stream, since they cost a
// question to the analyzer each.
class ASM2_OVERLAPPING_REGIONS_ROUTING final : public ASM2_REGIONS_ROUTING {
 public:
  using ASM2_REGIONS_ROUTING::ASM2_REGIONS_ROUTING;

 private:
  bool register_routing_cram(ASMMDB_TYPE_DPOS position, const ASMMDB_ITYPE_SECTOR_ID& id,
                             int /*block_index*/) override {
    // With the stream off, mark is not even called, so nothing is claimed and each bit is taken. A
    // bit that one region meets twice is then counted twice, whereas with the stream on the repeat
    // is dropped below. The printed counts can thus differ between the modes, but the bits set are
    // the same.
    if (!ASM2_IREGIONS_VDEBUG::is_vdebug() || mark(position)) {
      return true;
    }
    const std::vector<int> holders = holders_of(position, id);
    // A repeat within the current region is not sharing. Unlike in the base class, the static
    // region has no precedence here: a bit that it holds is taken by the other region too.
    if (holders.size() == 1 && m_listener->get_bit(position)) {
      return false;
    }
    ++m_noverlaps;
    return true;
  }

  bool is_overlap_legal() const override { return true; }
};

// For each block type of the routing fabric, how the design model's paths map onto the device database's prefixes,
// and a mask to fill with them. Built on the first block of a type.
class ABITS_MASK_CACHE {
 public:
  struct CACHE_ELEMENT {
    std::unique_ptr<ASMMDB_ITYPE_ABITS_DESCRIPTION> m_description;
    // One mask serves all blocks of the type and is refilled for each, so its content lasts only
    // until the next lookup for that type. Declared after the description it was made from, it is
    // destroyed first.
    std::unique_ptr<ASMMDB_ITYPE_ABITS_MASK> m_mask;
    // By sorted path: a prefix's position, or minus a place in `m_missing`. Empty when nothing maps.
    std::vector<int> m_permutation;
    // Place 0 stays out of use because minus zero could not be told from prefix position 0.
    std::vector<std::string> m_missing;  // from place 1
  };

  ABITS_MASK_CACHE(const ASMMDB_ITYPE_BLOCKS& blocks, const ASMMDB_ISYMBOLS& symbols, const DBCM_DEVICE& device,
                   std::ostream* debug)
      : m_blocks(blocks), m_symbols(symbols), m_device(device), m_debug(debug) {}

  CACHE_ELEMENT& get(ASMMDB_SYMBOL block_type) {
    const auto found = m_elements.find(block_type);
    return found != m_elements.end() ? found->second : create_element(block_type);
  }

 private:
  CACHE_ELEMENT& create_element(ASMMDB_SYMBOL block_type);

  const ASMMDB_ITYPE_BLOCKS& m_blocks;
  const ASMMDB_ISYMBOLS& m_symbols;
  const DBCM_DEVICE& m_device;
  // References into a std::map stay valid while other types are added, so an element returned by
  // get can be kept during later calls.
  std::map<ASMMDB_SYMBOL, CACHE_ELEMENT> m_elements;
  std::ostream* m_debug;
};

ABITS_MASK_CACHE::CACHE_ELEMENT& ABITS_MASK_CACHE::create_element(ASMMDB_SYMBOL block_type) {
  CACHE_ELEMENT& element = m_elements[block_type];
  const std::string& name = m_symbols.get_name(block_type);
  if (m_debug != nullptr) {
    *m_debug << "PR CRF assemble ============ ABITS_MASK_CACHE::create " << name << " ==============\n";
  }
  const ASMMDB_ITYPE_BLOCK* block = m_blocks.find(block_type);
  ASM2_ASSERT(block != nullptr, "type_block");
  const DBCM_FLAT_INTENT* intent = m_device.get_asm_data().get_flat_intent(DBCM_SYMBOL(name));
  msg_require(intent != nullptr, "block type %s has no intent", name);

  std::vector<std::string> dbcm_prefixes = intent->get_rtl_prefixes(true);
  // The partitions' path indexes count in this sorted order. Without the sort an index would pick
  // a different path, and nothing further on would notice.
  std::ranges::sort(dbcm_prefixes);
  element.m_description = block->create_abits_description();
  element.m_mask = element.m_description->create_mask();
  const std::vector<std::string>& asmmdb_prefixes = element.m_description->get_prefixes();
  if (m_debug != nullptr) {
    for (std::size_t k = 0; k < dbcm_prefixes.size(); ++k) {
      *m_debug << " dbcm prefix [" << k << "] = " << dbcm_prefixes[k] << '\n';
    }
    for (std::size_t k = 0; k < asmmdb_prefixes.size(); ++k) {
      *m_debug << " asmmdb prefix [" << k << "] = " << asmmdb_prefixes[k] << '\n';
    }
  }

  using INDEX = UTIL::INDEX_TYPE<std::string>;
  const INDEX dbcm(dbcm_prefixes);
  std::vector<std::string> missing_asmmdb;
  element.m_missing.clear();
  // For the sorted paths a, b, c and a database that lists c, a, the permutation becomes 1, -1, 0,
  // with b at place 1 of the missing ones.
  const bool composed =
      INDEX::compose(dbcm, INDEX(asmmdb_prefixes), &element.m_permutation, &element.m_missing, &missing_asmmdb);
  if (m_debug != nullptr) {
    if (composed) {
      for (const std::string& missing : element.m_missing) {
        *m_debug << " Missing dbcm prefix = " << missing << '\n';
      }
      for (const std::string& missing : missing_asmmdb) {
        *m_debug << " Missing asmmdb prefix = " << missing << '\n';
      }
    } else {
      *m_debug << " Unable to compose DBCM to ASMMDB prefixes for " << name << '\n';
    }
  }
  return element;
}

// What both kinds of regions share: the routing blocks of each region, from the last down to the static one.
class ASM2_REGIONS_ROUTING_ASSEMBLE2 : public ASM2_IREGIONS_CRF_ASSEMBLE {
 public:
  ASM2_REGIONS_ROUTING_ASSEMBLE2(const DBCM_DEVICE& dbcm_device, ASMM_IINSTANCE& instance,
                                 std::unique_ptr<ASM2_REGIONS_ROUTING> routing, std::ostream& debug)
      : m_symbols(instance.get_type_factory().get_symbols()),
        m_debug_translation(ASM2_CVDL::REGIONS_ROUTING_TRANSLATION.is_on()),
        m_abits_cache(instance.get_type_factory().get_blocks(), m_symbols, dbcm_device,
                      m_debug_translation ? &debug : nullptr),
        m_routing(std::move(routing)),
        m_debug(debug) {}

  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) override {
    m_routing->begin(analyzer, regions.get_region(0));
    // Runs after begin, which clears the claims, and before the loop, so that the static region is
    // already the holder when the other regions reach its bits.
    pre_assemble(partitions, regions);
    for (int index = partitions.get_npartitions() - 1; index >= 0; --index) {
      // Also clears what the first pass counted. Those bits appear in that pass's own line and not
      // again in the static region's total, since a bit it already holds is not counted twice.
      m_routing->reset_counts();
      assemble_partial_blocks(regions.get_region(index), partitions.get_routing_blocks(index));
      const std::string& name = partitions.get_name(index);
      m_debug << "Regions CRF assemble sets " << m_routing->get_count(CRAM) << " CRAM bits for " << name << " - "
              << m_routing->get_overlaps() << " overlaps\n"
              << "Regions CRF assemble sets " << m_routing->get_count(HIPI) << " HIPI bits for " << name << '\n';
    }
  }

 protected:
  virtual void pre_assemble(const ASM2_IPARTITIONS& /*partitions*/, ASM2_IREGIONS& /*regions*/) {}

  // The region sector of a block, made current in the registry; null for a block outside the core sectors or in a
  // sector without CRAM.
  ASM2_IREGION_SECTOR* begin_block(ASM2_IREGION& region, ASMMDB_SYMBOL uid) {
    const ASMMDB_TYPE_SECTOR_INSTANCE& id = region.get_type_device().get_sectors().get_sector_id(uid);
    if (id.get_type() != POF_SECTOR_TYPE::CORE) {
      return nullptr;
    }
    ASM2_IREGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, id.get_x0(), id.get_x1());
    // Such a sector got no claim memory from allocate, so its blocks must be skipped before a bit
    // is marked.
    if (!sector.has_section(CRAM)) {
      return nullptr;
    }
    m_routing->set_sector_listener(sector, id);
    return &sector;
  }

  // The placed blocks of a uid in its sector; a uid that the sector does not place is only reported.
  std::vector<int> placed_blocks(const ASM2_IREGION_SECTOR& sector, ASMMDB_SYMBOL uid) {
    std::vector<int> indexes;
    for (const int index : sector.get_type_sector()->get_pblocks().get_indexes(uid)) {
      // Dropping negative entries lets callers use each returned index unchecked. A uid placed
      // twice in the sector gives two indexes, and each block is treated on its own.
      if (index < 0) {
        m_debug << "Not able to retrieve a valid block index for UID " << m_symbols.get_name(uid) << '\n';
      } else {
        indexes.push_back(index);
      }
    }
    return indexes;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  bool m_debug_translation;
  // Its initializer reads m_symbols and m_debug_translation, so both must stay declared before it.
  ABITS_MASK_CACHE m_abits_cache;
  std::unique_ptr<ASM2_REGIONS_ROUTING> m_routing;
  std::ostream& m_debug;

 private:
  void assemble_partial_blocks(ASM2_IREGION& region, const ROUTING_BLOCKS& blocks);
  ASMMDB_ITYPE_ABITS_MASK* lookup_and_populate_abits_mask(const ASMMDB_ITYPE_PBLOCK& block,
                                                          const PATH_INDEXES& path_indexes);
};

void ASM2_REGIONS_ROUTING_ASSEMBLE2::assemble_partial_blocks(ASM2_IREGION& region, const ROUTING_BLOCKS& blocks) {
  for (const auto& [uid, path_indexes] : blocks) {
    if (m_debug_translation) {
      m_debug << "PR CRF assemble - process block " << uid.name() << '\n';
    }
    // The partition names the block with a design model symbol, while the sector table wants the
    // device database's, so the name has to bridge the two.
    const ASMMDB_SYMBOL symbol = m_symbols.find(uid.name());
    const ASM2_IREGION_SECTOR* sector = begin_block(region, symbol);
    if (sector == nullptr) {
      continue;
    }
    const ASMMDB_TYPE_SECTOR_INSTANCE& id = region.get_type_device().get_sectors().get_sector_id(symbol);
    for (const int index : placed_blocks(*sector, symbol)) {
      const ASMMDB_ITYPE_PBLOCK& block = sector->get_type_sector()->get_pblocks().get(index);
      // The mask is consumed at once, before the next block of the same type refills it. A null
      // mask means that the block adds nothing.
      if (ASMMDB_ITYPE_ABITS_MASK* mask = lookup_and_populate_abits_mask(block, path_indexes); mask != nullptr) {
        m_routing->set_routing_bits(id, index, *mask);
      }
    }
  }
}

// The block type's mask, filled with the prefixes of the paths; null when its paths map onto none.
ASMMDB_ITYPE_ABITS_MASK* ASM2_REGIONS_ROUTING_ASSEMBLE2::lookup_and_populate_abits_mask(
    const ASMMDB_ITYPE_PBLOCK& block, const PATH_INDEXES& path_indexes) {
  ABITS_MASK_CACHE::CACHE_ELEMENT& element = m_abits_cache.get(block.get_type());
  const std::string& name = m_symbols.get_name(block.get_type());
  ASM2_ASSERT(element.m_mask != nullptr, "PR CRF assemble - block %s has no abits mask", name);
  if (element.m_permutation.empty()) {
    if (m_debug_translation) {
      msg_vdebug(MSG_D_MED, "%s", ("PR CRF assemble - block " + name + " has no permutation").c_str());
    }
    return nullptr;
  }
  ASMMDB_ITYPE_ABITS_MASK& mask = *element.m_mask;
  // Ties the shared mask to this placed block and clears what the previous block of the type left
  // in it, whose prefixes would otherwise carry over.
  mask.bind(block);
  mask.reset();
  for (const std::uint16_t path : path_indexes) {
    // For a type with 40 paths the last legal index is 39. The check also guards the unchecked
    // subscript below.
    msg_require(path < element.m_permutation.size(), "Invalid dbcm path index %d for block type %s", path, name);
    const int prefix = element.m_permutation[path];
    // The path has no counterpart in the device database. A value of -2 leads to place 2 of the
    // missing names, which are used just for the debug line; the path is skipped and the others
    // still count.
    if (prefix < 0) {
      if (m_debug_translation) {
        m_debug << "PR CRF assemble - unable to map DBCM prefix "
                << element.m_missing.at(static_cast<std::size_t>(-prefix)) << " block " << name << '\n';
      }
      continue;
    }
    if (m_debug_translation) {
      m_debug << "PR CRF assemble - set dbcm prefix " << path << " as abits prefix " << prefix << '\n';
    }
    mask.add_prefix(prefix);
  }
  // Prefixes are added only between reset and finish, and the bits are read afterwards.
  mask.finish();
  return &mask;
}

// PR: the static region claims the STATIC bits of every region's routing blocks before any region's routing.
class ASM2_PR_ROUTING_ASSEMBLE2 final : public ASM2_REGIONS_ROUTING_ASSEMBLE2 {
 public:
  ASM2_PR_ROUTING_ASSEMBLE2(const DBCM_DEVICE& dbcm_device, const ASM2_IREGIONS_BCM_BITS& bits,
                            ASMM_IINSTANCE& instance, std::ostream& debug)
      : ASM2_REGIONS_ROUTING_ASSEMBLE2(dbcm_device, instance, std::make_unique<ASM2_REGIONS_ROUTING>(debug), debug),
        m_bcm_bits(bits) {}

 private:
  void pre_assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions) override {
    if (!m_bcm_bits.has_pr_bits(ASM2_DBCM_SYM::STATIC)) {
      return;
    }
    // The list of a partition's blocks without their paths comes from the PR interface, hence the
    // cast. Partitions of another kind assert here once some block type has STATIC bits.
    const auto* pr_partitions = dynamic_cast<const ASM2_IPR_PARTITIONS*>(&partitions);
    ASM2_ASSERT(pr_partitions != nullptr, "pr_partitions");
    // Starts at 1 to leave out the static partition itself. With three partitions the blocks of 1
    // and 2 are visited, and the bits of both go to the static region.
    for (int index = 1; index < partitions.get_npartitions(); ++index) {
      assemble_static_only(regions.get_region(ASM2_PR_STATIC_REGION),
                           pr_partitions->get_routing_blocks(index, m_symbols));
    }
    m_debug << "Regions CRF assemble sets " << m_routing->get_count(CRAM) << " static-only CRAM bits\n";
  }

  void assemble_static_only(ASM2_IREGION& region, const std::vector<ASMMDB_SYMBOL>& blocks) {
    for (const ASMMDB_SYMBOL uid : blocks) {
      const ASM2_IREGION_SECTOR* sector = begin_block(region, uid);
      if (sector == nullptr) {
        continue;
      }
      for (const int index : placed_blocks(*sector, uid)) {
        const ASMMDB_ITYPE_PBLOCK& block = sector->get_type_sector()->get_pblocks().get(index);
        for (const ASMMDB_SYMBOL name : m_bcm_bits.get_pr_bit_list(block.get_type(), ASM2_DBCM_SYM::STATIC)) {
          // A placed block's own position, since a uid that is placed twice has a bit in each.
          const ASMMDB_ITYPE_BIT* bit = block.get_block().get_bits().find(name);
          ASM2_ASSERT(bit != nullptr, "bit");
          // A bit that has no valid position in this placed block is passed over.
          if (const ASMMDB_TYPE_DPOS position = block.get_position(*bit); position.is_valid()) {
            m_routing->set_static_bit(position);
          }
        }
      }
    }
  }

  const ASM2_IREGIONS_BCM_BITS& m_bcm_bits;
};

}  // namespace

std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_pr_crf_assemble2(const DBCM_DEVICE& dbcm_device,
                                                                           const ASM2_IREGIONS_BCM_BITS& bits,
                                                                           ASMM_IINSTANCE& instance,
                                                                           std::ostream& debug) {
  return std::make_unique<ASM2_PR_ROUTING_ASSEMBLE2>(dbcm_device, bits, instance, debug);
}

std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_asd_crf_assemble2(const DBCM_DEVICE& dbcm_device,
                                                                            ASMM_IINSTANCE& instance,
                                                                            std::ostream& debug) {
  // The base class serves ASD as it stands: its pre_assemble does nothing, so there is no static
  // pass, and the registry makes overlaps legal.
  return std::make_unique<ASM2_REGIONS_ROUTING_ASSEMBLE2>(
      dbcm_device, instance, std::make_unique<ASM2_OVERLAPPING_REGIONS_ROUTING>(debug), debug);
}
