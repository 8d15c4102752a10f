/*
 * Binds each ASD partition to its masks: partition, region and mask share one index in every CORE
 * sector. The set first makes a region for each mask, then initializes each one over the grid of
 * CORE sectors. From then on a bit is read or written through region and sector directly in the
 * listener's mask, with no copy to bring back. Routing bits arrive as bare numbers and are first
 * translated to a position, which works only on a grid with one column. The factory picks the
 * class by family, and with it the generation of map that the set writes.
 */
#include <algorithm>

#include "asm2_ipartitions.h"
#include "regions/asm2_asd_region.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_asd_regions");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

}  // namespace

// The sectors

void ASM2_ASD_REGION_SECTOR::initialize(const ASMMDB_ITYPE_SECTOR* type, ASMM_IMASK* cram_mask) {
  // A sector is bound once, and binding it again to other masks is an internal error. A hole
  // passes two nulls and stays as constructed.
  ASM2_ASSERT(m_type_sector == nullptr, "m_type_sector==NULL");
  ASM2_ASSERT(m_cram_mask == nullptr, "m_cram_mask==NULL");
  m_type_sector = type;
  m_cram_mask = cram_mask;
}

bool ASM2_ASD_REGION_SECTOR::get_bit(ASMMDB_TYPE_DPOS position) const {
  // Reading is stricter than writing: a HIPI position, which set_bit ignores, fails here.
  ASM2_ASSERT(position.get_kind() == CRAM, "Unsupported ASD Mask nspace = %s", position.get_nspace().str());
  ASM2_ASSERT(m_cram_mask != nullptr, "m_cram_mask != NULL");
  return m_cram_mask->get_bit(position);
}

// HIPI bits are the design's, but no SEU detection watches them.
void ASM2_ASD_REGION_SECTOR::set_bit(ASMMDB_TYPE_DPOS position, bool value) {
  if (position.get_kind() == HIPI) {
    return;
  }
  ASM2_ASSERT(position.get_kind() == CRAM, "Unsupported ASD Mask nspace = %s", position.get_nspace().str());
  ASM2_ASSERT(m_cram_mask != nullptr, "m_cram_mask != NULL");
  m_cram_mask->set_bit(position, value);
}

unsigned ASM2_ASD_REGION_SECTOR::set_bits(ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names,
                                          bool value) {
  // The type is checked inside the loop, so an empty list gives 0 even on a hole.
  for (const ASMMDB_SYMBOL name : bit_names) {
    ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector != NULL");
    set_bit(m_type_sector->get_position(block_uid, name), value);
  }
  // This counts the names, not the bits changed: three names of which one is a HIPI bit still give
  // 3.
  return static_cast<unsigned>(bit_names.size());
}

ASMM_IMASK* ASM2_ASD_REGION_SECTOR::get_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const {
  ASM2_ASSERT(nspace == CRAM, "Unsupported ASD Mask nspace = %d", static_cast<int>(nspace));
  // The mask is the listener's own and can be changed through this pointer. It is null in a hole.
  return m_cram_mask;
}

// The region

void ASM2_ASD_REGION::initialize(ASMM_IDEVICE& device, int tag, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) {
  m_tag = tag;
  // The fresh grid holds unbound sectors, which the checks in the sectors' initialize require.
  m_region_sectors = ASM2_CORE_GRID<ASM2_ASD_REGION_SECTOR>(m_type_device);
  for (const auto [x0, x1] : asm2_get_core_places(m_type_device)) {
    const ASMM_ISECTOR& sector = device.get_sector(POF_SECTOR_TYPE::CORE, x0, x1, {});
    const ASM2_IBIT_LISTENER::ISECTOR_MASKS* sector_masks = masks.get_sector_masks(POF_SECTOR_TYPE::CORE, x0, x1);
    // Every place that the grid lists must have an entry in the listener's masks.
    ASM2_ASSERT(sector_masks != nullptr, "sector");
    m_region_sectors.at(x0, x1).initialize(sector.get_type_ptr(),
                                           sector_masks->get_mask(CRAM, static_cast<unsigned>(index)));
  }
}

// A partition may list a block outside the CORE sectors, where no region reaches.
ASM2_ASD_REGION_SECTOR& ASM2_ASD_REGION::get_sector(POF_SECTOR_TYPE type, int x0, int x1) {
  msg_require(type == POF_SECTOR_TYPE::CORE, "Unsupported sector type = %d", static_cast<int>(type));
  return m_region_sectors.at(x0, x1);
}

const ASM2_ASD_REGION_SECTOR& ASM2_ASD_REGION::get_sector(POF_SECTOR_TYPE type, int x0, int x1) const {
  msg_require(type == POF_SECTOR_TYPE::CORE, "Unsupported sector type = %d", static_cast<int>(type));
  return m_region_sectors.at(x0, x1);
}

std::pair<ASM2_ASD_REGION_SECTOR*, ASMMDB_TYPE_DPOS> ASM2_ASD_REGION::routing_position(std::uint32_t routing_bit) {
  // A routing number names no sector, so it has a meaning only where sector (0, 0) is the whole
  // grid. The pointer returned points into this region's grid and is valid as long as that grid
  // is.
  ASM2_ASSERT(m_region_sectors.get_size().m_num_x0 == 1, "m_region_sectors.size() == 1");
  ASM2_ASD_REGION_SECTOR& sector = get_sector(POF_SECTOR_TYPE::CORE, 0, 0);
  ASM2_ASSERT(sector.get_type_sector() != nullptr, "&region_sector.get_type_sector() != nullptr");
  return {&sector, sector.get_type_sector()->get_position(CRAM, routing_bit)};
}

void ASM2_ASD_REGION::set_bit_routing(std::uint32_t routing_bit, bool value) {
  const auto [sector, position] = routing_position(routing_bit);
  sector->set_bit(position, value);
}

bool ASM2_ASD_REGION::is_bit_set_routing(std::uint32_t routing_bit) {
  const auto [sector, position] = routing_position(routing_bit);
  return sector->get_bit(position);
}

void ASM2_ASD_REGION::set_bit_auxiliary_routing(ASM2_PRMASK_KIND /*kind*/, std::uint32_t /*routing_bit*/,
                                                bool /*value*/) {
  // The listener's interface demands this pair of methods, but ASD regions take no auxiliary
  // routing, whatever its kind.
  ASM2_FAIL("Should not reach here");
}

bool ASM2_ASD_REGION::is_bit_set_auxiliary_routing(ASM2_PRMASK_KIND /*kind*/, std::uint32_t /*routing_bit*/) {
  ASM2_FAIL("Should not reach here");
}

// The set

ASM2_ASD_REGIONS::ASM2_ASD_REGIONS(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks,
                                   const ASM2_IASD_PARTITIONS& partitions) {
  // Sector (0, 0) speaks for all: its number of CRAM masks becomes the number of regions, and each
  // region then uses its index in every other CORE sector.
  const ASM2_IBIT_LISTENER::ISECTOR_MASKS* first = masks.get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  ASM2_ASSERT(first != nullptr, "sector");
  const unsigned count = first->get_n_masks(CRAM);
  for (unsigned index = 0; index < count; ++index) {
    m_regions.push_back(std::make_unique<ASM2_ASD_REGION>(device.get_type()));
  }
  ASM2_ASSERT(partitions.get_npartitions() != 0, "n_regions");
  // This has to precede the loop below, which asks for a tag by region index: with three masks and
  // two partitions, get_tag(2) would name no partition.
  ASM2_ASSERT(static_cast<std::size_t>(partitions.get_npartitions()) == m_regions.size(),
              "DWORD(n_regions) == m_regions.size()");
  for (int index = 0; index < get_nregions(); ++index) {
    m_regions[static_cast<std::size_t>(index)]->initialize(device, partitions.get_tag(index), masks, index);
  }
}

std::unique_ptr<ASM2_IASD_REGIONS> vantor_create_asd_regions(ASMM_IDEVICE& device,
                                                             const ASM2_IBIT_LISTENER::IMASKS& masks,
                                                             const ASM2_IASD_PARTITIONS& partitions) {
  // The base class writes its map from sector (0, 0) alone, so it suits only Velshar with its
  // single sector.
  if (asm2_is_velshar(device.get_type().get_type_factory())) {
    return std::make_unique<ASM2_ASD_REGIONS>(device, masks, partitions);
  }
  return std::make_unique<ASM2_ASD_REGIONS2>(device, masks, partitions);
}
