// The sector set of the second generation.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gen_string.h"
#include "pof_layout.h"
#include "pof_manifest.pb.h"

// A view of one section that owns neither its layout nor its data. Copies refer to the same bytes,
// and none may outlive the POF_SECTORS that holds the block and, through its format, the layout.
class POF_SECTION final : public POF_ISECTION {
 public:
  POF_SECTION(const POF_SECTION_LAYOUT& layout, std::uint8_t* data) : m_layout(&layout), m_data(data) {}

  const POF_SECTION_LAYOUT& get_type() const override { return *m_layout; }
  const std::uint8_t* get_data() const override { return m_data; }
  std::uint16_t get_flags() const override { return m_layout->get_width1() > 0 ? FLAG_TWO_DIMENSIONAL : 0; }
  // Comparison, hash64 and the CRC take in the padding as well, so sections with equal bits can
  // differ in all three until this has been called on them.
  void remove_padding() override;
  std::uint64_t hash64() const override;

 private:
  const POF_SECTION_LAYOUT* m_layout;
  std::uint8_t* m_data;
};

// Joins the sections of one sector with its present mark. It serves as its own POF_IHASH: the
// private base keeps get_value out of the public interface, and get_hash hands it out.
class POF_SECTOR final : public POF_ISECTIONS, private POF_IHASH {
 public:
  // The sections must come in the order of the layout's sections, because get_section uses an
  // index from the layout on this vector.
  POF_SECTOR(const POF_SECTOR_LAYOUT& layout, std::vector<POF_SECTION> sections)
      : m_layout(&layout), m_sections(std::move(sections)) {}

  const POF_SECTOR_LAYOUT& get_type() const override { return *m_layout; }
  int get_n_sections() const override { return static_cast<int>(m_sections.size()); }
  const POF_SECTION& get_section_by_index(int index) const override { return m_sections.at(index); }
  // Returns null for a type that the sector lacks, whereas get_section_by_index throws
  // std::out_of_range for a bad index.
  const POF_SECTION* get_section(POF_SECTION_TYPE type) const override;
  const std::set<POF_SECTION_TYPE>& get_sections() const override { return m_layout->get_section_set(); }
  const POF_IHASH* get_hash() const override { return this; }
  bool is_present() const override { return m_is_present; }
  bool operator==(const POF_ISECTIONS& other) const override;

  void set_present(bool is_present) { m_is_present = is_present; }
  std::span<POF_SECTION> sections() { return m_sections; }
  std::span<const POF_SECTION> sections() const { return m_sections; }
  // Returns the given CRC extended by this sector's sections in order. Start with 0 and pass each
  // result to the next sector to cover a whole set, as POF_SECTORS::get_value does.
  std::uint32_t continue_crc(std::uint32_t crc) const;

 private:
  std::uint32_t get_value() const override { return continue_crc(0); }

  const POF_SECTOR_LAYOUT* m_layout;
  std::vector<POF_SECTION> m_sections;
  // Starts true, so sectors that share a position are all present until mark_present_sector picks
  // one or mark_unused_location clears them.
  bool m_is_present = true;
};

class POF_SECTORS final : public POF_ISECTORS, private POF_IHASH {
 public:
  using SECTOR_RECORDS = google::protobuf::RepeatedPtrField<PB::POF::SECTOR>;

  explicit POF_SECTORS(POF_FORMAT format);

  std::string get_header() const override { return m_metadata.header(); }
  std::string get_creator() const override { return m_metadata.creator(); }
  std::string get_device() const override { return m_part_name; }
  std::string get_icd_device() const override { return m_metadata.icd_device(); }
  // Only the first generation records one.
  std::string get_icd_version() const override { return {}; }
  std::string get_comment() const override { return m_metadata.comment(); }
  std::uint32_t get_pofid() const override { return m_metadata.pofid(); }
  std::string get_region() const override { return m_metadata.region(); }
  std::string get_project_hash() const override { return m_metadata.project_hash(); }
  std::string get_tracelet_crc() const override { return m_metadata.tracelet_crc(); }
  std::string get_encrypted_ip_rilt_code() const override { return m_metadata.encrypted_ip_rilt_code(); }
  const POF_IVSECTIONS& get_vsections() const override { return m_vsections; }
  std::uint32_t get_jtag_user_code() const override { return m_metadata.jtag_user_code(); }
  std::uint32_t get_crc() const override { return m_metadata.crc(); }
  bool has_keyed_hash() const override { return m_metadata.keyed_hash(); }
  std::uint32_t get_config_scheme() const override { return m_metadata.config_scheme(); }
  std::uint32_t get_prpof_id() const override { return m_metadata.prpof_id(); }
  std::string get_bootloader() const override { return m_bootloader; }

  void set_header(std::string header) override { m_metadata.set_header(std::move(header)); }
  void set_creator(std::string creator) override { m_metadata.set_creator(std::move(creator)); }
  void set_device(std::string part_name) override { m_part_name = std::move(part_name); }
  void set_icd_device(std::string icd_device) override { m_metadata.set_icd_device(std::move(icd_device)); }
  void set_comment(std::string comment) override { m_metadata.set_comment(std::move(comment)); }
  void set_pofid(std::uint32_t pofid) override { m_metadata.set_pofid(pofid); }
  void set_region(std::string region) override { m_metadata.set_region(std::move(region)); }
  void set_project_hash(std::string hash) override { m_metadata.set_project_hash(std::move(hash)); }
  void set_tracelet_crc(std::string crc) override { m_metadata.set_tracelet_crc(std::move(crc)); }
  void set_encrypted_ip_rilt_code(std::string code) override { m_metadata.set_encrypted_ip_rilt_code(std::move(code)); }
  void set_vsections(const POF_IVSECTIONS& vsections) override { m_vsections = POF_VSECTIONSD(vsections); }
  void clear_vsections() override { m_vsections = {}; }
  void set_jtag_user_code(std::uint32_t code) override { m_metadata.set_jtag_user_code(code); }
  void set_crc(std::uint32_t crc) override { m_metadata.set_crc(crc); }
  void set_has_keyed_hash(bool has_keyed_hash) override { m_metadata.set_keyed_hash(has_keyed_hash); }
  void set_config_scheme(std::uint32_t scheme) override { m_metadata.set_config_scheme(scheme); }
  void set_prpof_id(std::uint32_t id) override { m_metadata.set_prpof_id(id); }
  void set_bootloader(std::span<const std::uint8_t> bootloader) override { m_bootloader = gen_as_text(bootloader); }

  const POF_LAYOUT& get_type() const override { return m_format.get_type(); }
  int get_n_sectors() const override { return static_cast<int>(m_sectors.size()); }
  const POF_SECTOR& get_sector(int index) const override { return m_sectors.at(index); }
  const POF_SECTOR* get_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) const override;
  using POF_ISECTORS::get_sector;
  // Points at the set's own member, so the pointer must not be used after the set is gone.
  POF_IPROTOBUF* get_pb() override { return &m_format; }
  const POF_IPROTOBUF* const_get_pb() const override { return &m_format; }
  bool operator==(const POF_ISECTORS& other) const override;
  // Returns a new set that the caller has to delete. The layout is shared, the section bytes are
  // duplicated.
  POF_ISECTORS* copy() const override;
  bool check_bounds(POF_SECTOR_TYPE type, int x0, int x1) const override {
    return get_type().check_bounds(type, x0, x1);
  }
  bool has_swizzle() const override { return false; }
  const POF_ISWIZZLE* get_swizzle() const override { return nullptr; }
  const POF_IHASH* get_hash() const override { return this; }
  // Returns false, with no mark changed, if the layout has no such sector. Otherwise that sector
  // becomes present and the others at the same position become absent.
  bool mark_present_sector(POF_SECTOR_TYPE type, int x0, int x1, std::string_view fenra_type) override;
  // Makes every sector at the position absent. The result is that of check_bounds, so it does not
  // tell whether a sector was found there.
  bool mark_unused_location(POF_SECTOR_TYPE type, int x0, int x1) override;

  // The whole file. Both throw MSG_USER_ERROR with the reason.
  void write(POF_IOUTPUT_TRANSPORT& transport, const POF_ILEGACY* legacy) const;
  // The set must already have the format of the file, since reading fills the existing sections
  // and never changes the layout.
  void read(POF_IINPUT_TRANSPORT& transport, POF_ILEGACY* legacy);

  // The bytes of all sections, in order and in place.
  void write_sections(POF_IOUTPUT_TRANSPORT& transport) const;

 private:
  // The block comes from calloc, so it has to go back through free; the default deleter would use
  // delete.
  struct FREE {
    void operator()(std::uint8_t* memory) const { std::free(memory); }
  };

  std::uint32_t get_value() const override;
  void read_sections(POF_IINPUT_TRANSPORT& transport);

  // Must stay ahead of the next two members. Members are initialised in the order of declaration,
  // and the size is computed from this format's layout, then the block from the size.
  POF_FORMAT m_format;
  std::size_t m_memory_size;
  // Sections hold raw pointers into this block. Moving the unique_ptr keeps the block's address,
  // so they stay valid.
  std::unique_ptr<std::uint8_t, FREE> m_memory;  // of all sections
  std::vector<POF_SECTOR> m_sectors;

  // Kept apart from m_metadata because it is handed to pof_write_front beside the manifest, and
  // comes back from pof_read_front.
  std::string m_part_name;
  PB::POF::METADATA m_metadata;
  // Raw bytes held in a string, so zeros may occur in it. It is stored as an attachment, not in
  // the manifest.
  std::string m_bootloader;
  POF_VSECTIONSD m_vsections;
};

// What a manifest says about the sectors of a layout, their present marks aside.
POF_SECTORS::SECTOR_RECORDS pof_describe_sectors(const POF_LAYOUT& layout);
