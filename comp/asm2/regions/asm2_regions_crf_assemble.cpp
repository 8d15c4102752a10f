/*
 * Gives each region the CRAM bits of its partition's routing elements on Velshar. The assembler
 * hands the routing object one region's listener at a time, together with a roster of defined bits
 * that is shared by the whole run, and then feeds it the partition's elements. Each element is
 * expanded through its exclusion groups into flat addresses, which are entered in the roster and
 * set in the listener. What a bit already in the roster means, and whether bypass masks are
 * marked, is decided by hooks that the PR variant overrides and the ASD variant leaves empty.
 */
#include "regions/asm2_regions_crf_assemble.h"

#include <cstdint>
#include <ostream>
#include <vector>

#include "asm2_ipartitions.h"
#include "asm2_iroute_info.h"
#include "asmmdb_device.h"
#include "cvtl_bits.h"
#include "msg_check.h"
#include "regions/asm2_iregions.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_analyzer.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_crf_assemble");

namespace {

// The routing bits that some region of this assembly has set already, by flat address in the one CRAM sector.
class DEFINED_BITS {
 public:
  explicit DEFINED_BITS(std::size_t nbits) : m_bytes(cvtl_bytes_for_bits(nbits), 0) {}

  // False when the bit was defined already.
  bool define(std::uint32_t address) {
    // The bound is checked by byte: address 17 falls in byte 2 and needs a roster of at least
    // three bytes.
    ASM2_ASSERT(address / 8 < m_bytes.size(), "byte_address < m_size");
    const bool is_new = !cvtl_get_bit(m_bytes.data(), address);
    cvtl_set_bit(m_bytes.data(), address);
    return is_new;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Takes the routing elements of one region at a time, and sets their bits in it.
class ASM2_REGIONS_CRF_ROUTING {
 public:
  ASM2_REGIONS_CRF_ROUTING(ASM2_IROUTE_INFO& route_info, ASM2_IREGIONS_CRF_ROUTING_ANALYZER& analyzer)
      : m_route_info(route_info), m_analyzer(analyzer) {}
  virtual ~ASM2_REGIONS_CRF_ROUTING() = default;

  // Restarts the counts but not the roster, whose entries from earlier regions are what reveals an
  // overlap. Two null pointers detach the object, after which add_routing_element asserts.
  void begin_region(ASM2_IREGION_CRF_ROUTING_LISTENER* listener, DEFINED_BITS* roster) {
    m_listener = listener;
    m_roster = roster;
    m_num_bits = 0;
    m_num_overlaps = 0;
  }

  void add_routing_element(std::uint32_t gid) {
    ASM2_ASSERT(m_listener != nullptr, "Unknown pr routing listener");
    ASM2_ASSERT(m_roster != nullptr, "Unknown defined bits roster");
    // A global id is a node index with the flag set. In a graph of 100 nodes, 99 with the flag
    // passes, while 100 with the flag and 99 without it are both refused.
    const bool is_node =
        (gid & DYGR_GLOBAL_ID_FLAG) != 0 &&
        (gid & ~DYGR_GLOBAL_ID_FLAG) < static_cast<std::uint32_t>(m_route_info.get_num_nodes(DYGR_FULL_GRAPH));
    msg_require(is_node, "The routing graph has no element %u", gid);
    // Comes before the first bit, since the PR variant resets its state per element here and would
    // otherwise hold this element to the previous one's region.
    begin_element(gid);
    const int ngroups = m_route_info.get_num_exclusion_groups(gid);
    for (int index = 0; index < ngroups; ++index) {
      const int group = m_route_info.get_exclusion_bit_group(gid, index);
      const int nbits = m_route_info.get_num_bits_in_group(gid, group);
      for (int bit = 0; bit < nbits; ++bit) {
        const std::uint32_t address = m_route_info.get_single_bit_flat_address(gid, group, bit);
        // The overlap check has to run before the listener gets the bit. The PR check asks whether
        // the current region holds it already, and would find the bit just set.
        if (!m_roster->define(address)) {
          check_overlap(address);
          // An overlap that passes the check is still set and counted as a bit: an element of four
          // bits with one shared adds 4 to the bits and 1 to the overlaps.
          ++m_num_overlaps;
        }
        m_listener->set_bit_routing(address, true);
        set_auxiliary_bit(gid, group, bit, address);
        ++m_num_bits;
      }
    }
  }

  unsigned get_num_bits() const { return m_num_bits; }
  unsigned get_num_overlaps() const { return m_num_overlaps; }

 protected:
  virtual void begin_element(std::uint32_t /*gid*/) {}
  // A bit that an earlier element defined.
  virtual void check_overlap(std::uint32_t /*address*/) {}
  virtual void set_auxiliary_bit(std::uint32_t /*gid*/, int /*group*/, int /*bit*/, std::uint32_t /*address*/) {}

  ASM2_IREGION_CRF_ROUTING_LISTENER* m_listener = nullptr;
  ASM2_IROUTE_INFO& m_route_info;
  ASM2_IREGIONS_CRF_ROUTING_ANALYZER& m_analyzer;
  DEFINED_BITS* m_roster = nullptr;
  unsigned m_num_bits = 0;
  unsigned m_num_overlaps = 0;
};

// PR regions may share a routing bit with an earlier region only, and all of an element's shared bits with the same
// one. An element with default settings also marks the bits that take its encoded setting in a bypass mask.
class ASM2_PR_CRF_ROUTING final : public ASM2_REGIONS_CRF_ROUTING {
 public:
  using ASM2_REGIONS_CRF_ROUTING::ASM2_REGIONS_CRF_ROUTING;

 private:
  void begin_element(std::uint32_t gid) override {
    m_has_defaults = m_route_info.has_default_settings(gid);
    m_overlapping_region = -1;
  }

  void check_overlap(std::uint32_t address) override {
    msg_require(!m_analyzer.is_routing_bit_set_for_region(address, ASM2_PR_STATIC_REGION),
                "m_analyzer.is_routing_bit_set_for_region(flat_bit_address, ASM2_PR_STATIC_REGION) == false");
    msg_require(!m_listener->is_bit_set_routing(address), "m_listener->is_bit_set_routing(flat_bit_address) == false");
    // The roster says that the bit was taken, so the analyzer must name a holder; an empty answer
    // means that the two disagree.
    const std::vector<int> regions = m_analyzer.routing_bit_is_set_for_regions(address);
    ASM2_ASSERT(!regions.empty(), "regions.size() != 0");
    // The first shared bit picks the region for the whole element. If region 3 holds that bit and
    // region 2 heads the list for the next one, the element is refused.
    if (m_overlapping_region < 0) {
      m_overlapping_region = regions.front();
    }
    msg_require(m_overlapping_region == regions.front(), "(DWORD)overlapping_region == regions.at(0)");
  }

  void set_auxiliary_bit(std::uint32_t gid, int group, int bit, std::uint32_t address) override {
    // The bypass mask is marked in addition to the routing bit, which the caller has set already.
    // The level of the encoded setting chooses between the two masks.
    if (m_has_defaults && m_route_info.use_encoded_setting(gid, group, bit)) {
      const bool is_high = m_route_info.is_encoded_bit_high(gid, group, bit);
      m_listener->set_bit_auxiliary_routing(is_high ? ASM2_PRMASK_KIND::BYPASS_HIGH : ASM2_PRMASK_KIND::BYPASS, address,
                                            true);
    }
  }

  bool m_has_defaults = false;
  int m_overlapping_region = -1;
};

// ASD regions may share any bit, which is only counted.
class ASM2_ASD_CRF_ROUTING final : public ASM2_REGIONS_CRF_ROUTING {
 public:
  using ASM2_REGIONS_CRF_ROUTING::ASM2_REGIONS_CRF_ROUTING;
};

// Serves ASD as well as PR; the two differ only in the routing object that the factory passes in.
class ASM2_PR_CRF_ASSEMBLE final : public ASM2_IREGIONS_CRF_ASSEMBLE {
 public:
  ASM2_PR_CRF_ASSEMBLE(std::unique_ptr<ASM2_REGIONS_CRF_ROUTING> routing, std::ostream& debug)
      : m_routing(std::move(routing)), m_debug(debug) {}

  // The sink holds its own analyzer.
  void assemble(const ASM2_IPARTITIONS& partitions, ASM2_IREGIONS& regions,
                ASM2_IREGIONS_ANALYZER& /*analyzer*/) override {
    // One roster spans the loop, since a roster for each region could not show what regions share.
    // Its size is read from region 0, which must exist.
    DEFINED_BITS roster(cram_bits(regions.get_region(0)));
    for (int index = partitions.get_npartitions() - 1; index >= 0; --index) {
      m_routing->begin_region(&regions.get_region(index).get_crf_routing_listener(), &roster);
      for (const std::uint32_t gid : partitions.get_routing(index)) {
        m_routing->add_routing_element(gid);
      }
      m_debug << "Regions CRF assemble sets " << m_routing->get_num_bits() << " bits for " << partitions.get_name(index)
              << " - " << m_routing->get_num_overlaps() << " overlaps\n";
    }
    // The roster dies with this call, so the routing object, which lives on, must not keep a
    // pointer to it.
    m_routing->begin_region(nullptr, nullptr);
  }

 private:
  // The bit count is data width times address width, so 1000 data bits by 50 addresses make 50000.
  // Two zero widths give an empty roster, in which any definition asserts; one zero alone is
  // refused as inconsistent.
  static std::size_t cram_bits(const ASM2_IREGION& region) {
    const ASMMDB_ITYPE_SECTOR* type = region.get_sector(POF_SECTOR_TYPE::CORE, 0, 0).get_type_sector();
    ASM2_ASSERT(type != nullptr, "m_type_sector != NULL");
    const ASMMDB_ITYPE_SECTION& cram = type->get_bounds().get_section(IASMMDB_PARSE_SECTION_TYPE::CRAM);
    ASM2_ASSERT(cram.get_size() == 2, "Illegal CRAM bounds %d", cram.get_size());
    const std::size_t ndata = cram.get_data_width();
    const std::size_t naddresses = cram.get_address_width();
    ASM2_ASSERT((ndata != 0) == (naddresses != 0),
                "((num_data_bits != 0) && (num_add_bits != 0)) || ((num_data_bits == 0) && (num_add_bits == 0))");
    return ndata * naddresses;
  }

  std::unique_ptr<ASM2_REGIONS_CRF_ROUTING> m_routing;
  std::ostream& m_debug;
};

}  // namespace

std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_pr_crf_assemble(ASM2_IROUTE_INFO& route_info,
                                                                          ASM2_IREGIONS_CRF_ROUTING_ANALYZER& analyzer,
                                                                          std::ostream& debug) {
  return std::make_unique<ASM2_PR_CRF_ASSEMBLE>(std::make_unique<ASM2_PR_CRF_ROUTING>(route_info, analyzer), debug);
}

std::unique_ptr<ASM2_IREGIONS_CRF_ASSEMBLE> vantor_create_asd_crf_assemble(ASM2_IROUTE_INFO& route_info,
                                                                           ASM2_IREGIONS_CRF_ROUTING_ANALYZER& analyzer,
                                                                           std::ostream& debug) {
  return std::make_unique<ASM2_PR_CRF_ASSEMBLE>(std::make_unique<ASM2_ASD_CRF_ROUTING>(route_info, analyzer), debug);
}
