/*
 * Builds partial-reconfiguration regions and keeps two groups of masks per CORE sector: position
 * masks (CRAM, ERAM, HIPI) that tell which bits belong to the region, and PR masks by kind that
 * mark bits inside it. The factories at the end pick a region class by device family, and the
 * region passes the work to its sectors. A sector takes its position masks through `take_masks`,
 * either borrowed from the bit listener or newly created. This must come first, because the bit
 * operations assert that the masks exist. An empty set of kinds, as in the static region, means no
 * PR masks at all.
 */
#include "regions/asm2_pr_regions.h"

#include <algorithm>
#include <array>
#include <functional>

#include "asm2_ipartitions.h"
#include "asm2_itype_device.h"
#include "dev_sys.h"
#include "gen_names.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_region.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_pr_regions");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using enum ASM2_PRMASK_KIND;

// The order here defines the slots: `m_masks`, `m_owned_masks` and MASK_IS_NEW_TEXTS are indexed
// by it, so with ERAM second, slot 1 is the ERAM one in each of them. A new entry or another order
// has to be carried through to them.
constexpr std::array MASK_KINDS{CRAM, ERAM, HIPI};

// What a sector that is given its masks twice reports, by slot.
constexpr std::array MASK_IS_NEW_TEXTS{"m_cram_mask == NULL", "m_eram_mask == NULL", "m_hipi_mask == NULL"};

// Indexed by the numeric value of the kind, so the order must follow the enumerators. The
// assertion below catches a missing name, but not two that are swapped.
constexpr std::array PRMASK_NAMES{"init_ram",  "freeze",   "freeze_ram", "lutram", "lutram_prev", "freeze_rowclk",
                                  "ram_power", "latchoff", "precfg",     "bypass", "bypass_high"};
static_assert(PRMASK_NAMES.size() == ASM2_PRMASK_TYPE::COUNT);

// What a reconfigurable region holds beside its own bits, by family. The static region holds nothing.
const ASM2_PRMASK_SET s_prmasks_empty;
// These sets decide which PR masks a sector allocates. Velshar holds 7 of the 11 kinds; asking
// such a reconfigurable region for RAM_POWER gives a null mask, and reading or writing a bit of
// that kind asserts.
const ASM2_PRMASK_SET s_velshar_prmasks{INIT_RAM, FREEZE, FREEZE_RAM, LUTRAM, LUTRAM_PREV, BYPASS, BYPASS_HIGH};
const ASM2_PRMASK_SET s_orvik_prmasks{INIT_RAM,  FREEZE,   FREEZE_RAM, LUTRAM, FREEZE_ROWCLK,
                                      RAM_POWER, LATCHOFF, PRECFG,     BYPASS, BYPASS_HIGH};
const ASM2_PRMASK_SET s_other_prmasks{INIT_RAM};

// Turns a kind into its place in `m_auxiliary_masks`. It stops on a value outside 0 to 10, so
// callers can index with the result.
std::size_t kind_index(ASM2_PRMASK_KIND kind) {
  const auto index = static_cast<std::size_t>(kind);
  ASM2_ASSERT(index < ASM2_PRMASK_TYPE::COUNT, "Unknown PR mask type = %d", static_cast<int>(kind));
  return index;
}

// The slot of a kind of position among the sector's own masks; none for any other kind.
std::size_t mask_slot(IASMMDB_PARSE_SECTION_TYPE nspace) {
  // `find` gives the end for a kind that is not listed, so the result is then 3, the size of
  // MASK_KINDS. Callers compare the slot with `m_masks.size()` before they index.
  return static_cast<std::size_t>(std::ranges::find(MASK_KINDS, nspace) - MASK_KINDS.begin());
}

const std::string& family_of(const ASMMDB_ITYPE_DEVICE& type_device) {
  return type_device.get_type_factory().get_family().str();
}

}  // namespace

IASMMDB_PARSE_SECTION_TYPE ASM2_PRMASK_TYPE::get_nspace(ASM2_PRMASK_KIND kind) {
  // Goes through `kind_index` so that an invalid kind asserts instead of being taken for a CRAM
  // one.
  return kind_index(kind) == static_cast<std::size_t>(INIT_RAM) ? ERAM : CRAM;
}

const char* ASM2_PRMASK_TYPE::get_name(ASM2_PRMASK_KIND kind) {
  // Does not assert, unlike `kind_index`, so that it can supply the text of an assertion that is
  // already failing.
  const auto index = static_cast<std::size_t>(kind);
  return index < PRMASK_NAMES.size() ? PRMASK_NAMES[index] : "<UNDEFINED>";
}

// The sectors

void ASM2_PR_REGION_SECTOR::initialize(const ASMM_ISECTOR& sector, const ASM2_IBIT_LISTENER::ISECTOR_MASKS& masks,
                                       unsigned partition, const ASM2_PRMASK_SET& kinds) {
  // Only pointers are stored, so a later `set_bit` writes straight into the listener's masks.
  // `partition` picks the region's own mask among those that the listener keeps for a section.
  take_masks(sector, kinds, [&](std::size_t slot) { return masks.get_mask(MASK_KINDS[slot], partition); });
}

void ASM2_PR_REGION_SECTOR::allocate_all(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds) {
  take_masks(sector, kinds, [&](std::size_t slot) {
    // `create_mask` hands over a new mask, which `m_owned_masks` keeps alive. The raw pointer also
    // goes to `m_masks`, so the bit operations need not know whether a mask is borrowed or owned.
    m_owned_masks[slot].reset(sector.create_mask(MASK_KINDS[slot]));
    return m_owned_masks[slot].get();
  });
}

// A sector without a type, at a hole in the grid, keeps no masks at all.
void ASM2_PR_REGION_SECTOR::take_masks(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds,
                                       const std::function<ASMM_IMASK*(std::size_t slot)>& mask_of) {
  const ASMMDB_ITYPE_SECTOR* type = sector.get_type_ptr();
  if (type == nullptr) {
    return;
  }
  // A sector is initialized once.
  ASM2_ASSERT(m_type_sector == nullptr, "m_type_sector==NULL");
  // Set before `allocate_auxiliary`, which asserts it and reads the section bounds from it. It
  // also marks the sector as taken, so a second call stops at the assertion above.
  m_type_sector = type;
  for (std::size_t slot = 0; slot < MASK_KINDS.size(); ++slot) {
    // A section that the sector type lacks leaves its slot null. `get_mask` then returns null,
    // while `get_bit` and `set_bit` assert.
    if (type->get_bounds().is_defined(MASK_KINDS[slot])) {
      ASM2_ASSERT(m_masks[slot] == nullptr, "%s", MASK_IS_NEW_TEXTS[slot]);
      m_masks[slot] = mask_of(slot);
    }
  }
  allocate_auxiliary(sector, kinds);
}

void ASM2_PR_REGION_SECTOR::allocate_auxiliary(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds) {
  m_auxiliary_masks.clear();
  // The table has a place for each of the 11 kinds, not just for those held, so that the kind's
  // value is the index; places of kinds not held stay null. With no kinds its size is 0, and `at`
  // in the accessors throws.
  m_auxiliary_masks.resize(kinds.empty() ? 0 : ASM2_PRMASK_TYPE::COUNT);
  ASM2_ASSERT(m_type_sector == &sector.get_type(), "m_type_sector == &sector.get_type()");
  for (const ASM2_PRMASK_KIND kind : kinds) {
    const IASMMDB_PARSE_SECTION_TYPE nspace = ASM2_PRMASK_TYPE::get_nspace(kind);
    // INIT_RAM needs an ERAM section, so in a sector without one its place stays null even though
    // the region holds the kind.
    if (m_type_sector->get_bounds().is_defined(nspace)) {
      m_auxiliary_masks[kind_index(kind)].reset(sector.create_mask(nspace));
    }
  }
}

ASMM_IMASK* ASM2_PR_REGION_SECTOR::get_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const {
  const std::size_t slot = mask_slot(nspace);
  ASM2_ASSERT(slot < m_masks.size(), "Unsupported PR Mask nspace %s", ASMMDB_TYPE_NSPACE(nspace).str());
  return m_masks[slot];
}

// Bus bits belong to no region.
bool ASM2_PR_REGION_SECTOR::get_bit(ASMMDB_TYPE_DPOS position) const {
  // Tested first, because BEADBUS has no slot and would fail the assertion below.
  if (position.get_kind() == BEADBUS) {
    return false;
  }
  const std::size_t slot = mask_slot(position.get_kind());
  ASM2_ASSERT(slot < m_masks.size(), "Unsupported PR Mask nspace = %s", position.get_nspace().str());
  ASM2_ASSERT(m_masks[slot] != nullptr, "m_%s_mask != NULL", position.get_nspace().str());
  return m_masks[slot]->get_bit(position);
}

void ASM2_PR_REGION_SECTOR::set_bit(ASMMDB_TYPE_DPOS position, bool value) {
  // Writes to bus bits are dropped silently, in step with `get_bit`, which answers false for them.
  if (position.get_kind() == BEADBUS) {
    return;
  }
  const std::size_t slot = mask_slot(position.get_kind());
  ASM2_ASSERT(slot < m_masks.size(), "Unsupported PR Mask nspace = %s", position.get_nspace().str());
  ASM2_ASSERT(m_masks[slot] != nullptr, "m_%s_mask != NULL", position.get_nspace().str());
  m_masks[slot]->set_bit(position, value);
}

// Resolves the names through the sector type and writes them by `set_bit`. The result counts the
// names, so a bus bit that `set_bit` passes over is included: three names with one on the bus give
// 3.
unsigned ASM2_PR_REGION_SECTOR::set_bits(ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names,
                                         bool value) {
  ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector != NULL");
  for (const ASMMDB_SYMBOL name : bit_names) {
    set_bit(m_type_sector->get_position(block_uid, name), value);
  }
  return static_cast<unsigned>(bit_names.size());
}

ASMM_IMASK* ASM2_PR_REGION_SECTOR::get_pr_mask(ASM2_PRMASK_KIND kind) const {
  return m_auxiliary_masks.at(kind_index(kind)).get();
}

bool ASM2_PR_REGION_SECTOR::get_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position) const {
  const std::size_t index = kind_index(kind);
  // A PR mask covers a single section, so a position from another one would address an unrelated
  // bit. INIT_RAM takes ERAM positions, and the other kinds take CRAM ones.
  ASM2_ASSERT(position.get_kind() == ASM2_PRMASK_TYPE::get_nspace(kind), "Incorrect nspace = %s for PR section = %d",
              position.get_nspace().str(), static_cast<int>(kind));
  const ASMM_IMASK* mask = m_auxiliary_masks.at(index).get();
  ASM2_ASSERT(mask != nullptr, "m_auxiliary_masks[%s] != NULL", ASM2_PRMASK_TYPE::get_name(kind));
  return mask->get_bit(position);
}

void ASM2_PR_REGION_SECTOR::set_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position, bool value) {
  const std::size_t index = kind_index(kind);
  ASM2_ASSERT(position.get_kind() == ASM2_PRMASK_TYPE::get_nspace(kind), "Incorrect nspace = %s for PR section = %d",
              position.get_nspace().str(), static_cast<int>(kind));
  ASMM_IMASK* mask = m_auxiliary_masks.at(index).get();
  ASM2_ASSERT(mask != nullptr, "m_auxiliary_masks[%s] != NULL", ASM2_PRMASK_TYPE::get_name(kind));
  mask->set_bit(position, value);
}

// A strong value is the block's own, so its bit must lie in the region; a weak one may come from a neighbour.
unsigned ASM2_PR_REGION_SECTOR::set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid,
                                            const std::vector<ASMMDB_SYMBOL>& bit_names, IASMMDB::BIT_VALUE value) {
  ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector != NULL");
  const bool bit = asmmdb_is_one(value);
  unsigned written = 0;
  for (const ASMMDB_SYMBOL name : bit_names) {
    const ASMMDB_TYPE_DPOS position = m_type_sector->get_position(block_uid, name);
    // Membership is looked up in the region's position masks, which must therefore be filled
    // before PR bits are written. Given a weak value and four names of which one lies outside the
    // region, three bits are written and the result is 3; a strong value is refused at that one.
    if (asmmdb_is_strong(value)) {
      msg_require(get_bit(position), "get_bit(bit_dpos)");
    } else if (!get_bit(position)) {
      continue;
    }
    set_pr_bit(kind, position, bit);
    ++written;
  }
  return written;
}

// A block's area is written a run of addresses at a time, since the data bits of one address are apart in a mask.
unsigned ASM2_PR_REGION_SECTOR::set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid, bool value) {
  ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector != NULL");
  const IASMMDB_PARSE_SECTION_TYPE nspace = ASM2_PRMASK_TYPE::get_nspace(kind);
  const ASMMDB_ITYPE_PBLOCKS& pblocks = m_type_sector->get_pblocks();
  unsigned written = 0;
  // A block can have several indexes. Those whose pblock has no area in this kind's section are
  // skipped before the mask is fetched, so if none has one the result is 0, even where the sector
  // has no such mask.
  for (const int index : pblocks.get_indexes(block_uid)) {
    msg_require(index >= 0, "Illegal uid = %d", static_cast<int>(block_uid.get_value()));
    const ASMMDB_ITYPE_PBLOCK& pblock = pblocks.get(index);
    if (!pblock.covers(nspace)) {
      continue;
    }
    const ASMMDB_TYPE_AREA area = pblock.get_area(nspace);
    ASM2_ASSERT(area.m_size == 2, "Illegal pr mask = %d", static_cast<int>(kind));
    ASMM_IMASK* mask = get_pr_mask(kind);
    ASM2_ASSERT(mask != nullptr, "m_auxiliary_masks[%s] != NULL", ASM2_PRMASK_TYPE::get_name(kind));
    // For one x, the positions from `m_y` on are consecutive offsets in the mask, so looking up
    // the first is enough for a run of `m_height` bits. An area 3 wide and 4 high takes three
    // fills of 4 bits and adds 12 to the count. The overload with names tests membership in the
    // region; this one does not.
    for (std::uint32_t x = area.m_x; x < area.m_x + area.m_width; ++x) {
      const ASMMDB_TYPE_DPOS first = m_type_sector->get_position(nspace, x, area.m_y);
      ASM2_ASSERT(first.is_valid(), "first.is_valid()");
      bitwise_fill(asm2_bytes_of(*mask), first.get_offset(), area.m_height, value);
      written += area.m_height;
    }
  }
  return written;
}

// The Velshar region

ASM2_PR_REGION::ASM2_PR_REGION(const ASMMDB_ITYPE_DEVICE& type_device, std::string name, bool is_static)
    : m_name(std::move(name)), m_type_device(type_device), m_prmasks(is_static ? s_prmasks_empty : s_velshar_prmasks) {}

// The region consists of the one sector at (0, 0), so it holds a single sector object instead of a
// grid. `index` is the partition number and selects the mask within the listener's sector.
void ASM2_PR_REGION::initialize(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) {
  const ASM2_IBIT_LISTENER::ISECTOR_MASKS* sector_masks = masks.get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  ASM2_ASSERT(sector_masks != nullptr, "sector");
  m_region_sector.initialize(device.get_sector(0, 0, {}), *sector_masks, static_cast<unsigned>(index), m_prmasks);
}

void ASM2_PR_REGION::allocate(ASMM_IDEVICE& device) {
  m_region_sector.allocate_all(device.get_sector(0, 0, {}), m_prmasks);
}

void ASM2_PR_REGION::allocate_security(ASMM_IDEVICE* /*device*/) { ASM2_FAIL("Should not reach here"); }

// Turns a flat routing bit number into a CRAM position through the sector type, which is known
// only after `initialize` or `allocate`; before that the assertion stops the call.
ASMMDB_TYPE_DPOS ASM2_PR_REGION::routing_position(std::uint32_t routing_bit) const {
  const ASMMDB_ITYPE_SECTOR* type = m_region_sector.get_type_sector();
  ASM2_ASSERT(type != nullptr, "&m_region_sector.get_type_sector() != NULL");
  return type->get_position(CRAM, routing_bit);
}

void ASM2_PR_REGION::set_bit_routing(std::uint32_t routing_bit, bool value) {
  m_region_sector.set_bit(routing_position(routing_bit), value);
}

bool ASM2_PR_REGION::is_bit_set_routing(std::uint32_t routing_bit) {
  return m_region_sector.get_bit(routing_position(routing_bit));
}

void ASM2_PR_REGION::set_bit_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit, bool value) {
  // In a static region the sector's table is empty, so going on would throw from `at`. The write
  // is ignored instead, and the matching query below answers false.
  if (!m_prmasks.empty()) {
    m_region_sector.set_pr_bit(kind, routing_position(routing_bit), value);
  }
}

bool ASM2_PR_REGION::is_bit_set_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit) {
  return !m_prmasks.empty() && m_region_sector.get_pr_bit(kind, routing_position(routing_bit));
}

// The second-generation region

ASM2_PR_REGION2::ASM2_PR_REGION2(const ASMMDB_ITYPE_DEVICE& type_device, std::string name, bool is_static,
                                 std::shared_ptr<ASM2_MASK_FORMATS> formats)
    : m_name(std::move(name)), m_type_device(type_device), m_formats(std::move(formats)) {
  // For a static region `m_prmasks` stays default-constructed and so empty. Families other than
  // orvik get INIT_RAM alone.
  if (!is_static) {
    m_prmasks = family_of(type_device) == "orvik" ? s_orvik_prmasks : s_other_prmasks;
  }
}

ASM2_PR_REGION2::~ASM2_PR_REGION2() = default;

// A sector accepts its masks once, so a fresh grid is needed before they are taken again. Masks
// that the former sectors owned go with them, so pointers to those must not be kept across this
// call.
void ASM2_PR_REGION2::reset_sectors() { m_sectors = ASM2_CORE_GRID<ASM2_PR_REGION_SECTOR>(m_type_device); }

void ASM2_PR_REGION2::initialize(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) {
  reset_sectors();
  for (const auto [x0, x1] : asm2_get_core_places(m_type_device)) {
    const ASM2_IBIT_LISTENER::ISECTOR_MASKS* sector_masks = masks.get_sector_masks(POF_SECTOR_TYPE::CORE, x0, x1);
    ASM2_ASSERT(sector_masks != nullptr, "sector");
    m_sectors.at(x0, x1).initialize(device.get_sector(POF_SECTOR_TYPE::CORE, x0, x1, {}), *sector_masks,
                                    static_cast<unsigned>(index), m_prmasks);
  }
}

void ASM2_PR_REGION2::allocate(ASMM_IDEVICE& device) {
  reset_sectors();
  for (const auto [x0, x1] : asm2_get_core_places(m_type_device)) {
    m_sectors.at(x0, x1).allocate_all(device.get_sector(POF_SECTOR_TYPE::CORE, x0, x1, {}), m_prmasks);
  }
}

// Only CORE sectors are in the grid, so another type is refused before the place is looked up;
// otherwise it would get the CORE sector of the same coordinates.
ASM2_IPR_REGION_SECTOR& ASM2_PR_REGION2::get_pr_sector(POF_SECTOR_TYPE type, int x0, int x1) {
  msg_require(type == POF_SECTOR_TYPE::CORE, "Unsupported sector type = %d", static_cast<int>(type));
  return m_sectors.at(x0, x1);
}

const ASM2_IREGION_SECTOR& ASM2_PR_REGION2::get_sector(POF_SECTOR_TYPE type, int x0, int x1) const {
  msg_require(type == POF_SECTOR_TYPE::CORE, "Unsupported sector type = %d", static_cast<int>(type));
  return m_sectors.at(x0, x1);
}

ASM2_IREGION_CRF_ROUTING_LISTENER& ASM2_PR_REGION2::get_crf_routing_listener() { ASM2_FAIL("Should not reach here"); }

// The set

namespace {

std::unique_ptr<ASM2_IPR_REGION> create_region(const ASMMDB_ITYPE_DEVICE& type_device, const std::string& name,
                                               bool is_static, const std::shared_ptr<ASM2_MASK_FORMATS>& formats) {
  // Velshar regions take no format object. For the others the pointer is shared, so regions
  // created with the same `formats` use one instance.
  if (family_of(type_device) == "velshar") {
    return std::make_unique<ASM2_PR_REGION>(type_device, name, is_static);
  }
  return std::make_unique<ASM2_PR_REGION2>(type_device, name, is_static, formats);
}

class ASM2_PR_REGIONS final : public ASM2_IPR_REGIONS {
 public:
  ASM2_PR_REGIONS() = default;

  int get_nregions() const override { return static_cast<int>(m_regions.size()); }
  ASM2_IREGION& get_region(int index) override { return get_pr_region(index); }
  // A negative index becomes a very large one in the cast, so `at` throws for it just as for an
  // index past the end.
  ASM2_IPR_REGION& get_pr_region(int index) override { return *m_regions.at(static_cast<std::size_t>(index)); }

  std::unique_ptr<ASM2_IPR_REGION> create_reference_region(ASMM_IDEVICE& device, const std::string& name,
                                                           bool is_static) const override {
    std::unique_ptr<ASM2_IPR_REGION> region = create_region(device.get_type(), name, is_static, m_formats);
    region->allocate(device);
    return region;
  }

  // The new region has no masks yet: callers chain `initialize` or `allocate` onto the returned
  // reference.
  ASM2_IPR_REGION& add_region(const ASMMDB_ITYPE_DEVICE& type_device, const std::string& name, bool is_static) {
    return *m_regions.emplace_back(create_region(type_device, name, is_static, m_formats));
  }

 private:
  // Shared ownership lets a second-generation region from `create_reference_region` keep the
  // formats alive if the set is destroyed first.
  std::shared_ptr<ASM2_MASK_FORMATS> m_formats = std::make_shared<ASM2_MASK_FORMATS>();
  // Held by pointer, so references to regions stay valid when the vector grows.
  std::vector<std::unique_ptr<ASM2_IPR_REGION>> m_regions;
};

}  // namespace

std::unique_ptr<ASM2_IPR_REGION> vantor_create_pr_region(const ASMMDB_ITYPE_DEVICE& type_device,
                                                         const std::string& name, bool is_static) {
  // With a format object of its own, this region shares no parsed formats with those of a set.
  return create_region(type_device, name, is_static, std::make_shared<ASM2_MASK_FORMATS>());
}

std::unique_ptr<ASM2_IPR_REGIONS> vantor_create_pr_regions(ASMM_IDEVICE& device,
                                                           const ASM2_IBIT_LISTENER::IMASKS& masks,
                                                           const ASM2_IPARTITIONS& partitions) {
  const int count = partitions.get_npartitions();
  ASM2_ASSERT(count > 0, "num_regions");
  const ASM2_IBIT_LISTENER::ISECTOR_MASKS* first = masks.get_sector_masks(POF_SECTOR_TYPE::CORE, 0, 0);
  ASM2_ASSERT(first != nullptr, "sector");
  // The partition number doubles as the mask number in the listener, so the two counts must agree.
  // With three partitions, region 0 takes mask 0 as the static one, and regions 1 and 2 take masks
  // 1 and 2 as reconfigurable ones.
  ASM2_ASSERT(static_cast<unsigned>(count) == first->get_n_masks(CRAM),
              "DWORD(num_regions) == sector->get_n_masks(IASMMDB::NSPACE_TYPE::CRAM)");
  auto regions = std::make_unique<ASM2_PR_REGIONS>();
  for (int index = 0; index < count; ++index) {
    regions->add_region(device.get_type(), partitions.get_name(index), index == 0).initialize(device, masks, index);
  }
  return regions;
}

std::unique_ptr<ASM2_IPR_REGIONS> vantor_create_empty_regions(ASMM_IDEVICE& device, int count) {
  auto regions = std::make_unique<ASM2_PR_REGIONS>();
  // A count of 0 gives an empty set, without the assertion that `vantor_create_pr_regions` makes.
  for (int index = 0; index < count; ++index) {
    regions->add_region(device.get_type(), "", index == 0).allocate(device);
  }
  return regions;
}

void asm2_check_file_device(const std::string& file_part, const ASM2_ITYPE_DEVICE& type_device,
                            const std::string& path) {
  const DEV_PART_MANAGER parts;
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(file_part);
  const DEV_PART_ENUM own_part = dstr_get_dev_part_enum_by_string(type_device.get_part_name());
  // The generic part is refused before its device is looked up. Testing the device first keeps the
  // two messages apart: only a different part of the same device gets as far as the second test.
  if (part == DEV_PART_GENERIC || parts.get_device_of(part) != parts.get_device_of(own_part)) {
    throw asm2_read_failure(path, "It belongs to part " + gen_shown_name(file_part) + " of another device.");
  }
  // Parts of one device may differ in their variants, as the Tcl package holds them apart; the catalogue knows each
  // part by any of its names.
  if (part != own_part) {
    throw asm2_read_failure(path, "It belongs to part " + gen_shown_name(file_part) + ", not to the design's part " +
                                      gen_shown_name(type_device.get_part_name()) + '.');
  }
}
