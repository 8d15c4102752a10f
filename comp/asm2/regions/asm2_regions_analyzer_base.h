// What the analyzers of PR and ASD regions share: the questions about a region set, the comparisons of region masks and
// of SOF images, and the object that compares the bytes of one sector and names every bit that differs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pof_section_type.h"
#include "regions/asm2_iregions.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_regions_analyzer.h"

class MSG_POST;
class POF_ISECTION;
class POF_ISECTORS;
class PRSEC_IVECTORS;
class ASM2_REGIONS_ANALYZER;

// Compares the bytes of one sector, and collects a message for each bit that fails, to be attached to the message of
// the whole comparison. It lives for one sector.
class ASM2_SECTOR_MASK_ANALYZER {
 public:
  // Prints as "CORE(3,12)". Kinds that the database has no sectors of are "<UNDEFINED>".
  class SECTOR_ID final : public ASMMDB_ITYPE_SECTOR_ID {
   public:
    SECTOR_ID(POF_SECTOR_TYPE type, int x0, int x1) : m_type(type), m_x0(x0), m_x1(x1) {}

    POF_SECTOR_TYPE get_type() const override { return m_type; }
    int get_x0() const override { return m_x0; }
    int get_x1() const override { return m_x1; }
    ASMMDB_SYMBOL get_fenra_type() const override { return {}; }
    const char* get_sector_type_name() const override;

   private:
    POF_SECTOR_TYPE m_type;
    int m_x0;
    int m_x1;
  };

  ASM2_SECTOR_MASK_ANALYZER(const SECTOR_ID& sector_id, const ASMMDB_ITYPE_SECTOR& sector_type,
                            ASM2_REGIONS_ANALYZER& analyzer);
  ASM2_SECTOR_MASK_ANALYZER(const ASM2_SECTOR_MASK_ANALYZER&) = delete;
  ASM2_SECTOR_MASK_ANALYZER& operator=(const ASM2_SECTOR_MASK_ANALYZER&) = delete;
  ~ASM2_SECTOR_MASK_ANALYZER();

  const SECTOR_ID& get_sector_id() const { return m_sector_id; }

  // 0 for a kind that the sector lacks.
  std::size_t get_num_bytes(IASMMDB_PARSE_SECTION_TYPE nspace) const;
  ASMMDB_TYPE_DPOS get_dpos_offset(IASMMDB_PARSE_SECTION_TYPE nspace, std::uint32_t offset) const;
  // Where the bit comes from, as far as the bit location finder knows, and its address.
  std::string locate_source_of_bit(IASMMDB_PARSE_SECTION_TYPE nspace, std::uint32_t offset) const;
  // "CORE(0,0) CRAM <data=9 add=7>".
  std::string address_of_bit(IASMMDB_PARSE_SECTION_TYPE nspace, std::uint32_t offset) const;

  // The reference comes first; `compare_masks` takes it from a file, and refuses it as damaged when it sets a bit
  // that the part does not have. The comparisons answer true when nothing differs; `diff_sections` answers true when a
  // difference is not accounted for. Only `diff_sections` looks beyond the first byte that differs in the sector.
  bool compare_masks(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& ref_data, const ASMM_IMASK& data,
                     const std::string& name);
  bool compare_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data, const POF_ISECTION& data,
                        const std::string& name);
  // Only the bits inside the mask must be equal. Every byte that differs is reported.
  bool compare_masked_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& mask, const POF_ISECTION& ref_data,
                               const POF_ISECTION& data, const std::string& name);
  bool diff_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data, const POF_ISECTION& data,
                     const std::string& name);

  // ORs the mask into the accumulator. With `check_overlap`, a bit that both hold is the input error that names it and
  // the first two regions that hold it.
  void set_defined_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_WRITABLE_BYTES acc, ASM2_BYTES mask,
                         bool check_overlap);

  // Lists the first differences on `out`. Sets of another type or of other sizes are an input error.
  bool compare_vectors(const PRSEC_IVECTORS& ref_vectors, const PRSEC_IVECTORS& vectors, const std::string& name,
                       std::ostream& out);

  // Hands over the messages collected so far.
  void attach_messages(MSG_POST& parent);
  bool has_messages() const { return !m_msgs.empty(); }

 private:
  bool compare_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES ref, ASM2_BYTES data, const std::string& name);
  bool compare_masked_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES mask, ASM2_BYTES ref, ASM2_BYTES data,
                            const std::string& name);
  bool diff_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES ref, ASM2_BYTES data);
  void refuse_bits_of_no_part(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& ref_data, ASM2_BYTES data,
                              const std::string& name) const;
  void analyze_mask_compare_failure(IASMMDB_PARSE_SECTION_TYPE nspace, std::size_t index, std::uint8_t ref_byte,
                                    std::uint8_t data_byte, const std::string& name);
  void add_bit_error(IASMMDB_PARSE_SECTION_TYPE nspace, std::size_t offset, bool ref_bit, bool bit);

  // The byte count of a section, which the database and the file must agree on.
  std::size_t check_section(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data,
                            const POF_ISECTION& data) const;

  SECTOR_ID m_sector_id;
  const ASMMDB_ITYPE_SECTOR& m_sector_type;
  ASM2_REGIONS_ANALYZER& m_analyzer;
  std::vector<std::unique_ptr<MSG_POST>> m_msgs;
};

// The shared part of every analyzer. It borrows the region set, which outlives it.
class ASM2_REGIONS_ANALYZER : public ASM2_IREGIONS_ANALYZER, public ASM2_IREGIONS_CRF_ROUTING_ANALYZER {
 public:
  ASM2_REGIONS_ANALYZER(ASM2_IREGIONS& regions, std::ostream& vdebug, const char* vdebug_msg);

  std::vector<int> bit_is_set_for_regions(POF_SECTOR_TYPE type, int x0, int x1, ASMMDB_TYPE_DPOS position) override;
  unsigned num_bits_set(IASMMDB_PARSE_SECTION_TYPE nspace, int region) override;
  ASM2_IREGIONS_CRF_ROUTING_ANALYZER& get_crf_routing_analyzer() override { return *this; }
  void set_bit_location_finder(ASM2_IREGIONS_BIT_LOOKUP* finder) override { m_bit_location_finder = finder; }
  ASM2_IREGIONS_BIT_LOOKUP* get_bit_location_finder() override { return m_bit_location_finder; }

  std::vector<int> routing_bit_is_set_for_regions(std::uint32_t bit) override;
  bool is_routing_bit_set_for_region(std::uint32_t bit, int region) override;

  // Clears from `differences`, the bits of a section in which preserved logic differs from the base revision, those
  // that are accounted for.
  virtual void account_for_differences(const ASM2_SECTOR_MASK_ANALYZER& sector, IASMMDB_PARSE_SECTION_TYPE nspace,
                                       ASM2_WRITABLE_BYTES differences) = 0;

  std::ostream& get_vdebug() { return m_vdebug; }

  // Whether a failing bit is to be named: always, but within one report per bit only the first time.
  bool is_bit_to_report(const ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID& sector, IASMMDB_PARSE_SECTION_TYPE nspace,
                        std::size_t offset);

  // The ones of a region's masks of that kind, over all sectors.
  unsigned count_total_number_of_ones(IASMMDB_PARSE_SECTION_TYPE nspace, int region);

  // Lists, for each sector in which the region has CRAM bits, how many CRAM and ERAM bits it has.
  void report_sector_bits(const ASM2_IREGION& region, const std::string& name);

  // The reference comes first. Each failure is posted as one message, with a sub-message for each failing bit.
  bool compare_region_masks(IASMMDB_PARSE_SECTION_TYPE nspace, const ASM2_IREGION& ref_region,
                            const ASM2_IREGION& region, const std::string& name);
  bool compare_sectors_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors, const POF_ISECTORS& sectors,
                               const std::string& name);
  bool compare_sectors_masked_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors,
                                      const POF_ISECTORS& sectors, const ASM2_IREGION& region, const std::string& name);
  // True, unlike the others, when a difference is not accounted for.
  bool diff_sectors_section(POF_SECTION_TYPE section, const POF_ISECTORS& ref_sectors, const POF_ISECTORS& sectors,
                            const std::string& name);

 protected:
  // The reference's and the current mask of a sector of the region; the walk skips places where the region lacks
  // `nspace`.
  using MASKS_AT = std::function<std::pair<const ASMM_IMASK*, const ASMM_IMASK*>(int x0, int x1)>;
  bool compare_masks_of_regions(IASMMDB_PARSE_SECTION_TYPE nspace, const ASM2_IREGION& region,
                                const std::string& full_name, const MASKS_AT& masks_at);

  // For each CORE sector in which region 0 has `nspace`: the sector, a copy of region 0's mask there, and the masks of
  // the later regions, which have its width.
  using SECTOR_MASKS = std::function<void(ASM2_SECTOR_MASK_ANALYZER& sector, ASM2_WRITABLE_BYTES acc,
                                          const std::vector<const ASMM_IMASK*>& later_masks)>;
  void for_each_sector_of_regions(IASMMDB_PARSE_SECTION_TYPE nspace, const SECTOR_MASKS& visit);

  // While one lives, a bit that a comparison has named is not named again by a later one: the checks of one base SOF
  // look at the same bits in several ways, and a bit that differs is one fact.
  class ONE_REPORT_PER_BIT {
   public:
    explicit ONE_REPORT_PER_BIT(ASM2_REGIONS_ANALYZER& analyzer) : m_analyzer(analyzer) {
      m_analyzer.m_reported_bits.emplace();
    }
    ~ONE_REPORT_PER_BIT() { m_analyzer.m_reported_bits.reset(); }
    ONE_REPORT_PER_BIT(const ONE_REPORT_PER_BIT&) = delete;
    ONE_REPORT_PER_BIT& operator=(const ONE_REPORT_PER_BIT&) = delete;

   private:
    ASM2_REGIONS_ANALYZER& m_analyzer;
  };

  ASM2_IREGIONS& m_asm2_regions;
  ASM2_IREGIONS_BIT_LOOKUP* m_bit_location_finder = nullptr;
  std::ostream& m_vdebug;
  std::string m_vdebug_msg;

 private:
  // The sector's kind, x0 and x1, the kind of bits and the offset of each bit named so far; none outside a
  // ONE_REPORT_PER_BIT.
  using BIT = std::tuple<POF_SECTOR_TYPE, int, int, IASMMDB_PARSE_SECTION_TYPE, std::size_t>;
  std::optional<std::set<BIT>> m_reported_bits;
};
