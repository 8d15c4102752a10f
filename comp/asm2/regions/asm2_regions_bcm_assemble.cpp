/*
 * Sets and moves bits in region sectors and fills PR masks, through an assembler that two
 * factories choose by device family. Each `assemble` changes the region bits first and then runs
 * the conflict check, so the check sees the finished bits; the debug counts come last. The PR
 * assemblers build a short-lived region assembler for that step and add `assemble_auxiliary` for
 * the masks. The steps share one path: find the sector, get the uid's placed block indexes, take a
 * block type from an index, and look up that type's bits. Borrowed-bit and mask helpers work on
 * `m_region`, which must be set before they run.
 */
#include "regions/asm2_regions_bcm_assemble.h"

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "asm2_ipartitions.h"
#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "msg_check.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer.h"
#include "regions/asm2_regions_bcm_bits.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_bcm_assemble");

namespace {

using enum ASM2_PRMASK_KIND;
using BIT_LIST = std::vector<ASMMDB_SYMBOL>;

constexpr char NO_BLOCK_INDEX[] = "Not able to retrieve a valid block index from ASMMDB_TYPE_PBLOCKS given UID %s";

// The placed blocks that make up a uid in a region sector. A partition lists blocks and power tiles from the design,
// so one that the sector does not place is the design's fault; a lender is the device's own.
std::span<const int> placed_blocks(const ASM2_IREGION_SECTOR& sector, ASMMDB_SYMBOL uid, bool is_device_data) {
  const ASMMDB_ITYPE_SECTOR* type = sector.get_type_sector();
  ASM2_ASSERT(type != nullptr, "m_type_sector != NULL");
  const std::span<const int> indexes = type->get_pblocks().get_indexes(uid);
  // An empty list and a negative index both count as not placed. A result that passes has at least
  // one index, which is what lets `move_hslp_bits` call `front()` on it without a test of its own.
  const bool is_valid = !indexes.empty() && std::ranges::all_of(indexes, [](int index) { return index >= 0; });
  if (is_device_data) {
    ASM2_ASSERT(is_valid, NO_BLOCK_INDEX, uid.str());
  } else {
    msg_require(is_valid, NO_BLOCK_INDEX, uid.str());
  }
  return indexes;
}

// The index must come from `placed_blocks` for the same sector: that call has already checked the
// type sector and the sign of the index, and neither is checked again here.
ASMMDB_SYMBOL block_type_at(const ASM2_IREGION_SECTOR& sector, int index) {
  return sector.get_type_sector()->get_pblocks().get(index).get_type();
}

// The debug counts of what the listener and the assembler put into each region.
void report_bits_set(const ASM2_IPARTITIONS& partitions, int nregions, ASM2_IREGIONS_ANALYZER& analyzer,
                     std::span<const IASMMDB_PARSE_SECTION_TYPE> kinds, bool always_first) {
  // The counts serve the debug stream alone, so the analyzer is not asked for them when debugging
  // is off.
  if (!ASM2_IREGIONS_VDEBUG::is_vdebug()) {
    return;
  }
  for (int region = 0; region < nregions; ++region) {
    for (const IASMMDB_PARSE_SECTION_TYPE kind : kinds) {
      const unsigned count = analyzer.num_bits_set(kind, region);
      // Zero counts are dropped, except for the first kind when `always_first` is set. With CRAM
      // and ERAM both at 0, a region still gets its CRAM line and no ERAM line, so it shows up in
      // the output.
      if (count != 0 || (always_first && kind == kinds.front())) {
        asm2_vdebug_write("Regions BCM assemble sets ", count, ' ', ASMMDB_TYPE_NSPACE(kind), " bits for region ",
                          partitions.get_name(region), '\n');
      }
    }
  }
}

// Velshar: the power tiles of each region.
class ASM2_REGIONS_BCM_ASSEMBLE : public ASM2_IREGIONS_BCM_ASSEMBLE {
 public:
  // Both references are kept, not copied, so the symbols and the bits object must outlive the
  // assembler.
  ASM2_REGIONS_BCM_ASSEMBLE(const ASMMDB_ISYMBOLS& symbols, const ASM2_IREGIONS_BCM_BITS& bits)
      : m_symbols(symbols), m_bcm_bits(bits) {}

  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) override {
    assemble_power_tiles(partitions, regions);
    // The check has to follow the tile step, since that step both adds bits to one region and
    // takes them from another.
    analyzer.check_conflicts(partitions);
    constexpr std::array KINDS{IASMMDB_PARSE_SECTION_TYPE::CRAM, IASMMDB_PARSE_SECTION_TYPE::ERAM};
    report_bits_set(partitions, regions.get_nregions(), analyzer, KINDS, true);
  }

 protected:
  // A tile that lies in another partition moves its bits here; one in no partition only adds them.
  virtual void assemble_power_tiles(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions) {
    for (int index = 0; index < partitions.get_npartitions(); ++index) {
      asm2_vdebug_write("PR BCM assembler is processing power tiles for region ", partitions.get_name(index), '\n');
      ASM2_IREGION& to = regions.get_region(index);
      unsigned nbits = 0;
      unsigned nblocks = 0;
      for (const ASM2_IPARTITIONS::UID uid : partitions.get_power_tiles_blocks(index)) {
        // The owner decides what happens. If region 2 lists a tile whose owner is 0, its bits are
        // set in region 2 and cleared in region 0; if the owner is 2 itself, nothing needs to
        // move; if the owner is ASM2_PR_UNKNOWN_REGION, the bits are set in region 2 and no region
        // loses them.
        const int owner = partitions.get_partition(uid);
        const ASMMDB_SYMBOL symbol = m_symbols.find(uid.name());
        // A tile whose name the symbol table does not know is passed over without a message.
        if (owner == index || symbol.is_null()) {
          continue;
        }
        ASM2_IREGION* from = owner == ASM2_PR_UNKNOWN_REGION ? nullptr : &regions.get_region(owner);
        const unsigned moved = move_hslp_bits(symbol, &to, from);
        nbits += moved;
        // Only tiles that really contributed bits are counted, so a tile type without HSLP bits
        // leaves both totals as they were.
        nblocks += moved != 0 ? 1 : 0;
      }
      asm2_vdebug_write("  set or move ", nbits, " HSLP bits for ", nblocks, " blocks\n");
    }
  }

  // Sets the HSLP bits of one tile in `to` and, when `from` is given, clears the same list there.
  // Both regions are addressed through their CORE sector at 0, 0, so the tile has to be placed in
  // that sector. Returns the number of bits set.
  unsigned move_hslp_bits(ASMMDB_SYMBOL uid, ASM2_IREGION* to, ASM2_IREGION* from) const {
    ASM2_ASSERT(to != nullptr, "to");
    ASM2_IREGION_SECTOR& sector = to->get_sector(POF_SECTOR_TYPE::CORE, 0, 0);
    // The placement check comes before the lookup of bits, so an unplaced tile is an input error
    // even if its type would have no HSLP bits. The type at the first index stands for the whole
    // tile.
    const int first = placed_blocks(sector, uid, false).front();
    const BIT_LIST& bits = m_bcm_bits.get_pr_bit_list(block_type_at(sector, first), ASM2_DBCM_SYM::HSLP);
    if (bits.empty()) {
      return 0;
    }
    const unsigned nset = sector.set_bits(uid, bits, true);
    if (from != nullptr) {
      const unsigned ncleared = from->get_sector(POF_SECTOR_TYPE::CORE, 0, 0).set_bits(uid, bits, false);
      // The two counts must agree, or the move would have created or lost bits between the
      // regions.
      ASM2_ASSERT(ncleared == nset, "num_bits_clear == num_bits_set");
    }
    return nset;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  const ASM2_IREGIONS_BCM_BITS& m_bcm_bits;
};

// Velshar ASD regions may share a tile, so its bits are only added.
class ASM2_ASD_BCM_ASSEMBLE final : public ASM2_REGIONS_BCM_ASSEMBLE {
 public:
  using ASM2_REGIONS_BCM_ASSEMBLE::ASM2_REGIONS_BCM_ASSEMBLE;

 private:
  void assemble_power_tiles(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions) override {
    // The cast is needed for `get_tag`, which names the ASD region in the debug line; partitions
    // of another kind fail the assertion.
    const auto* asd = dynamic_cast<const ASM2_IASD_PARTITIONS*>(&partitions);
    ASM2_ASSERT(asd != nullptr, "asd_partitions");
    for (int index = 0; index < partitions.get_npartitions(); ++index) {
      asm2_vdebug_write("ASD BCM assembler is processing power tiles for ASD region ", asd->get_tag(index), '\n');
      ASM2_IREGION& to = regions.get_region(index);
      unsigned nbits = 0;
      unsigned nblocks = 0;
      // No owner is looked up here, unlike in the base class: a tile that belongs to this same
      // partition is also processed, and the null `from` means no region has bits cleared.
      for (const ASM2_IPARTITIONS::UID uid : partitions.get_power_tiles_blocks(index)) {
        const ASMMDB_SYMBOL symbol = m_symbols.find(uid.name());
        if (symbol.is_not_null()) {
          const unsigned added = move_hslp_bits(symbol, &to, nullptr);
          nbits += added;
          nblocks += added != 0 ? 1 : 0;
        }
      }
      asm2_vdebug_write("  set ", nbits, " additional HSLP bits from ", nblocks, " blocks\n");
    }
  }
};

// Other families: the bits that each region's borrowers take from their lenders.
class ASM2_REGIONS_BCM_ASSEMBLE2 final : public ASM2_IREGIONS_BCM_ASSEMBLE {
 public:
  ASM2_REGIONS_BCM_ASSEMBLE2(const ASMMDB_ISYMBOLS& symbols, const ASM2_IREGIONS_BCM_BITS& bits)
      : m_symbols(symbols), m_bcm_bits(bits) {}

  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) override {
    assemble_borrowed_bits(regions, partitions);
    analyzer.check_conflicts(partitions);
    std::array<IASMMDB_PARSE_SECTION_TYPE, ASMMDB_NUM_NSPACES> kinds{};
    // The section types are taken to be numbered from 0 up to ASMMDB_NUM_NSPACES - 1, so casting
    // the counter covers the whole range. With `always_first` false, only nonzero counts are
    // written.
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
      kinds[kind] = static_cast<IASMMDB_PARSE_SECTION_TYPE>(kind);
    }
    report_bits_set(partitions, regions.get_nregions(), analyzer, kinds, false);
  }

 private:
  void assemble_borrowed_bits(ASM2_IREGIONS& regions, const ASM2_IPARTITIONS& partitions) {
    const ASM2_IREGIONS_LENT_BITS* lent = m_bcm_bits.get_lent_bits();
    // Without lent-bit data there is nothing to borrow, but the caller still goes on to the
    // conflict check.
    if (lent == nullptr) {
      return;
    }
    // The sector table of region 0 serves for the lenders of all regions, so there must be at
    // least one region once lent bits exist.
    const ASMMDB_ITYPE_SECTORS& sectors = regions.get_region(0).get_type_device().get_sectors();
    for (int index = 0; index < partitions.get_npartitions(); ++index) {
      m_region = &regions.get_region(index);
      unsigned nbits = 0;
      unsigned nblocks = 0;
      for (const ASM2_IPARTITIONS::UID uid : partitions.get_blocks(index)) {
        const DBCM_SYMBOL lender = lent->get_lender_uid(uid);
        // A null lender means that the block borrows nothing. A lender that is named but has no
        // symbol is an assertion instead, because the name comes from device data and not from the
        // design.
        if (lender.is_null()) {
          continue;
        }
        const ASMMDB_SYMBOL symbol = m_symbols.find(lender.name());
        ASM2_ASSERT(symbol.is_not_null(), "block_uid.is_not_null()");
        nbits += set_borrowed_bits(sectors.get_sector_id(symbol), symbol, *lent);
        // This counts borrowing blocks, not distinct lenders: two blocks with the same lender
        // count as 2, and a block counts even if no bits were set for it.
        ++nblocks;
      }
      asm2_vdebug_write("Regions BCM assembler sets ", nbits, " borrowed bits from ", nblocks, " blocks for region ",
                        partitions.get_name(index), '\n');
      // The pointer is valid for one pass of the loop; clearing it keeps a later call from writing
      // into the previous region.
      m_region = nullptr;
    }
  }

  // The borrowing region takes the lender's lent bits, at the lender's place.
  unsigned set_borrowed_bits(const ASMMDB_ITYPE_SECTOR_ID& id, ASMMDB_SYMBOL lender,
                             const ASM2_IREGIONS_LENT_BITS& lent) {
    // The sector is found from the lender's id, so it may differ from the one that holds the
    // borrower. The lender's own region is not touched, as the bits are added here and cleared
    // nowhere.
    ASM2_IREGION_SECTOR& sector = m_region->get_sector(id.get_type(), id.get_x0(), id.get_x1());
    unsigned nbits = 0;
    for (const int index : placed_blocks(sector, lender, true)) {
      nbits += sector.set_bits(lender, lent.get_lent_bits(block_type_at(sector, index)), true);
    }
    return nbits;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  const ASM2_IREGIONS_BCM_BITS& m_bcm_bits;
  ASM2_IREGION* m_region = nullptr;
};

// An auxiliary mask to fill from the bits of one category, with its running counts.
struct MASK_INFO {
  ASM2_PRMASK_KIND m_mask_type;
  CVSYM m_category;
  unsigned m_num_bits = 0;
  unsigned m_num_blocks = 0;
};

// Velshar PR.
class ASM2_PR_BCM_ASSEMBLE : public ASM2_IREGIONS_BCM_PR_ASSEMBLE {
 public:
  ASM2_PR_BCM_ASSEMBLE(ASMM_IINSTANCE& instance, const ASM2_IREGIONS_BCM_BITS& bits)
      : m_symbols(instance.get_type_factory().get_symbols()), m_bcm_bits(bits) {}

  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) override {
    ASM2_REGIONS_BCM_ASSEMBLE(m_symbols, m_bcm_bits).assemble(partitions, regions, analyzer);
  }

  void assemble_auxiliary(const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions) override {
    const BIT_LIST initialized = sorted_initialized_ram(partitions);
    // The list is built once, outside the loop, so its counts carry on from region to region. If
    // region 1 sets 10 FREEZE bits and region 2 sets 5, the debug lines show 10 and then 15.
    std::vector<MASK_INFO> masks{{FREEZE, ASM2_DBCM_SYM::FREEZE},
                                 {FREEZE_RAM, ASM2_DBCM_SYM::FREEZE_RAM},
                                 {LUTRAM, ASM2_DBCM_SYM::LUTRAM},
                                 {LUTRAM_PREV, ASM2_DBCM_SYM::LUTRAM_PREV}};
    // Index 0 is the static partition, which gets no auxiliary masks, so the loop starts at 1.
    for (int index = 1; index < partitions.get_npartitions(); ++index) {
      const BIT_LIST blocks = begin_region(partitions, regions, index);
      assemble_eram_mask(blocks, initialized, INIT_RAM);
      assemble_pr_masks(blocks, masks, IASMMDB::BIT_STRONG_1);
    }
  }

 protected:
  BIT_LIST sorted_initialized_ram(const ASM2_IPR_PARTITIONS& partitions) const {
    BIT_LIST initialized = partitions.get_initialized_ram(m_symbols);
    // `assemble_eram_mask` finds members by binary search, which gives wrong answers on an
    // unsorted list.
    std::ranges::sort(initialized);
    return initialized;
  }

  // Makes the region current, and gives its blocks.
  BIT_LIST begin_region(const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions, int index) {
    m_region = &regions.get_pr_region(index);
    BIT_LIST blocks = partitions.get_blocks(index, m_symbols);
    asm2_vdebug_write("PR BCM assembler is generating PR masks for region ", partitions.get_name(index), " - ",
                      blocks.size(), " blocks\n");
    return blocks;
  }

  ASM2_IPR_REGION_SECTOR& sector_of(ASMMDB_SYMBOL uid) const {
    const ASMMDB_TYPE_SECTOR_INSTANCE& id = m_region->get_type_device().get_sectors().get_sector_id(uid);
    return m_region->get_pr_sector(id.get_type(), id.get_x0(), id.get_x1());
  }

  unsigned assemble_eram_mask(const BIT_LIST& blocks, const BIT_LIST& initialized, ASM2_PRMASK_KIND kind) {
    unsigned nbits = 0;
    unsigned nblocks = 0;
    for (const ASMMDB_SYMBOL uid : blocks) {
      // Blocks that are not initialized RAM are skipped, so they neither add bits nor enter the
      // block count.
      if (std::ranges::binary_search(initialized, uid)) {
        nbits += sector_of(uid).set_pr_bits(kind, uid, true);
        ++nblocks;
      }
    }
    asm2_vdebug_write("  set ", nbits, " initialized ERAM bits for ", nblocks, " blocks\n");
    return nbits;
  }

  unsigned assemble_pr_masks(const BIT_LIST& blocks, std::vector<MASK_INFO>& masks, IASMMDB::BIT_VALUE value) {
    // An empty list is normal when a family supports none of the candidate masks. Returning here
    // also skips the placement check for these blocks.
    if (masks.empty()) {
      return 0;
    }
    for (const ASMMDB_SYMBOL uid : blocks) {
      ASM2_IPR_REGION_SECTOR& sector = sector_of(uid);
      // A uid may be placed as several blocks with different types, so the bits are looked up per
      // index. The block count follows the indexes too: a uid with two placed blocks that both set
      // bits adds 2.
      for (const int index : placed_blocks(sector, uid, false)) {
        const ASM2_IREGIONS_BCM_BITS::PR_BITS* categories = m_bcm_bits.get_pr_bits(block_type_at(sector, index));
        // Null means that nothing was collected for this block type, which is no error; the lookup
        // itself writes a debug line.
        if (categories == nullptr) {
          continue;
        }
        for (MASK_INFO& mask : masks) {
          const auto bits = categories->find(mask.m_category);
          if (bits != categories->end()) {
            const unsigned nset = sector.set_pr_bits(mask.m_mask_type, uid, bits->second, value);
            mask.m_num_bits += nset;
            mask.m_num_blocks += nset != 0 ? 1 : 0;
          }
        }
      }
    }
    unsigned total = 0;
    for (const MASK_INFO& mask : masks) {
      asm2_vdebug_write("  set ", mask.m_num_bits, ' ', mask.m_category.name(), " bits for ", mask.m_num_blocks,
                        " blocks\n");
      // The total sums the running counts, so it includes bits from earlier calls with the same
      // list.
      total += mask.m_num_bits;
    }
    return total;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  ASM2_IPR_REGION* m_region = nullptr;
  const ASM2_IREGIONS_BCM_BITS& m_bcm_bits;
};

// Other families' PR: the masks of their family, and the lent bits that a region's own blocks drive.
class ASM2_PR_BCM_ASSEMBLE2 final : public ASM2_PR_BCM_ASSEMBLE {
 public:
  using ASM2_PR_BCM_ASSEMBLE::ASM2_PR_BCM_ASSEMBLE;

  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions, ASM2_IREGIONS_ANALYZER& analyzer) override {
    ASM2_REGIONS_BCM_ASSEMBLE2(m_symbols, m_bcm_bits).assemble(partitions, regions, analyzer);
  }

  // A design with the static partition alone has no region to fill.
  void assemble_auxiliary(const ASM2_IPR_PARTITIONS& partitions, ASM2_IPR_REGIONS& regions) override {
    // The guard is needed because region 1 is read just below to learn the mask kinds.
    if (partitions.get_npartitions() < 2) {
      return;
    }
    const BIT_LIST initialized = sorted_initialized_ram(partitions);
    // The kinds held by region 1 stand for all regions when the mask lists are chosen.
    const std::set<ASM2_PRMASK_KIND>& kinds = regions.get_pr_region(1).get_pr_masks();
    std::vector<MASK_INFO> block_masks = masks_of(kinds, {{FREEZE, ASM2_DBCM_SYM::FREEZE},
                                                          {LUTRAM, ASM2_DBCM_SYM::LUTRAM},
                                                          {LATCHOFF, ASM2_DBCM_SYM::LATCHOFF},
                                                          {PRECFG, ASM2_DBCM_SYM::PRECFG},
                                                          {FREEZE_RAM, ASM2_DBCM_SYM::FREEZE_RAM},
                                                          {RAM_POWER, ASM2_DBCM_SYM::POWERDOWN}});
    std::vector<MASK_INFO> routing_masks = masks_of(kinds, {{FREEZE_ROWCLK, ASM2_DBCM_SYM::FREEZE_ROWCLK},
                                                            {BYPASS, ASM2_DBCM_SYM::BYPASS},
                                                            {BYPASS_HIGH, ASM2_DBCM_SYM::BYPASS_HIGH}});
    const ASM2_IREGIONS_LENT_BITS* lent = m_bcm_bits.get_lent_bits();
    for (int index = 1; index < partitions.get_npartitions(); ++index) {
      const BIT_LIST blocks = begin_region(partitions, regions, index);
      assemble_eram_mask(blocks, initialized, INIT_RAM);
      assemble_pr_masks(blocks, block_masks, IASMMDB::BIT_STRONG_1);
      // Routing blocks come from a separate list and are written with the weak value; the input
      // error for a bit the region lacks is stated for strong bits only.
      assemble_pr_masks(partitions.get_routing_blocks(index, m_symbols), routing_masks, IASMMDB::BIT_WEAK_1);
      // Here the region's blocks act as lenders: bits are looked up by their own type, whereas
      // `assemble` starts from the borrowers. This step may write to the same bypass masks as the
      // routing step before it.
      if (lent != nullptr && holds_bypass_masks(*m_region)) {
        process_lent_bits_for_pr_masks(blocks, *lent, IASMMDB::BIT_STRONG_1);
      }
    }
  }

 private:
  // Keeps the candidates whose mask kind the regions hold, in their given order. With kinds FREEZE
  // and LUTRAM, the six block candidates shrink to two and the routing list becomes empty.
  static std::vector<MASK_INFO> masks_of(const std::set<ASM2_PRMASK_KIND>& kinds, std::vector<MASK_INFO> candidates) {
    std::erase_if(candidates, [&](const MASK_INFO& mask) { return !kinds.contains(mask.m_mask_type); });
    return candidates;
  }

  static bool holds_bypass_masks(const ASM2_IPR_REGION& region) {
    return region.get_pr_masks().contains(BYPASS) && region.get_pr_masks().contains(BYPASS_HIGH);
  }

  // The lent bits of a region's blocks go to both bypass masks; the count is that of `bypass`.
  unsigned process_lent_bits_for_pr_masks(const BIT_LIST& blocks, const ASM2_IREGIONS_LENT_BITS& lent,
                                          IASMMDB::BIT_VALUE value) {
    unsigned total = 0;
    unsigned nblocks = 0;
    for (const ASMMDB_SYMBOL uid : blocks) {
      ASM2_IPR_REGION_SECTOR& sector = sector_of(uid);
      for (const int index : placed_blocks(sector, uid, false)) {
        const BIT_LIST& bits = lent.get_lent_bits(block_type_at(sector, index));
        if (!bits.empty()) {
          total += sector.set_pr_bits(BYPASS, uid, bits, value);
          // The same bits go to the second mask, so its result is left out of the total to avoid
          // counting them twice.
          sector.set_pr_bits(BYPASS_HIGH, uid, bits, value);
          ++nblocks;
        }
      }
    }
    asm2_vdebug_write("  set ", total, " borrowed BYPASS bits from ", nblocks, " blocks\n");
    return total;
  }
};

}  // namespace

// The family name must match "velshar" exactly; any other name gets the general assembler.
std::unique_ptr<ASM2_IREGIONS_BCM_PR_ASSEMBLE> vantor_create_pr_bcm_assemble(ASMM_IINSTANCE& instance,
                                                                             const ASM2_IREGIONS_BCM_BITS& bits) {
  if (asm2_get_family(instance) == "velshar") {
    return std::make_unique<ASM2_PR_BCM_ASSEMBLE>(instance, bits);
  }
  return std::make_unique<ASM2_PR_BCM_ASSEMBLE2>(instance, bits);
}

std::unique_ptr<ASM2_IREGIONS_BCM_ASSEMBLE> vantor_create_asd_bcm_assemble(ASMM_IINSTANCE& instance,
                                                                           const ASM2_IREGIONS_BCM_BITS& bits) {
  const ASMMDB_ISYMBOLS& symbols = instance.get_type_factory().get_symbols();
  // Velshar needs the ASD variant because the plain one would clear bits in a tile's owner. Other
  // families use the same borrowing assembler that their PR path uses for `assemble`.
  if (asm2_get_family(instance) == "velshar") {
    return std::make_unique<ASM2_ASD_BCM_ASSEMBLE>(symbols, bits);
  }
  return std::make_unique<ASM2_REGIONS_BCM_ASSEMBLE2>(symbols, bits);
}
