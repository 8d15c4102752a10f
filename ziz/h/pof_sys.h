// The contents of a programming file: a set of sectors, each with typed sections of bytes, and the metadata beside
// them.
//
// The POF_ITYPE_ interfaces describe a layout, which never changes; the others hold the bytes. Whatever an object hands
// out belongs to its sector set and stays where it is for the life of the set. An index outside its range throws
// std::out_of_range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export_sys.h"
#include "pof_section_type.h"
#include "pof_sector_type.h"
#include "pof_vsections.h"

CORVANE_PLATFORM_BEGIN

class POF_IPROTOBUF;

// The fenra type of a sector whose place has no variants.
inline constexpr const char* POF_NO_FENRA_TYPE = "N/A";

// Layout

// A part of a section that starts on a byte, such as one scan chain.
struct POF_SUBSECTION {
  int offset = 0;  // in bytes, from the start of the section
  int num_bits = 0;
  int num_bytes = 0;
};

class POF_ITYPE_SECTION {
 public:
  virtual ~POF_ITYPE_SECTION() = default;

  virtual POF_SECTION_TYPE get_section() const = 0;
  // In lower case, such as "cram".
  virtual std::string get_section_name() const = 0;
  virtual int get_num_bits() const = 0;
  virtual int get_num_bytes() const = 0;

  // The address count and the data width of a two-dimensional section; the bit count and 0 of any other.
  virtual int get_width0() const = 0;
  virtual int get_width1() const = 0;
  virtual bool is_empty() const = 0;

  virtual int get_num_subsections() const = 0;
  // Null for an index that names none.
  virtual const POF_SUBSECTION* get_subsection(int index) const = 0;
};

// Where a sector lies: its kind, its place in the grid of that kind, and which variant of that place it is.
class POF_ITYPE_SECTOR_ID {
 public:
  using SECTOR_TYPE = POF_SECTOR_TYPE;

  virtual ~POF_ITYPE_SECTOR_ID() = default;

  virtual POF_SECTOR_TYPE get_type() const = 0;
  virtual int get_x0() const = 0;
  virtual int get_x1() const = 0;
  virtual std::string get_fenra_type() const = 0;
  // The kind's name, such as "CORE".
  virtual const char* get_sector_type_name() const = 0;
};

// The layout of one sector.
class POF_ITYPE_SECTIONS {
 public:
  virtual ~POF_ITYPE_SECTIONS() = default;

  // Null for a section that the sector lacks.
  virtual const POF_ITYPE_SECTION* get_section_type(POF_SECTION_TYPE type) const = 0;
  virtual const POF_ITYPE_SECTOR_ID& get_id() const = 0;
  virtual const std::set<POF_SECTION_TYPE>& get_section_set() const = 0;
  // The name of the sector's type in the device database.
  virtual std::string get_module() const = 0;
};

// The grid of one kind of sector.
struct POF_SECTOR_DIMENSION {
  POF_SECTOR_TYPE type = POF_SECTOR_TYPE::CORE;
  int width0 = 0;
  int width1 = 0;
};

// The layout of a sector set.
class POF_ITYPE_SECTORS {
 public:
  virtual ~POF_ITYPE_SECTORS() = default;

  virtual int get_n_sectors() const = 0;
  virtual const POF_ITYPE_SECTIONS& get_sector(int index) const = 0;
  virtual const POF_ITYPE_SECTOR_ID& get_sector_id(int index) const = 0;

  // How many values x0 and x1 take; 0 for a kind that the device lacks.
  virtual int get_width0(POF_SECTOR_TYPE type) const = 0;
  virtual int get_width1(POF_SECTOR_TYPE type) const = 0;

  // -1 when there is no such sector.
  virtual int get_sector_index(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const = 0;
  // Appends the indexes of all variants of a place, ascending.
  virtual void get_sector_indexes(POF_SECTOR_TYPE type, int x0, int x1, std::vector<int>& indexes) const = 0;

  virtual int get_n_sector_dimensions() const = 0;
  virtual POF_SECTOR_DIMENSION get_sector_dimension(int index) const = 0;
  // Whether the place lies inside the grid of its kind.
  virtual bool check_bounds(POF_SECTOR_TYPE type, int x0, int x1) const = 0;
};

// Turns the coordinates that a bit has in a file into those that it has in the device, where the two differ.
class POF_ISWIZZLE {
 public:
  virtual ~POF_ISWIZZLE() = default;

  virtual void to_device(int x0, int x1, POF_SECTION_TYPE section, std::uint32_t& address, std::uint32_t& data,
                         std::string_view fenra_type) const = 0;
};

// Contents

class POF_IHASH {
 public:
  virtual ~POF_IHASH() = default;

  // The CRC-32 of the section bytes, in order, as they are now.
  virtual std::uint32_t get_value() const = 0;
};

// Bit i of a section is bit i mod 8 of byte i / 8.
class POF_ISECTION {
 public:
  static constexpr std::uint16_t FLAG_TWO_DIMENSIONAL = 1;

  virtual ~POF_ISECTION() = default;

  virtual const POF_ITYPE_SECTION& get_type() const = 0;
  virtual const std::uint8_t* get_data() const = 0;
  virtual std::uint16_t get_flags() const = 0;
  // Clears the bits that lie beyond the section's bit count.
  virtual void remove_padding() = 0;
  // The sum of the bytes, each taken as signed.
  virtual std::uint64_t hash64() const = 0;

  std::uint8_t* get_data() { return const_cast<std::uint8_t*>(std::as_const(*this).get_data()); }
  std::span<const std::uint8_t> bytes() const { return {get_data(), size()}; }
  std::span<std::uint8_t> bytes() { return {get_data(), size()}; }

 private:
  std::size_t size() const { return static_cast<std::size_t>(get_type().get_num_bytes()); }
};

// One sector. Its sections are in ascending order of type.
class POF_ISECTIONS {
 public:
  virtual ~POF_ISECTIONS() = default;

  virtual const POF_ITYPE_SECTIONS& get_type() const = 0;
  virtual int get_n_sections() const = 0;
  virtual const POF_ISECTION& get_section_by_index(int index) const = 0;
  // Null for a section that the sector lacks.
  virtual const POF_ISECTION* get_section(POF_SECTION_TYPE type) const = 0;
  virtual const std::set<POF_SECTION_TYPE>& get_sections() const = 0;
  // May be null.
  virtual const POF_IHASH* get_hash() const = 0;
  // False for a variant that the part does not have. It keeps its sections all the same.
  virtual bool is_present() const = 0;
  // Whether both have the same sections with the same bytes.
  virtual bool operator==(const POF_ISECTIONS& other) const = 0;

  POF_ISECTION& get_section_by_index(int index) {
    return const_cast<POF_ISECTION&>(std::as_const(*this).get_section_by_index(index));
  }
  POF_ISECTION* get_section(POF_SECTION_TYPE type) {
    return const_cast<POF_ISECTION*>(std::as_const(*this).get_section(type));
  }
};

// What a file says about itself. The project hash and the bootloader are raw bytes.
class POF_IMETADATA2 {
 public:
  virtual ~POF_IMETADATA2() = default;

  virtual std::string get_header() const = 0;
  virtual std::string get_creator() const = 0;
  // The part name.
  virtual std::string get_device() const = 0;
  virtual std::string get_icd_device() const = 0;
  virtual std::string get_icd_version() const = 0;
  virtual std::string get_comment() const = 0;
  virtual std::uint32_t get_pofid() const = 0;
  virtual std::string get_region() const = 0;
  virtual std::string get_project_hash() const = 0;
  virtual std::string get_tracelet_crc() const = 0;
  virtual std::string get_encrypted_ip_rilt_code() const = 0;
  // Its elements last until the list is next set or cleared.
  virtual const POF_IVSECTIONS& get_vsections() const = 0;
  virtual std::uint32_t get_jtag_user_code() const = 0;
  virtual std::uint32_t get_crc() const = 0;
  virtual bool has_keyed_hash() const = 0;
  virtual std::uint32_t get_config_scheme() const = 0;
  virtual std::uint32_t get_prpof_id() const = 0;
  virtual std::string get_bootloader() const = 0;

  virtual void set_header(std::string header) = 0;
  virtual void set_creator(std::string creator) = 0;
  virtual void set_device(std::string part_name) = 0;
  virtual void set_icd_device(std::string icd_device) = 0;
  virtual void set_comment(std::string comment) = 0;
  virtual void set_pofid(std::uint32_t pofid) = 0;
  virtual void set_region(std::string region) = 0;
  virtual void set_project_hash(std::string hash) = 0;
  virtual void set_tracelet_crc(std::string crc) = 0;
  virtual void set_encrypted_ip_rilt_code(std::string code) = 0;
  // Replaces the whole list with a copy, data and tags included.
  virtual void set_vsections(const POF_IVSECTIONS& vsections) = 0;
  virtual void clear_vsections() = 0;
  virtual void set_jtag_user_code(std::uint32_t code) = 0;
  virtual void set_crc(std::uint32_t crc) = 0;
  virtual void set_has_keyed_hash(bool has_keyed_hash) = 0;
  virtual void set_config_scheme(std::uint32_t scheme) = 0;
  virtual void set_prpof_id(std::uint32_t id) = 0;
  virtual void set_bootloader(std::span<const std::uint8_t> bootloader) = 0;
};

// All that a SOF or a mask file holds. Different threads may write the bytes of different sections at once.
class POF_ISECTORS : public POF_IMETADATA2 {
 public:
  virtual const POF_ITYPE_SECTORS& get_type() const = 0;
  virtual int get_n_sectors() const = 0;
  virtual const POF_ISECTIONS& get_sector(int index) const = 0;
  // Null when there is no such sector.
  virtual const POF_ISECTIONS* get_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const = 0;

  // The format that lays the set out; null when none does.
  virtual POF_IPROTOBUF* get_pb() = 0;
  virtual const POF_IPROTOBUF* const_get_pb() const = 0;

  // Whether both have the same sectors with the same bytes. Metadata and present marks are not compared.
  virtual bool operator==(const POF_ISECTORS& other) const = 0;
  // A deep copy, which the caller owns; null when the set cannot be copied.
  [[nodiscard]] virtual POF_ISECTORS* copy() const = 0;

  virtual bool check_bounds(POF_SECTOR_TYPE type, int x0, int x1) const = 0;
  virtual bool has_swizzle() const = 0;
  // Both may be null.
  virtual const POF_ISWIZZLE* get_swizzle() const = 0;
  virtual const POF_IHASH* get_hash() const = 0;

  // Marks one variant present and the others of its place absent. False, with nothing changed, when the place has no
  // such variant.
  virtual bool mark_present_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) = 0;
  // Marks all variants of a place absent. False for a place outside the grid.
  virtual bool mark_unused_location(POF_SECTOR_TYPE type, int x0, int x1) = 0;

  POF_ISECTIONS& get_sector(int index) { return const_cast<POF_ISECTIONS&>(std::as_const(*this).get_sector(index)); }
  POF_ISECTIONS* get_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) {
    return const_cast<POF_ISECTIONS*>(std::as_const(*this).get_sector(type, x0, x1, fenra_type));
  }
};

CORVANE_PLATFORM_END
