// The layout that a format file describes. It is checked when made and never changes, so sector sets share it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pof_format.pb.h"
#include "pof_io.h"

// The constructors throw MSG_USER_ERROR for a description that is unsound.

class POF_SECTION_LAYOUT final : public POF_ITYPE_SECTION {
 public:
  // The constructor has the last word on the values below: there is no setter, so each getter
  // returns the same value for the life of the object.
  explicit POF_SECTION_LAYOUT(const PB::POF::FORMAT::SECTION& description);

  POF_SECTION_TYPE get_section() const override { return m_type; }
  std::string get_section_name() const override { return m_name; }
  int get_num_bits() const override { return m_num_bits; }
  int get_num_bytes() const override { return m_num_bytes; }
  int get_width0() const override { return m_width0; }
  // A value above 0 is what makes POF_SECTION::get_flags report FLAG_TWO_DIMENSIONAL; with 0 no
  // flag is set.
  int get_width1() const override { return m_width1; }
  // Bits decide here, not bytes, so a section whose bytes are all padding still counts as empty.
  bool is_empty() const override { return m_num_bits == 0; }
  int get_num_subsections() const override { return static_cast<int>(m_subsections.size()); }
  const POF_SUBSECTION* get_subsection(int index) const override;

 private:
  POF_SECTION_TYPE m_type;
  std::string m_name;
  // Can be less than 8 times m_num_bytes. The bits from this count up to the last byte are
  // padding, which POF_SECTION::remove_padding clears.
  int m_num_bits;
  int m_num_bytes;
  int m_width0;
  int m_width1;
  std::vector<POF_SUBSECTION> m_subsections;
};

// Identifies a sector by type, position and fenra_type. The position alone is not enough, because
// several sectors may share one.
class POF_SECTOR_ID final : public POF_ITYPE_SECTOR_ID {
 public:
  POF_SECTOR_ID(POF_SECTOR_TYPE type, int x0, int x1, std::string fenra_type = POF_NO_FENRA_TYPE)
      : m_type(type), m_x0(x0), m_x1(x1), m_fenra_type(std::move(fenra_type)) {}

  POF_SECTOR_TYPE get_type() const override { return m_type; }
  int get_x0() const override { return m_x0; }
  int get_x1() const override { return m_x1; }
  std::string get_fenra_type() const override { return m_fenra_type; }
  const char* get_sector_type_name() const override { return pof_sector_type_name(m_type); }

 private:
  POF_SECTOR_TYPE m_type;
  int m_x0;
  int m_x1;
  std::string m_fenra_type;
};

class POF_SECTOR_LAYOUT final : public POF_ITYPE_SECTIONS {
 public:
  explicit POF_SECTOR_LAYOUT(const PB::POF::FORMAT::SECTOR& description);

  // POF_SMH_SECTORS::create_smh takes null to mean that the sector has no such section, and skips
  // it.
  const POF_SECTION_LAYOUT* get_section_type(POF_SECTION_TYPE type) const override;
  const POF_SECTOR_ID& get_id() const override { return m_id; }
  const std::set<POF_SECTION_TYPE>& get_section_set() const override { return m_section_set; }
  std::string get_module() const override { return m_module; }

  // In ascending order of type.
  const std::vector<POF_SECTION_LAYOUT>& sections() const { return m_sections; }
  // The place of a section among them; -1 for one that the sector lacks.
  int get_section_index(POF_SECTION_TYPE type) const;

 private:
  POF_SECTOR_ID m_id;
  std::string m_module;
  // Each POF_SECTION keeps a pointer to its element here, so the vector must not grow or be
  // reordered once a sector set is built on the layout. Its order is also that of the bytes in
  // memory, in files and in the CRC.
  std::vector<POF_SECTION_LAYOUT> m_sections;
  std::set<POF_SECTION_TYPE> m_section_set;
  // Signed, since -1 has to fit beside the indexes; int8_t allows indexes up to 127.
  std::array<std::int8_t, POF_NUM_SECTION_TYPES> m_section_indexes;
};

// A sector's index here is its index in POF_SECTORS too, whose constructor makes one POF_SECTOR
// per element in the same order. An index found by type and position therefore works on either.
class POF_LAYOUT final : public POF_ITYPE_SECTORS {
 public:
  explicit POF_LAYOUT(const PB::POF::FORMAT& description);

  int get_n_sectors() const override { return static_cast<int>(m_sectors.size()); }
  const POF_SECTOR_LAYOUT& get_sector(int index) const override { return m_sectors.at(index); }
  const POF_SECTOR_ID& get_sector_id(int index) const override { return get_sector(index).get_id(); }
  int get_width0(POF_SECTOR_TYPE type) const override { return get_grid(type).width0; }
  int get_width1(POF_SECTOR_TYPE type) const override { return get_grid(type).width1; }
  int get_sector_index(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const override;
  void get_sector_indexes(POF_SECTOR_TYPE type, int x0, int x1, std::vector<int>& indexes) const override;
  int get_n_sector_dimensions() const override { return static_cast<int>(m_grids.size()); }
  POF_SECTOR_DIMENSION get_sector_dimension(int index) const override { return m_grids.at(index); }
  bool check_bounds(POF_SECTOR_TYPE type, int x0, int x1) const override;

  const std::vector<POF_SECTOR_LAYOUT>& sectors() const { return m_sectors; }
  // The indexes of the sectors at a place, ascending.
  std::span<const int> get_variants(POF_SECTOR_TYPE type, int x0, int x1) const;

 private:
  void add_grid(const PB::POF::FORMAT::GRID& description);
  void add_sector(const PB::POF::FORMAT::SECTOR& description);
  POF_SECTOR_DIMENSION get_grid(POF_SECTOR_TYPE type) const;

  std::vector<POF_SECTOR_DIMENSION> m_grids;
  std::vector<POF_SECTOR_LAYOUT> m_sectors;
  // A place holds more than one index when sectors share it. POF_SECTORS::mark_present_sector
  // walks such a list to leave just one of them present.
  std::unordered_map<std::uint64_t, std::vector<int>> m_variants;  // by place
};

// A copy shares the layout.
class POF_FORMAT final : public POF_IPROTOBUF {
 public:
  // As POF_IIO_FACTORY::create_protobuf.
  POF_FORMAT(std::string_view content, const std::string& name, POF_FILE_KIND kind);

  POF_FILE_KIND get_kind() const override { return m_kind; }
  const POF_LAYOUT& get_type() const override { return *m_layout; }

 private:
  POF_FILE_KIND m_kind;
  // Each POF_SECTORS holds a copy of the format, and this pointer keeps alive the layout that its
  // sectors and sections point into.
  std::shared_ptr<const POF_LAYOUT> m_layout;
};
