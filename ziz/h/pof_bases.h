// Defaults for the interfaces of pof_sys.h, for a view that supports only some of their operations.
#pragma once

#include "export_sys.h"
#include "msg_check.h"
#include "pof_sys.h"

// Stands in for the layout and content interfaces of programming files, so that a concrete view
// defines only what it can answer. Every class leaves some pure virtual functions of its interface
// open, chiefly the type, the counts and the access to sectors or sections, and so stays abstract
// until a derived class supplies them. The other operations fall into two groups. Where the
// interface has a value for "none", or a neutral answer exists, the default returns it; elsewhere
// the call ends in not_implemented, which reports an internal error. No class here holds any
// state.
CORVANE_PLATFORM_BEGIN

namespace POF_BASES {

// The default argument is evaluated where the call stands, so the reported line is that of the
// stub that was reached. Because of noreturn, stubs with a result, even a reference, need no
// return statement; the report must therefore never come back.
[[noreturn]] inline void not_implemented(int line = __builtin_LINE()) {
  MSG_INTERNAL_ERROR::report("not implemented", "ASM2", "h/pof_sys", line);
}

class TSECTION : public POF_ITYPE_SECTION {
 public:
  std::string get_section_name() const override { not_implemented(); }
  // -1 is no possible width, unlike the 0 that a one-dimensional section gives for its second
  // width. A view whose callers compute with widths must override both.
  int get_width0() const override { return -1; }
  int get_width1() const override { return -1; }
  int get_num_subsections() const override { return 0; }
  const POF_SUBSECTION* get_subsection(int) const override { return nullptr; }
};

class TSECTOR_ID : public POF_ITYPE_SECTOR_ID {
 public:
  // Places the sector at (0, 0) without variants, so a view of a single sector need only supply
  // its kind.
  int get_x0() const override { return 0; }
  int get_x1() const override { return 0; }
  std::string get_fenra_type() const override { return POF_NO_FENRA_TYPE; }
  const char* get_sector_type_name() const override { not_implemented(); }
};

class TSECTOR : public POF_ITYPE_SECTIONS {
 public:
  std::string get_module() const override { not_implemented(); }
};

class TSECTORS : public POF_ITYPE_SECTORS {
 public:
  int get_width0(POF_SECTOR_TYPE) const override { return -1; }
  int get_width1(POF_SECTOR_TYPE) const override { return -1; }
  // Look-up by place finds nothing, even when the derived class has sectors; they can then be
  // reached only by index.
  int get_sector_index(POF_SECTOR_TYPE, int, int, std::string_view) const override { return -1; }
  void get_sector_indexes(POF_SECTOR_TYPE, int, int, std::vector<int>&) const override {}
  // With a count of 0, a loop over the dimensions ends before it reaches get_sector_dimension,
  // which would report an error.
  int get_n_sector_dimensions() const override { return 0; }
  POF_SECTOR_DIMENSION get_sector_dimension(int) const override { not_implemented(); }
  bool check_bounds(POF_SECTOR_TYPE, int, int) const override { not_implemented(); }
};

class SECTION : public POF_ISECTION {
 public:
  std::uint16_t get_flags() const override { not_implemented(); }
  void remove_padding() override { not_implemented(); }
  std::uint64_t hash64() const override { not_implemented(); }
};

class SECTOR : public POF_ISECTIONS {
 public:
  const POF_ISECTION& get_section_by_index(int) const override { not_implemented(); }
  const POF_IHASH* get_hash() const override { return nullptr; }
  bool is_present() const override { return true; }
  // False even when a sector is compared with itself, so a view that is to be compared must
  // override this.
  bool operator==(const POF_ISECTIONS&) const override { return false; }
};

class SECTORS : public POF_ISECTORS {
 public:
  // An empty text or a 0 could pass for a real value, so reading metadata that the view does not
  // supply is an error.
  std::string get_header() const override { not_implemented(); }
  std::string get_creator() const override { not_implemented(); }
  std::string get_device() const override { not_implemented(); }
  std::string get_icd_device() const override { not_implemented(); }
  std::string get_icd_version() const override { not_implemented(); }
  std::string get_comment() const override { not_implemented(); }
  std::uint32_t get_pofid() const override { not_implemented(); }
  std::string get_region() const override { not_implemented(); }
  std::string get_project_hash() const override { not_implemented(); }
  std::string get_tracelet_crc() const override { not_implemented(); }
  std::string get_encrypted_ip_rilt_code() const override { not_implemented(); }
  const POF_IVSECTIONS& get_vsections() const override { not_implemented(); }
  std::uint32_t get_jtag_user_code() const override { not_implemented(); }
  std::uint32_t get_crc() const override { not_implemented(); }
  bool has_keyed_hash() const override { not_implemented(); }
  std::uint32_t get_config_scheme() const override { not_implemented(); }
  std::uint32_t get_prpof_id() const override { not_implemented(); }
  std::string get_bootloader() const override { not_implemented(); }

  void set_header(std::string) override { not_implemented(); }
  void set_creator(std::string) override { not_implemented(); }
  void set_device(std::string) override { not_implemented(); }
  void set_icd_device(std::string) override { not_implemented(); }
  void set_comment(std::string) override { not_implemented(); }
  void set_pofid(std::uint32_t) override { not_implemented(); }
  void set_region(std::string) override { not_implemented(); }
  void set_project_hash(std::string) override { not_implemented(); }
  void set_tracelet_crc(std::string) override { not_implemented(); }
  void set_encrypted_ip_rilt_code(std::string) override { not_implemented(); }
  void set_vsections(const POF_IVSECTIONS&) override { not_implemented(); }
  void clear_vsections() override { not_implemented(); }
  void set_jtag_user_code(std::uint32_t) override { not_implemented(); }
  void set_crc(std::uint32_t) override { not_implemented(); }
  void set_has_keyed_hash(bool) override { not_implemented(); }
  void set_config_scheme(std::uint32_t) override { not_implemented(); }
  void set_prpof_id(std::uint32_t) override { not_implemented(); }
  void set_bootloader(std::span<const std::uint8_t>) override { not_implemented(); }

  POF_IPROTOBUF* get_pb() override { return nullptr; }
  const POF_IPROTOBUF* const_get_pb() const override { return nullptr; }
  bool operator==(const POF_ISECTORS&) const override { return false; }
  // Null tells the caller that the set cannot be copied, so the result needs a check before use.
  POF_ISECTORS* copy() const override { return nullptr; }
  bool check_bounds(POF_SECTOR_TYPE, int, int) const override { not_implemented(); }
  bool has_swizzle() const override { return false; }
  const POF_ISWIZZLE* get_swizzle() const override { return nullptr; }
  const POF_IHASH* get_hash() const override { return nullptr; }
  // Accepts the mark without recording it, which agrees with SECTOR::is_present, true throughout.
  // A view that tracks variants must override the marks and is_present together.
  bool mark_present_sector(POF_SECTOR_TYPE, int, int, std::string_view) override { return true; }
  bool mark_unused_location(POF_SECTOR_TYPE, int, int) override { return true; }
};

}  // namespace POF_BASES

CORVANE_PLATFORM_END
