// The security data of second-generation PR regions: for each CORE sector, the vectors of CRAM bits that the settings
// of the region's restricted blocks give.

#include "regions/asm2_pr_region.h"
#include "support/asm2_module.h"

// Ties each region sector to its part of the region's security data, where vectors of one or two
// CRAM bits are gathered. The data come from allocate_security, which makes a new set for
// add_vector to fill, or from read_security_data, which takes over a parsed one. The region owns
// the data and its sectors only point into them, so both methods detach the sectors before the old
// data go. set_revision binds the data to a revision's hash.
ASM2_MODULE("asm2_pr_regions");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

constexpr std::size_t CRAM_SLOT = 0;

}  // namespace

// Two nulls detach the sector. The mask of vectors serves the dumps and is made only when a device
// sector is given.
void ASM2_PR_REGION_SECTOR::set_security(PRSEC_ISECTOR* prsec_sector, const ASMM_ISECTOR* sector) {
  m_prsec_sector = prsec_sector;
  m_vectors = nullptr;
  m_vectors_mask.reset();
  if (prsec_sector != nullptr && m_masks[CRAM_SLOT] != nullptr) {
    m_vectors = &prsec_sector->get_vectors();
    if (sector != nullptr) {
      m_vectors_mask.reset(sector->create_mask(CRAM));
    }
  }
}

ASM2_REGIONS_IVECTOR_LISTENER* ASM2_PR_REGION_SECTOR::get_vector_listener() {
  // set_security leaves m_vectors null for a sector without CRAM. It is fetched here so that a
  // vector sent to such a sector reaches the test of cram in add_vector and gets a message,
  // instead of failing the assertion.
  if (m_vectors == nullptr && m_prsec_sector != nullptr) {
    m_vectors = &m_prsec_sector->get_vectors();
  }
  return m_vectors != nullptr ? this : nullptr;
}

// The bits come from a user's earlier run, so a vector that does not fit the region is the design's fault. A sector
// without CRAM, such as a hole in the grid, holds none of them.
void ASM2_PR_REGION_SECTOR::add_vector(const ASMMDB_TYPE_DPOS* positions, int count) {
  ASM2_ASSERT(m_vectors != nullptr, "m_vectors != NULL");
  const ASMM_IMASK* cram = m_masks[CRAM_SLOT];
  switch (count) {
    case 1: {
      const ASMMDB_TYPE_DPOS position = positions[0];
      msg_require(position.get_kind() == CRAM, "Unsupported vectors nspace = %s", position.get_nspace().str());
      msg_require(cram != nullptr && cram->get_bit(position), "m_cram_mask->get_bit(dpos)");
      m_vectors->add_vector(position.get_offset());
      break;
    }
    case 2: {
      const ASMMDB_TYPE_DPOS first = positions[0];
      const ASMMDB_TYPE_DPOS second = positions[1];
      msg_require(first.get_kind() == CRAM, "Unsupported vectors nspace = %s", first.get_nspace().str());
      msg_require(second.get_kind() == CRAM, "dpos2.get_nspace() == static_cast<int>(IASMMDB::NSPACE_TYPE::CRAM)");
      // Both bits must lie in the region before the pair is recorded: for offsets 40 and 41, a
      // region that has only bit 40 gets neither.
      msg_require(cram != nullptr && cram->get_bit(first) && cram->get_bit(second),
                  "m_cram_mask->get_bit(dpos1) && m_cram_mask->get_bit(dpos2)");
      m_vectors->add_vector(first.get_offset(), second.get_offset());
      break;
    }
    default:
      msg_fail("Unsupported vector size = %d", count);
  }
  if (m_vectors_mask) {
    for (int index = 0; index < count; ++index) {
      m_vectors_mask->set_bit(positions[index], true);
    }
  }
}

// The sectors point into the old data until they are told otherwise, so they let go of it before it goes.
void ASM2_PR_REGION2::allocate_security(ASMM_IDEVICE* device) {
  for (ASM2_PR_REGION_SECTOR& sector : m_sectors) {
    sector.set_security(nullptr, nullptr);
  }
  m_prsec_sectors.reset(prsec_create_sectors());
  ASM2_ASSERT(m_prsec_sectors != nullptr, "m_prsec_sectors");
  for (const auto [x0, x1] : asm2_get_core_places(m_type_device)) {
    PRSEC_ISECTOR* prsec_sector = m_prsec_sectors->get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    ASM2_ASSERT(prsec_sector != nullptr, "prsec_sector");
    const ASMM_ISECTOR* sector = device != nullptr ? &device->get_sector(POF_SECTOR_TYPE::CORE, x0, x1, {}) : nullptr;
    m_sectors.at(x0, x1).set_security(prsec_sector, sector);
  }
}

void ASM2_PR_REGION2::read_security_data(const std::string& data) {
  std::unique_ptr<PRSEC_ISECTORS> read(prsec_create_sectors());
  // Without the security library the data are skipped, and the region keeps what it had.
  if (read == nullptr) {
    ASM2_ASSERT(!prsec_is_available(), "!prsec_is_available()");
    return;
  }
  // Parsed and checked in a separate object, so that bad data leave the region's present ones in
  // place.
  msg_require(read->parse(data), "sec->parse(data)");
  const ASMMDB_TYPE_GRID_SIZE bounds = m_sectors.get_size();
  for (int index = 0; index < read->get_n_sectors(); ++index) {
    const POF_ITYPE_SECTOR_ID& id = read->get_sector(index).get_id();
    msg_require(id.get_type() == POF_SECTOR_TYPE::CORE, "id.get_type() == POF_ITYPE_SECTOR_ID::SECTOR_TYPE::CORE");
    // The place is an index into the grid below: with an m_num_x0 of 3, an x0 of 3 is refused.
    msg_require(id.get_x0() < bounds.m_num_x0, "id.get_x0() < bounds.num_x0");
    msg_require(id.get_x1() < bounds.m_num_x1, "id.get_x1() < bounds.num_x1");
  }
  for (ASM2_PR_REGION_SECTOR& sector : m_sectors) {
    sector.set_security(nullptr, nullptr);
  }
  m_prsec_sectors = std::move(read);
  for (int index = 0; index < m_prsec_sectors->get_n_sectors(); ++index) {
    PRSEC_ISECTOR& prsec_sector = m_prsec_sectors->get_sector(index);
    m_sectors.at(prsec_sector.get_id().get_x0(), prsec_sector.get_id().get_x1()).set_security(&prsec_sector, nullptr);
  }
}

void ASM2_PR_REGION2::set_revision(const REGION_REVISION* revision) {
  // Only the pointer is kept, so the revision must outlive its use by the region.
  m_revision_data = revision;
  // Data allocated or read after this call are not bound by it, so they must be there first.
  if (m_prsec_sectors) {
    ASM2_ASSERT(revision != nullptr, "m_revision_data");
    msg_require(!revision->prpof_hash.empty(), "m_revision_data->prpof_hash.length() > 0");
    m_prsec_sectors->bind(revision->prpof_hash);
  }
}
