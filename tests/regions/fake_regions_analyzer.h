// An analyzer that answers from the regions' masks and only records the checks that it is asked for, so that the
// region assemblers can be tried apart from the analyzers' own rules.
#pragma once

#include <vector>

#include "regions/asm2_iregions.h"
#include "regions/asm2_regions_analyzer.h"

class FAKE_REGIONS_ANALYZER final : public ASM2_IREGIONS_ANALYZER, public ASM2_IREGIONS_CRF_ROUTING_ANALYZER {
 public:
  explicit FAKE_REGIONS_ANALYZER(ASM2_IREGIONS& regions) : m_regions(regions) {}

  std::vector<int> bit_is_set_for_regions(POF_SECTOR_TYPE type, int x0, int x1, ASMMDB_TYPE_DPOS position) override {
    std::vector<int> holders;
    for (int region = 0; region < m_regions.get_nregions(); ++region) {
      if (m_regions.get_region(region).get_sector(type, x0, x1).get_bit(position)) {
        holders.push_back(region);
      }
    }
    return holders;
  }

  std::vector<int> routing_bit_is_set_for_regions(std::uint32_t bit) override {
    std::vector<int> holders;
    for (int region = 0; region < m_regions.get_nregions(); ++region) {
      if (is_routing_bit_set_for_region(bit, region)) {
        holders.push_back(region);
      }
    }
    return holders;
  }

  bool is_routing_bit_set_for_region(std::uint32_t bit, int region) override {
    return m_regions.get_region(region).get_crf_routing_listener().is_bit_set_routing(bit);
  }

  unsigned num_bits_set(IASMMDB_PARSE_SECTION_TYPE /*nspace*/, int /*region*/) override { return 0; }
  void check_conflicts(const ASM2_IPARTITIONS& /*partitions*/) override { ++m_nchecks; }
  bool verify_regions(ASM2_IDEVICE& /*device*/, const ASM2_IPARTITIONS& /*partitions*/) override { return true; }
  void merge_regions(const ASM2_IPARTITIONS& /*partitions*/) override {}
  ASM2_IREGIONS_CRF_ROUTING_ANALYZER& get_crf_routing_analyzer() override { return *this; }
  void set_bit_location_finder(ASM2_IREGIONS_BIT_LOOKUP* finder) override { m_finder = finder; }
  ASM2_IREGIONS_BIT_LOOKUP* get_bit_location_finder() override { return m_finder; }

  int m_nchecks = 0;

 private:
  ASM2_IREGIONS& m_regions;
  ASM2_IREGIONS_BIT_LOOKUP* m_finder = nullptr;
};
