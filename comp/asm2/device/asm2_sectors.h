// First-generation data, seen through the sector interface of the second.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "pof_bases.h"

class PGMIO_IPOF2_DATA;
class PGMIO_IPOF2_METADATA;

// One core sector with the sections OPTIONS, CRAM, CFF and ERAM, whatever sector is asked for. Asking for another
// section, or for what POF_BASES leaves out, is an internal error.
class ASM2_SECTORS : public POF_BASES::SECTORS {
 public:
  // The data must have the four sections, and outlive the view. The metadata is copied, and may be null.
  ASM2_SECTORS(PGMIO_IPOF2_DATA* data, const PGMIO_IPOF2_METADATA* metadata);
  ASM2_SECTORS(const ASM2_SECTORS&) = delete;
  ASM2_SECTORS& operator=(const ASM2_SECTORS&) = delete;

  void copy_metadata(const PGMIO_IPOF2_METADATA& metadata);

  std::string get_creator() const override { return m_creator; }
  std::string get_device() const override { return m_device; }
  std::string get_icd_device() const override { return m_icd_device; }
  std::string get_icd_version() const override { return m_icd_version; }
  std::string get_comment() const override { return m_comment; }
  std::uint32_t get_pofid() const override { return m_pofid; }
  std::string get_project_hash() const override { return m_project_hash; }
  std::uint32_t get_prpof_id() const override { return m_prpof_id; }
  // The first generation has neither.
  const POF_IVSECTIONS& get_vsections() const override { return m_no_vsections; }
  std::string get_bootloader() const override { return {}; }

  const POF_ITYPE_SECTORS& get_type() const override { return m_tsectors; }
  int get_n_sectors() const override { return 1; }
  const POF_ISECTIONS& get_sector(int) const override { return m_sector; }
  const POF_ISECTIONS* get_sector(POF_SECTOR_TYPE, int, int, std::string_view) const override { return &m_sector; }

 private:
  class TSECTION final : public POF_BASES::TSECTION {
   public:
    TSECTION() = default;
    TSECTION(POF_SECTION_TYPE type, int num_bits, int num_bytes)
        : m_type(type), m_num_bytes(num_bytes), m_num_bits(num_bits) {}

    POF_SECTION_TYPE get_section() const override { return m_type; }
    int get_num_bits() const override { return m_num_bits; }
    int get_num_bytes() const override { return m_num_bytes; }
    bool is_empty() const override { return false; }

   private:
    POF_SECTION_TYPE m_type = POF_SECTION_TYPE::MAX_SECTION;
    int m_num_bytes = 0;
    int m_num_bits = -1;
  };

  class SECTION final : public POF_BASES::SECTION {
   public:
    SECTION() = default;
    SECTION(const TSECTION& type, std::uint8_t* data) : m_type(&type), m_data(data) {}

    const POF_ITYPE_SECTION& get_type() const override { return *m_type; }
    const std::uint8_t* get_data() const override { return m_data; }

   private:
    const TSECTION* m_type = nullptr;
    std::uint8_t* m_data = nullptr;
  };

  class TSECTOR_ID final : public POF_BASES::TSECTOR_ID {
   public:
    POF_SECTOR_TYPE get_type() const override { return POF_SECTOR_TYPE::CORE; }
  };

  class TSECTOR final : public POF_BASES::TSECTOR {
   public:
    explicit TSECTOR(const ASM2_SECTORS& view) : m_view(view) {}

    const POF_ITYPE_SECTION* get_section_type(POF_SECTION_TYPE type) const override {
      return &m_view.m_tsections[m_view.get_index(type)];
    }
    const POF_ITYPE_SECTOR_ID& get_id() const override { return m_view.m_sector_id; }
    const std::set<POF_SECTION_TYPE>& get_section_set() const override { return m_view.m_section_set; }

   private:
    const ASM2_SECTORS& m_view;
  };

  class SECTOR final : public POF_BASES::SECTOR {
   public:
    explicit SECTOR(const ASM2_SECTORS& view) : m_view(view) {}

    const POF_ITYPE_SECTIONS& get_type() const override { return m_view.m_tsector; }
    int get_n_sections() const override { return static_cast<int>(m_view.m_section_set.size()); }
    const POF_ISECTION* get_section(POF_SECTION_TYPE type) const override {
      return &m_view.m_sections[m_view.get_index(type)];
    }
    const std::set<POF_SECTION_TYPE>& get_sections() const override { return m_view.m_section_set; }

   private:
    const ASM2_SECTORS& m_view;
  };

  class TSECTORS final : public POF_BASES::TSECTORS {
   public:
    explicit TSECTORS(const ASM2_SECTORS& view) : m_view(view) {}

    int get_n_sectors() const override { return 1; }
    const POF_ITYPE_SECTIONS& get_sector(int) const override { return m_view.m_tsector; }
    const POF_ITYPE_SECTOR_ID& get_sector_id(int) const override { return m_view.m_sector_id; }

   private:
    const ASM2_SECTORS& m_view;
  };

  static constexpr std::size_t NUM_SECTION_TYPES = static_cast<std::size_t>(POF_SECTION_TYPE::ERAM) + 1;

  // Where the two tables hold a section of the view.
  std::size_t get_index(POF_SECTION_TYPE type) const;

  std::array<TSECTION, NUM_SECTION_TYPES> m_tsections;
  std::array<SECTION, NUM_SECTION_TYPES> m_sections;
  std::set<POF_SECTION_TYPE> m_section_set;
  TSECTOR_ID m_sector_id;
  TSECTOR m_tsector{*this};
  SECTOR m_sector{*this};
  TSECTORS m_tsectors{*this};
  POF_VSECTIONS m_no_vsections;

  std::string m_creator;
  std::string m_device;
  std::string m_icd_device;
  std::string m_icd_version;
  std::string m_comment;
  std::uint32_t m_pofid = 0;
  std::string m_project_hash;
  std::uint32_t m_prpof_id = 0;
};

// Such a view, which the caller owns, over data from a file. It takes over both arguments, also when it throws
// MSG_USER_ERROR because the data lacks one of the four sections.
[[nodiscard]] POF_ISECTORS* vantor_create_velshar_sectors(PGMIO_IPOF2_DATA* data, const PGMIO_IPOF2_METADATA* metadata);
