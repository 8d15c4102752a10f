/*
 * Answers which regions hold a bit, counts the bits in region masks, and compares region masks or
 * device images sector by sector. The comparisons walk the sectors and build an
 * ASM2_SECTOR_MASK_ANALYZER for those that have the section, which does the bit work. Failing
 * sectors feed one FAILURE_MESSAGE, posted after the walk along with a line on the debug stream.
 * The analyzers are given this object, whose `m_reported_bits` spans the comparisons, so that a
 * bit named once need not be named again. The `compare_` methods return true on success, whereas
 * `diff_sectors_section` returns true on an invalid difference.
 */
#include "regions/asm2_regions_analyzer.h"

#include <memory>

#include "asmmdb_device.h"
#include "pof_sys.h"
#include "regions/asm2_core_grid.h"
#include "regions/asm2_regions_analyzer_base.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"
#include "support/asm2_util.h"

ASM2_MODULE("asm2_regions_analyzer");

namespace {

using MESSAGE = std::unique_ptr<MSG_POST>;

// The one message of a failed comparison, made at the first sector that names a bit, with the bits of every failing
// sector. A comparison whose bits were all named by an earlier one fails without a message.
class FAILURE_MESSAGE {
 public:
  template <class MAKE>
  void add(ASM2_SECTOR_MASK_ANALYZER& sector, MAKE make) {
    // Set before the test for messages, so that a sector whose bits were named earlier still fails
    // the comparison. If three sectors fail and only the last two have messages, the second
    // creates the message and the third adds to it.
    m_has_failed = true;
    if (!sector.has_messages()) {
      return;
    }
    if (!m_message) {
      m_message.reset(make());
    }
    sector.attach_messages(*m_message);
  }

  bool has_failed() const { return m_has_failed; }

  void post() {
    if (m_message) {
      // `release` gives the message away and leaves the pointer null, so a second `post` does
      // nothing.
      asm2_post(m_message.release());
    }
  }

 private:
  MESSAGE m_message;
  bool m_has_failed = false;
};

// A sector of the current image, with its place and the reference's sector of the same place.
struct SECTOR_PAIR {
  // The kind as the image knows it; `compare_sectors_section` converts it before asking the
  // database.
  POF_SECTOR_TYPE kind;
  int x0;
  int x1;
  // Always POF_NO_FENRA_TYPE when the walk is limited to CORE sectors.
  std::string fenra_type;
  // Both section pointers are borrowed from the images, so a pair must not be kept longer than
  // they live.
  const POF_ISECTION* ref_section;
  const POF_ISECTION* section;
};

// Calls `visit` for each sector of `sectors` that holds the section, in index order; only CORE ones unless
// `all_kinds`. The caller has made sure that the reference has the same sectors and sections.
template <class VISIT>
void for_each_sector_pair(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors, const POF_ISECTORS& sectors,
                          bool all_kinds, VISIT visit) {
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sectors.get_type().get_sector_id(index);
    // A sector without the section is skipped and is not a failure. Callers that must know whether
    // anything was compared keep a flag of their own.
    if (!sector.get_sections().contains(section) || (!all_kinds && id.get_type() != POF_SECTOR_TYPE::CORE)) {
      continue;
    }
    const std::string fenra_type = all_kinds ? id.get_fenra_type() : POF_NO_FENRA_TYPE;
    // The reference sector is found by type and place, not by index, so the two images may list
    // their sectors in different orders.
    const POF_ISECTIONS* ref_sector = ref_sectors.get_sector(id.get_type(), id.get_x0(), id.get_x1(), fenra_type);
    ASM2_ASSERT(ref_sector != nullptr && ref_sector->get_section(section) != nullptr, "ref_sector");
    visit(SECTOR_PAIR{id.get_type(), id.get_x0(), id.get_x1(), fenra_type, ref_sector->get_section(section),
                      sector.get_section(section)});
  }
}

// Asserts instead of returning null, so callers can pass the result straight to an analyzer.
const ASMMDB_ITYPE_SECTOR& core_sector_type(const ASMMDB_ITYPE_DEVICE& type_device, int x0, int x1) {
  const ASMMDB_ITYPE_SECTOR* type = type_device.get_sectors().get_sector_type(POF_SECTOR_TYPE::CORE, x0, x1);
  ASM2_ASSERT(type != nullptr, "The database has no CORE sector (%d, %d)", x0, x1);
  return *type;
}

}  // namespace

ASM2_REGIONS_ANALYZER::ASM2_REGIONS_ANALYZER(ASM2_IREGIONS& regions, std::ostream& vdebug, const char* vdebug_msg)
    : m_asm2_regions(regions), m_vdebug(vdebug) {
  ASM2_ASSERT(vdebug_msg != nullptr, "vdebug_msg != nullptr");
  m_vdebug_msg = vdebug_msg;
}

bool ASM2_REGIONS_ANALYZER::is_bit_to_report(const ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID& sector,
                                             IASMMDB_PARSE_SECTION_TYPE nspace, std::size_t offset) {
  // `emplace` answers false in `second` for an entry already present, so a bit is accepted the
  // first time and refused afterwards. The key includes the section, so offset 100 in CRAM and
  // offset 100 in ERAM of one sector are two bits. Without a set in `m_reported_bits`, nothing is
  // remembered and the answer is true.
  return !m_reported_bits ||
         m_reported_bits->emplace(sector.get_type(), sector.get_x0(), sector.get_x1(), nspace, offset).second;
}

// The questions

std::vector<int> ASM2_REGIONS_ANALYZER::bit_is_set_for_regions(POF_SECTOR_TYPE type, int x0, int x1,
                                                               ASMMDB_TYPE_DPOS position) {
  // Region numbers come out in ascending order. An empty list means that no region's mask has the
  // bit set, and several entries mean that the masks overlap there.
  std::vector<int> regions;
  for (int region = 0; region < m_asm2_regions.get_nregions(); ++region) {
    if (m_asm2_regions.get_region(region).get_sector(type, x0, x1).get_bit(position)) {
      regions.push_back(region);
    }
  }
  return regions;
}

unsigned ASM2_REGIONS_ANALYZER::num_bits_set(IASMMDB_PARSE_SECTION_TYPE nspace, int region) {
  using enum IASMMDB_PARSE_SECTION_TYPE;
  // Other sections give 0 here, because the sectors of the PR regions assert in `get_mask` for a
  // section that is not one of these three.
  return nspace == CRAM || nspace == ERAM || nspace == HIPI ? count_total_number_of_ones(nspace, region) : 0;
}

unsigned ASM2_REGIONS_ANALYZER::count_total_number_of_ones(IASMMDB_PARSE_SECTION_TYPE nspace, int region) {
  const ASM2_IREGION& counted = m_asm2_regions.get_region(region);
  std::size_t total = 0;
  for (const auto [x0, x1] : asm2_get_core_places(counted.get_type_device())) {
    const ASM2_IREGION_SECTOR& sector = counted.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    if (sector.has_section(nspace)) {
      // A sector whose mask is null adds nothing to the total, just like one without the section.
      if (const ASMM_IMASK* mask = sector.get_mask(nspace)) {
        total += bitwise_count(asm2_bytes_of(*mask));
      }
    }
  }
  return static_cast<unsigned>(total);
}

std::vector<int> ASM2_REGIONS_ANALYZER::routing_bit_is_set_for_regions(std::uint32_t bit) {
  std::vector<int> regions;
  for (int region = 0; region < m_asm2_regions.get_nregions(); ++region) {
    if (is_routing_bit_set_for_region(bit, region)) {
      regions.push_back(region);
    }
  }
  return regions;
}

bool ASM2_REGIONS_ANALYZER::is_routing_bit_set_for_region(std::uint32_t bit, int region) {
  // Only a region with a CRF routing listener can answer this. ASM2_PR_REGION2 fails in
  // `get_crf_routing_listener`, so neither this method nor `routing_bit_is_set_for_regions` may be
  // used on a set of such regions.
  return m_asm2_regions.get_region(region).get_crf_routing_listener().is_bit_set_routing(bit);
}

void ASM2_REGIONS_ANALYZER::report_sector_bits(const ASM2_IREGION& region, const std::string& name) {
  using enum IASMMDB_PARSE_SECTION_TYPE;
  m_vdebug << "Regions Assembler identifies bits for " << name << " in sectors:\n";
  const auto count = [](const ASM2_IREGION_SECTOR& sector, IASMMDB_PARSE_SECTION_TYPE nspace) -> std::size_t {
    const ASMM_IMASK* mask = sector.has_section(nspace) ? sector.get_mask(nspace) : nullptr;
    return mask == nullptr ? 0 : bitwise_count(asm2_bytes_of(*mask));
  };
  for (const auto [x0, x1] : asm2_get_core_places(region.get_type_device())) {
    const ASM2_IREGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    // The CRAM count alone decides whether a sector is listed: one with 0 CRAM bits gets no line,
    // whatever its ERAM count.
    if (const std::size_t cram_bits = count(sector, CRAM); cram_bits > 0) {
      m_vdebug << "    " << ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID(POF_SECTOR_TYPE::CORE, x0, x1) << ": " << cram_bits
               << " CRAM, " << count(sector, ERAM) << " ERAM bits\n";
    }
  }
}

// Region 0 supplies the places, the sector types and the first mask. Masks of the later regions
// reach `visit` in region order, so `later_masks[0]` belongs to region 1; with a single region the
// list is empty.
void ASM2_REGIONS_ANALYZER::for_each_sector_of_regions(IASMMDB_PARSE_SECTION_TYPE nspace, const SECTOR_MASKS& visit) {
  ASM2_IREGION& first = m_asm2_regions.get_region(0);
  for (const auto [x0, x1] : asm2_get_core_places(first.get_type_device())) {
    const ASM2_IREGION_SECTOR& sector = first.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    if (!sector.has_section(nspace)) {
      continue;
    }
    const ASMM_IMASK& first_mask = *sector.get_mask(nspace);
    std::vector<const ASMM_IMASK*> later_masks;
    for (int region = 1; region < m_asm2_regions.get_nregions(); ++region) {
      const ASMM_IMASK* mask =
          m_asm2_regions.get_region(region).get_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_mask(nspace);
      // The working buffer `acc` has the size of region 0's mask, so a visitor that combines the
      // later masks with it byte by byte depends on equal widths.
      ASM2_ASSERT(mask != nullptr && mask->get_width() == first_mask.get_width(),
                  "mask->get_width() == region0_mask->get_width()");
      later_masks.push_back(mask);
    }
    const ASM2_BYTES first_bytes = asm2_bytes_of(first_mask);
    // A copy, so that `visit` can accumulate into it without changing region 0's own mask.
    std::vector<std::uint8_t> acc(first_bytes.begin(), first_bytes.end());
    ASM2_SECTOR_MASK_ANALYZER analyzer({POF_SECTOR_TYPE::CORE, x0, x1}, *sector.get_type_sector(), *this);
    visit(analyzer, acc, later_masks);
  }
}

// The comparisons of regions

bool ASM2_REGIONS_ANALYZER::compare_masks_of_regions(IASMMDB_PARSE_SECTION_TYPE nspace, const ASM2_IREGION& region,
                                                     const std::string& full_name, const MASKS_AT& masks_at) {
  // `region` supplies the places and sector types, while `masks_at` gives the two masks to
  // compare, the reference first. The walk goes on after a failure, so that the one message can
  // carry bits of later failing sectors too. If no sector has the section, the result is true.
  FAILURE_MESSAGE failure;
  for (const auto [x0, x1] : asm2_get_core_places(region.get_type_device())) {
    const ASM2_IREGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
    if (!sector.has_section(nspace)) {
      continue;
    }
    const auto [ref_mask, mask] = masks_at(x0, x1);
    // A mask missing on either side is an internal error and not a mismatch, so it stops here
    // instead of being reported as a failed comparison.
    ASM2_ASSERT(ref_mask != nullptr && mask != nullptr, "The %s masks of CORE sector (%d, %d) are missing", full_name,
                x0, x1);
    ASM2_SECTOR_MASK_ANALYZER analyzer({POF_SECTOR_TYPE::CORE, x0, x1}, *sector.get_type_sector(), *this);
    if (!analyzer.compare_masks(nspace, *ref_mask, *mask, full_name)) {
      failure.add(analyzer, [&] { return MSG_ASM2::E::ASM2_PR_INVALID_MASK(full_name, m_vdebug_msg); });
    }
  }
  if (failure.has_failed()) {
    m_vdebug << "MASK comparison FAILED for " << full_name << " mask!\n";
    failure.post();
    return false;
  }
  m_vdebug << "Compare " << full_name << " mask - looks good\n";
  return true;
}

// `region` alone decides which sectors have the section, so `ref_region` must have a mask wherever
// `region` has the section. The section's name is joined to `name`, which keeps the debug lines
// and messages for CRAM and ERAM apart.
bool ASM2_REGIONS_ANALYZER::compare_region_masks(IASMMDB_PARSE_SECTION_TYPE nspace, const ASM2_IREGION& ref_region,
                                                 const ASM2_IREGION& region, const std::string& name) {
  const std::string full_name = name + " " + ASMMDB_TYPE_NSPACE(nspace).str();
  return compare_masks_of_regions(nspace, region, full_name, [&](int x0, int x1) {
    return std::pair<const ASMM_IMASK*, const ASMM_IMASK*>(
        ref_region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_mask(nspace),
        region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1).get_mask(nspace));
  });
}

// The comparisons of images

bool ASM2_REGIONS_ANALYZER::compare_sectors_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors,
                                                    const POF_ISECTORS& sectors, const std::string& name) {
  // Region 0 serves only to reach the device type; no region mask takes part in this comparison.
  const ASMMDB_ITYPE_DEVICE& type_device = m_asm2_regions.get_region(0).get_type_device();
  FAILURE_MESSAGE failure;
  bool has_compared = false;
  for_each_sector_pair(section, ref_sectors, sectors, true, [&](const SECTOR_PAIR& pair) {
    // The database is asked with the converted kind, while `get_nspace` further down takes the
    // image's own kind, so the two must not be interchanged.
    const POF_SECTOR_TYPE kind = ASM2_UTIL::get_asmmdb_sector(pair.kind);
    // The symbol is looked up by name only when the sector has a tile type; otherwise a
    // default-constructed symbol goes to the database.
    const ASMMDB_SYMBOL tile = pair.fenra_type == POF_NO_FENRA_TYPE
                                   ? ASMMDB_SYMBOL()
                                   : type_device.get_type_factory().get_symbols().find(pair.fenra_type);
    const ASMMDB_ITYPE_SECTOR* type = type_device.get_sectors().get_sector_type(kind, pair.x0, pair.x1, tile);
    ASM2_ASSERT(type != nullptr, "The database has no %s sector (%d, %d) %s", pof_sector_type_name(kind), pair.x0,
                pair.x1, pair.fenra_type);
    ASM2_SECTOR_MASK_ANALYZER analyzer({kind, pair.x0, pair.x1}, *type, *this);
    has_compared = true;
    if (!analyzer.compare_sections(ASM2_UTIL::get_nspace(section, pair.kind), *pair.ref_section, *pair.section, name)) {
      failure.add(analyzer, [&] { return MSG_ASM2::E::ASM2_PR_LOGIC_VERIFICATION_FAIL(name, m_vdebug_msg); });
    }
  });
  if (failure.has_failed()) {
    m_vdebug << "Found BIT DIFFERENCES in " << name << "!\n";
    failure.post();
    return false;
  }
  // If no sector holds the section, nothing is written, so the debug stream does not report a
  // comparison that never ran. The result is still true.
  if (has_compared) {
    m_vdebug << "No bit differences are found in " << name << '\n';
  }
  return true;
}

// Walks CORE sectors only and hands the region's mask to the analyzer together with both sections.
// The region must have a mask in any CORE sector where the image has the section, or the assertion
// stops the walk.
bool ASM2_REGIONS_ANALYZER::compare_sectors_masked_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors,
                                                           const POF_ISECTORS& sectors, const ASM2_IREGION& region,
                                                           const std::string& name) {
  FAILURE_MESSAGE failure;
  for_each_sector_pair(section, ref_sectors, sectors, false, [&](const SECTOR_PAIR& pair) {
    const IASMMDB_PARSE_SECTION_TYPE nspace = ASM2_UTIL::get_nspace(section, pair.kind);
    const ASMM_IMASK* mask = region.get_sector(POF_SECTOR_TYPE::CORE, pair.x0, pair.x1).get_mask(nspace);
    ASM2_ASSERT(mask != nullptr, "The region has no %s mask in CORE sector (%d, %d)", ASMMDB_TYPE_NSPACE(nspace).str(),
                pair.x0, pair.x1);
    ASM2_SECTOR_MASK_ANALYZER analyzer({POF_SECTOR_TYPE::CORE, pair.x0, pair.x1},
                                       core_sector_type(region.get_type_device(), pair.x0, pair.x1), *this);
    if (!analyzer.compare_masked_sections(nspace, *mask, *pair.ref_section, *pair.section, name)) {
      failure.add(analyzer, [&] { return MSG_ASM2::E::ASM2_PR_LOGIC_VERIFICATION_FAIL(name, m_vdebug_msg); });
    }
  });
  if (failure.has_failed()) {
    // The missing blank before "bits" is the text that users know.
    m_vdebug << "Found BIT DIFFERENCES in masked " << name << "bits!\n";
    failure.post();
    return false;
  }
  // This line is written even if no sector held the section, unlike the one in
  // `compare_sectors_section`.
  m_vdebug << "Compare masked " << name << " bits - everything ok\n";
  return true;
}

// The sense of the result is the reverse of the `compare_` methods: a single sector for which
// `diff_sections` answers true makes this method return true, which means failure. Differences
// that the analyzer can account for leave it false.
bool ASM2_REGIONS_ANALYZER::diff_sectors_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors,
                                                 const POF_ISECTORS& sectors, const std::string& name) {
  const ASMMDB_ITYPE_DEVICE& type_device = m_asm2_regions.get_region(0).get_type_device();
  FAILURE_MESSAGE failure;
  bool has_compared = false;
  for_each_sector_pair(section, ref_sectors, sectors, false, [&](const SECTOR_PAIR& pair) {
    ASM2_SECTOR_MASK_ANALYZER analyzer({POF_SECTOR_TYPE::CORE, pair.x0, pair.x1},
                                       core_sector_type(type_device, pair.x0, pair.x1), *this);
    has_compared = true;
    if (analyzer.diff_sections(ASM2_UTIL::get_nspace(section, pair.kind), *pair.ref_section, *pair.section, name)) {
      failure.add(analyzer, [&] { return MSG_ASM2::E::ASM2_PR_LOGIC_VERIFICATION_FAIL(name, m_vdebug_msg); });
    }
  });
  if (failure.has_failed()) {
    m_vdebug << "Found invalid BIT DIFFERENCES in " << name << "!\n";
    failure.post();
    return true;
  }
  // Without a compared sector no line is written, and the result is false, the same as when the
  // differences are accounted for.
  if (has_compared) {
    m_vdebug << "All bit differences in " << name << " are accounted for\n";
  }
  return false;
}
