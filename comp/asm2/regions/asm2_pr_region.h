// The two generations of PR regions, and their sectors. Their mask files and security data are implemented beside,
// in files of their own.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pgmio_pof2.h"
#include "pof_io.h"
#include "prsec_sys.h"
#include "regions/asm2_core_grid.h"
#include "regions/asm2_pr_regions.h"

using ASM2_PRMASK_SET = std::set<ASM2_PRMASK_KIND>;

// The device's format files of the mask files and of the debug dumps, each parsed when it is first needed. The regions
// of one assembly share them.
class ASM2_MASK_FORMATS {
 public:
  // A format file that is missing or does not parse is an input error.
  const POF_IPROTOBUF& get(const ASM2_ITYPE_DEVICE& type_device, POF_FILE_KIND kind);

 private:
  std::map<POF_FILE_KIND, std::unique_ptr<POF_IPROTOBUF>> m_formats;
};

// The masks of one CORE sector of a region. It owns its auxiliary masks, its mask of the vectors' bits, and its CRAM,
// ERAM and HIPI masks unless it borrowed those from the bit listener.
class ASM2_PR_REGION_SECTOR final : public ASM2_IPR_REGION_SECTOR, public ASM2_REGIONS_IVECTOR_LISTENER {
 public:
  // Either of these once. A sector without a type keeps no masks.
  void initialize(const ASMM_ISECTOR& sector, const ASM2_IBIT_LISTENER::ISECTOR_MASKS& masks, unsigned partition,
                  const ASM2_PRMASK_SET& kinds);
  void allocate_all(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds);

  // The sector's vectors go to `prsec_sector`, which the region owns. Given a device sector, a mask of their bits
  // is kept too.
  void set_security(PRSEC_ISECTOR* prsec_sector, const ASMM_ISECTOR* sector);
  PRSEC_ISECTOR* get_prsec_sector() const { return m_prsec_sector; }
  ASMM_IMASK* get_vectors_mask() const { return m_vectors_mask.get(); }

  const ASMMDB_ITYPE_SECTOR* get_type_sector() const override { return m_type_sector; }
  bool get_bit(ASMMDB_TYPE_DPOS position) const override;
  void set_bit(ASMMDB_TYPE_DPOS position, bool value) override;
  unsigned set_bits(ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names, bool value) override;
  ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE nspace) const override;

  bool get_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position) const override;
  void set_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position, bool value) override;
  unsigned set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid, bool value) override;
  unsigned set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid, const std::vector<ASMMDB_SYMBOL>& bit_names,
                       IASMMDB::BIT_VALUE value) override;
  ASMM_IMASK* get_pr_mask(ASM2_PRMASK_KIND kind) const override;

  const PRSEC_IVECTORS* get_vectors() const override { return m_vectors; }
  ASM2_REGIONS_IVECTOR_LISTENER* get_vector_listener() override;
  void add_vector(const ASMMDB_TYPE_DPOS* positions, int count) override;

 private:
  // The CRAM, ERAM and HIPI masks that the sector type has, from `mask_of` by slot.
  void take_masks(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds,
                  const std::function<ASMM_IMASK*(std::size_t slot)>& mask_of);
  void allocate_auxiliary(const ASMM_ISECTOR& sector, const ASM2_PRMASK_SET& kinds);

  // The CRAM, ERAM and HIPI masks, and their owners where they are the sector's own.
  std::array<ASMM_IMASK*, 3> m_masks{};
  std::array<std::unique_ptr<ASMM_IMASK>, 3> m_owned_masks;
  std::vector<std::unique_ptr<ASMM_IMASK>> m_auxiliary_masks;  // by kind: none, or one for each

  PRSEC_ISECTOR* m_prsec_sector = nullptr;
  PRSEC_IVECTORS* m_vectors = nullptr;
  std::unique_ptr<ASMM_IMASK> m_vectors_mask;
  const ASMMDB_ITYPE_SECTOR* m_type_sector = nullptr;
};

// A Velshar region: the device's one sector, whose routing bits the region hears itself. Its files are POF2 mask files.
class ASM2_PR_REGION final : public ASM2_IPR_REGION, public ASM2_IREGION_CRF_ROUTING_LISTENER {
 public:
  ASM2_PR_REGION(const ASMMDB_ITYPE_DEVICE& type_device, std::string name, bool is_static);

  const ASMMDB_ITYPE_DEVICE& get_type_device() const override { return m_type_device; }
  ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE /*type*/, int /*x0*/, int /*x1*/) override { return m_region_sector; }
  const ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE /*type*/, int /*x0*/, int /*x1*/) const override {
    return m_region_sector;
  }
  ASM2_IREGION_CRF_ROUTING_LISTENER& get_crf_routing_listener() override { return *this; }

  void allocate(ASMM_IDEVICE& device) override;
  void allocate_security(ASMM_IDEVICE* device) override;
  void initialize(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) override;
  ASM2_IPR_REGION_SECTOR& get_pr_sector(POF_SECTOR_TYPE /*type*/, int /*x0*/, int /*x1*/) override {
    return m_region_sector;
  }
  ASM2_IPR_REGION_SECTOR& get_pr_sector(int /*x0*/, int /*x1*/) override { return m_region_sector; }

  std::unique_ptr<POF_ISECTORS> read_msf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) override;
  bool write_msf(ASM2_IDEVICE& device, const FIO_PATH& path) const override;
  std::unique_ptr<POF_ISECTORS> read_pmsf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) override;
  bool write_pmsf(ASM2_IDEVICE& device, const FIO_PATH& path) const override;

  const ASM2_PRMASK_SET& get_pr_masks() const override { return m_prmasks; }
  const std::string& get_name() const override { return m_name; }
  void set_revision(const REGION_REVISION* revision) override { m_revision_data = revision; }
  const REGION_REVISION* get_revision() const override { return m_revision_data; }

  void set_bit_routing(std::uint32_t routing_bit, bool value) override;
  bool is_bit_set_routing(std::uint32_t routing_bit) override;
  void set_bit_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit, bool value) override;
  bool is_bit_set_auxiliary_routing(ASM2_PRMASK_KIND kind, std::uint32_t routing_bit) override;

 private:
  using SECTION = PGMIO_IPOF2_BITSDESC::section_t;

  ASMMDB_TYPE_DPOS routing_position(std::uint32_t routing_bit) const;

  void set_pof_data(const ASM2_ITYPE_DEVICE& type_device, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_MASK& mask) const;
  void dump_troubleshoot_data(const ASM2_ITYPE_DEVICE& type_device, const PGMIO_IPOF2_IO& io,
                              const PGMIO_IPOF2_METADATA& metadata, const FIO_PATH& path) const;
  void set_region_data(const PGMIO_IPOF2_MASK& mask, const std::string& file);
  // False for a section that the file lacks.
  static bool set_mask_data(ASMM_IMASK* region_mask, const PGMIO_IPOF2_MASK& mask, SECTION id);

  std::string m_name;
  ASM2_PR_REGION_SECTOR m_region_sector;
  const REGION_REVISION* m_revision_data = nullptr;
  const ASMMDB_ITYPE_DEVICE& m_type_device;
  const ASM2_PRMASK_SET& m_prmasks;
};

// A region of a second-generation device: every CORE sector, with security data where the region has one. Its files
// are sector files laid out by the format files.
class ASM2_PR_REGION2 final : public ASM2_IPR_REGION {
 public:
  ASM2_PR_REGION2(const ASMMDB_ITYPE_DEVICE& type_device, std::string name, bool is_static,
                  std::shared_ptr<ASM2_MASK_FORMATS> formats);
  ~ASM2_PR_REGION2() override;

  const ASMMDB_ITYPE_DEVICE& get_type_device() const override { return m_type_device; }
  ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) override { return get_pr_sector(type, x0, x1); }
  const ASM2_IREGION_SECTOR& get_sector(POF_SECTOR_TYPE type, int x0, int x1) const override;
  ASM2_IREGION_CRF_ROUTING_LISTENER& get_crf_routing_listener() override;

  void allocate(ASMM_IDEVICE& device) override;
  void allocate_security(ASMM_IDEVICE* device) override;
  void initialize(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) override;
  ASM2_IPR_REGION_SECTOR& get_pr_sector(POF_SECTOR_TYPE type, int x0, int x1) override;
  ASM2_IPR_REGION_SECTOR& get_pr_sector(int x0, int x1) override { return m_sectors.at(x0, x1); }

  std::unique_ptr<POF_ISECTORS> read_msf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) override;
  bool write_msf(ASM2_IDEVICE& device, const FIO_PATH& path) const override;
  std::unique_ptr<POF_ISECTORS> read_pmsf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) override;
  bool write_pmsf(ASM2_IDEVICE& device, const FIO_PATH& path) const override;

  const ASM2_PRMASK_SET& get_pr_masks() const override { return m_prmasks; }
  const std::string& get_name() const override { return m_name; }
  void set_revision(const REGION_REVISION* revision) override;
  const REGION_REVISION* get_revision() const override { return m_revision_data; }

  // Null for a region without security data.
  PRSEC_ISECTORS* get_prsec_sectors() const { return m_prsec_sectors.get(); }

  // Takes the security data of a mask file in place of any that the region had. Without security support the region
  // keeps what it has.
  void read_security_data(const std::string& data);

 private:
  // Rebuilds the grid, so that both start afresh.
  void reset_sectors();

  // Without full design data, an MSF.
  bool write_sectors(ASM2_IDEVICE& device, bool is_pmsf, const FIO_PATH& path) const;
  void set_sectors_data(POF_ISECTORS& sectors, const POF_ISECTORS* full_sectors) const;
  void fill_section(const ASM2_PR_REGION_SECTOR& sector, POF_SECTION_TYPE type, std::span<std::uint8_t> bytes,
                    bool is_pmsf, const POF_ISECTIONS* full) const;
  void set_revision_data(POF_ISECTORS& sectors, bool is_pmsf) const;
  void write_masks_to_sofs(ASM2_IDEVICE& device, const FIO_PATH& path) const;

  std::unique_ptr<POF_ISECTORS> read_sectors(const ASM2_ITYPE_DEVICE& type_device, POF_FILE_KIND kind,
                                             const FIO_PATH& path);
  void set_region_data(const POF_ISECTORS& sectors);

  ASM2_CORE_GRID<ASM2_PR_REGION_SECTOR> m_sectors;
  std::string m_name;
  const REGION_REVISION* m_revision_data = nullptr;
  std::unique_ptr<PRSEC_ISECTORS> m_prsec_sectors;
  const ASMMDB_ITYPE_DEVICE& m_type_device;
  ASM2_PRMASK_SET m_prmasks;
  std::shared_ptr<ASM2_MASK_FORMATS> m_formats;
};
