// Analyzers answer questions about one set of regions, and check the regions against each other and against the files
// of a base revision.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "asmmdb_values.h"

class ASM2_IDEVICE;
class ASM2_IPARTITIONS;
class ASM2_IPR_PARTITIONS;
class ASM2_IPR_REGIONS;
class ASM2_IREGIONS;
class ASM2_IREGIONS_BIT_LOOKUP;
class ASMM_IINSTANCE;

// Velshar only.
class ASM2_IREGIONS_CRF_ROUTING_ANALYZER {
 public:
  // The regions that hold the bit, ascending.
  virtual std::vector<int> routing_bit_is_set_for_regions(std::uint32_t bit) = 0;
  virtual bool is_routing_bit_set_for_region(std::uint32_t bit, int region) = 0;

 protected:
  ~ASM2_IREGIONS_CRF_ROUTING_ANALYZER() = default;
};

class ASM2_IREGIONS_ANALYZER {
 public:
  virtual ~ASM2_IREGIONS_ANALYZER() = default;

  // The regions that hold the bit, ascending.
  virtual std::vector<int> bit_is_set_for_regions(POF_SECTOR_TYPE type, int x0, int x1, ASMMDB_TYPE_DPOS position) = 0;

  // Over all sectors. Any kind may be asked; one that the regions have no masks of gives 0.
  virtual unsigned num_bits_set(IASMMDB_PARSE_SECTION_TYPE nspace, int region) = 0;

  // A CRAM or ERAM bit of two PR regions is an input error. ASD regions may share bits, which are only counted.
  virtual void check_conflicts(const ASM2_IPARTITIONS& partitions) = 0;

  // False, after posting why, when a reference file is missing or differs. One that cannot be used is an input error.
  // ASD regions always pass.
  virtual bool verify_regions(ASM2_IDEVICE& device, const ASM2_IPARTITIONS& partitions) = 0;

  // Gives each PR region the bits of those nested in it.
  virtual void merge_regions(const ASM2_IPARTITIONS& partitions) = 0;

  virtual ASM2_IREGIONS_CRF_ROUTING_ANALYZER& get_crf_routing_analyzer() = 0;

  // The finder is borrowed, and null at first.
  virtual void set_bit_location_finder(ASM2_IREGIONS_BIT_LOOKUP* finder) = 0;
  virtual ASM2_IREGIONS_BIT_LOOKUP* get_bit_location_finder() = 0;
};

// Both write their debug lines to `vdebug` and end their error messages with a copy of `vdebug_msg`. They borrow the
// other arguments.
std::unique_ptr<ASM2_IREGIONS_ANALYZER> vantor_create_pr_regions_analyzer(ASMM_IINSTANCE& instance,
                                                                          ASM2_IPR_REGIONS& regions,
                                                                          std::ostream& vdebug, const char* vdebug_msg);
std::unique_ptr<ASM2_IREGIONS_ANALYZER> vantor_create_asd_regions_analyzer(ASM2_IREGIONS& regions, std::ostream& vdebug,
                                                                           const char* vdebug_msg);

// The files of the base revision that the PR analyzer may read to verify the regions: SOFs and mask files.
std::vector<std::string> asm2_pr_base_files(const ASM2_IPR_PARTITIONS& partitions);
