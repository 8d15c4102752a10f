// The classes behind the ASD regions, shared by the regions and their sensitivity maps.
#pragma once

#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "pof_smh.h"
#include "regions/asm2_asd_regions.h"
#include "regions/asm2_core_grid.h"

// One CORE sector of a region: the listener's CRAM mask of the region there. A hole in the grid has neither type nor
// mask.
class ASM2_ASD_REGION_SECTOR final : public ASM2_IREGION_SECTOR {
 public:
  void initialize(const ASMMDB_ITYPE_SECTOR* type, ASMM_IMASK* cram_mask);

  const ASMMDB_ITYPE_SECTOR* get_type_sector() const override { return m_type_sector; }
  bool get_bit(ASMMDB_TYPE_DPOS position) const override;
  void set_bit(ASMMDB_TYPE_DPOS position, bool value) override;
  unsigned set_bits(ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names, bool value) override;
  ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const override;

  static constexpr std::uint64_t NOT_FOUND = ~std::uint64_t{0};

  // A set bit of the region in the block's area of the section, picked at random: the data bit in the low half and the
  // address in the high half, or NOT_FOUND.
  std::uint64_t find_set_block_bit(const ASMMDB_ITYPE_PBLOCK& block, IASMMDB_PARSE_SECTION_TYPE nspace) const;

  // Whether the block's area of the section holds a set bit of the region at all, so that a search may end.
  bool has_set_block_bit(const ASMMDB_ITYPE_PBLOCK& block, IASMMDB_PARSE_SECTION_TYPE nspace) const;

 private:
  const ASMMDB_ITYPE_SECTOR* m_type_sector = nullptr;
  ASMM_IMASK* m_cram_mask = nullptr;
};

class ASM2_ASD_REGION final : public ASM2_IASD_REGION, public ASM2_IREGION_CRF_ROUTING_LISTENER {
 public:
  explicit ASM2_ASD_REGION(const ASMMDB_ITYPE_DEVICE& type_device) : m_type_device(type_device) {}

  void initialize(ASMM_IDEVICE& device, int tag, const ASM2_IBIT_LISTENER::IMASKS& masks, int index);

  const ASMMDB_ITYPE_DEVICE& get_type_device() const override { return m_type_device; }
  ASM2_ASD_REGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) override;
  const ASM2_ASD_REGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) const override;
  ASM2_IREGION_CRF_ROUTING_LISTENER& get_crf_routing_listener() override { return *this; }
  int get_tag() const override { return m_tag; }

  void set_bit_routing(std::uint32_t routing_bit, bool value) override;
  bool is_bit_set_routing(std::uint32_t routing_bit) override;
  void set_bit_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit, bool value) override;
  bool is_bit_set_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit) override;

 private:
  // Velshar's one sector, and the position of a routing bit in it.
  std::pair<ASM2_ASD_REGION_SECTOR*, ASMMDB_TYPE_DPOS> routing_position(std::uint32_t routing_bit);

  ASM2_CORE_GRID<ASM2_ASD_REGION_SECTOR> m_region_sectors;
  int m_tag = 0;
  const ASMMDB_ITYPE_DEVICE& m_type_device;
};

// The regions of any family; Velshar's write the map of the first generation, the others that of the second.
class ASM2_ASD_REGIONS : public ASM2_IASD_REGIONS {
 public:
  ASM2_ASD_REGIONS(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks,
                   const ASM2_IASD_PARTITIONS& partitions);

  int get_nregions() const override { return static_cast<int>(m_regions.size()); }
  ASM2_IREGION& get_region(int index) override { return get_asd_region(index); }
  ASM2_ASD_REGION& get_asd_region(int index) override { return *m_regions.at(static_cast<std::size_t>(index)); }

  std::uint32_t generate_smh(const ASM2_IDEVICE& device, const FIO_PATH& path) const override;
  void generate_smh_validation_data(const ASM2_ITYPE_DEVICE& /*type_device*/,
                                    const ASM2_IASD_PARTITIONS& /*partitions*/, int /*count*/) const override {}

 protected:
  const std::vector<std::unique_ptr<ASM2_ASD_REGION>>& regions() const { return m_regions; }

 private:
  std::vector<std::unique_ptr<ASM2_ASD_REGION>> m_regions;
};

class ASM2_ASD_REGIONS2 final : public ASM2_ASD_REGIONS {
 public:
  using ASM2_ASD_REGIONS::ASM2_ASD_REGIONS;

  std::uint32_t generate_smh(const ASM2_IDEVICE& device, const FIO_PATH& path) const override;
  void generate_smh_validation_data(const ASM2_ITYPE_DEVICE& type_device, const ASM2_IASD_PARTITIONS& partitions,
                                    int count) const override;

 private:
  void set_sectors_data(POF_ISMH_SECTORS& sectors) const;
  void create_sensitivity_report(const POF_ISMH& map, int images) const;
  void write_check_points(std::ostream& points, const POF_ISMH_SECTORS& sectors, const ASM2_IASD_PARTITIONS& partitions,
                          int count) const;
};
