// The analyzer of ASD regions. A bit that is critical for several regions belongs to each of them, so overlaps are
// only counted, and there is no base revision to verify against.

#include "regions/asm2_regions_analyzer_base.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_analyzer");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

class ASM2_ASD_REGIONS_ANALYZER final : public ASM2_REGIONS_ANALYZER {
 public:
  using ASM2_REGIONS_ANALYZER::ASM2_REGIONS_ANALYZER;

  // ASD regions have CRAM masks only.
  unsigned num_bits_set(IASMMDB_PARSE_SECTION_TYPE nspace, int region) override {
    return nspace == CRAM ? count_total_number_of_ones(CRAM, region) : 0;
  }

  // The count is costly, so it is made only for a reader of the debug lines.
  void check_conflicts(const ASM2_IPARTITIONS& /*partitions*/) override {
    if (ASM2_IREGIONS_VDEBUG::is_vdebug()) {
      m_vdebug << "  " << num_bits_overlap(CRAM) << " BCM bits are set for 2 or more regions\n";
    }
  }

  bool verify_regions(ASM2_IDEVICE& /*device*/, const ASM2_IPARTITIONS& /*partitions*/) override { return true; }
  void merge_regions(const ASM2_IPARTITIONS& /*partitions*/) override {}

  void account_for_differences(const ASM2_SECTOR_MASK_ANALYZER& /*sector*/, IASMMDB_PARSE_SECTION_TYPE /*nspace*/,
                               ASM2_WRITABLE_BYTES differences) override {
    std::ranges::fill(differences, 0);
  }

  // The bits of that kind that two or more regions hold, each counted once.
  int num_bits_overlap(IASMMDB_PARSE_SECTION_TYPE nspace);
};

int ASM2_ASD_REGIONS_ANALYZER::num_bits_overlap(IASMMDB_PARSE_SECTION_TYPE nspace) {
  std::size_t total = 0;
  for_each_sector_of_regions(nspace, [&](ASM2_SECTOR_MASK_ANALYZER& sector, ASM2_WRITABLE_BYTES acc,
                                         const std::vector<const ASMM_IMASK*>& later_masks) {
    std::vector<std::uint8_t> shared(acc.size());
    std::vector<std::uint8_t> common(acc.size());
    for (const ASMM_IMASK* mask : later_masks) {
      bitwise_and(acc, asm2_bytes_of(*mask), common);
      bitwise_or(shared, common, shared);
      sector.set_defined_bytes(nspace, acc, asm2_bytes_of(*mask), false);
    }
    total += bitwise_count(shared);
  });
  return static_cast<int>(total);
}

}  // namespace

std::unique_ptr<ASM2_IREGIONS_ANALYZER> vantor_create_asd_regions_analyzer(ASM2_IREGIONS& regions, std::ostream& vdebug,
                                                                           const char* vdebug_msg) {
  return std::make_unique<ASM2_ASD_REGIONS_ANALYZER>(regions, vdebug, vdebug_msg);
}
