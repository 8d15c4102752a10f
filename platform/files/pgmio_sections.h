// The sections of first-generation data and masks.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pgmio_pof2.h"
#include "pof_io.h"
#include "pof_manifest.pb.h"

// A manifest record and its bytes, from which the getters answer. The presence of an address count
// decides the type, not its value, so a section with a single address is still two-dimensional.
class PGMIO_SECTION final : public PGMIO_IPOF2_BITSDESC {
 public:
  // The record must be sound, and `bytes` as many as it asks for.
  PGMIO_SECTION(PB::POF::POF2_SECTION record, std::vector<std::uint8_t> bytes)
      : m_record(std::move(record)), m_bytes(std::move(bytes)) {}

  TYPE get_type() const override {
    return m_record.has_address_count() ? TYPE::TWO_DIMENSIONAL : TYPE::ONE_DIMENSIONAL;
  }
  const char* get_name() const override;
  std::uint32_t get_num_bits() const override;
  std::uint32_t get_num_bytes() const override { return static_cast<std::uint32_t>(m_bytes.size()); }
  // Nothing is cut off for a section in a list, since can_add refuses flags above 65,535.
  std::uint16_t get_flags() const override { return static_cast<std::uint16_t>(m_record.flags()); }
  // Points into this section's own bytes, so it is valid only as long as the section. It may be
  // null when there are none.
  const std::uint8_t* get_data() const override { return m_bytes.data(); }

  section_t get_id() const { return static_cast<section_t>(m_record.id()); }
  const PB::POF::POF2_SECTION& get_record() const { return m_record; }

 private:
  PB::POF::POF2_SECTION m_record;
  std::vector<std::uint8_t> m_bytes;
};

// Sections in the order they were added, with each id at most once. That order is also the order
// of the records, the payload and the CRC, so two lists with equal sections in another order give
// different files.
class PGMIO_SECTION_LIST {
 public:
  using section_t = PGMIO_IPOF2_BITSDESC::section_t;
  using RECORDS = google::protobuf::RepeatedPtrField<PB::POF::POF2_SECTION>;

  PGMIO_SECTION_LIST() = default;
  // The sections that a manifest names, from the payload. Throws MSG_USER_ERROR with the reason.
  PGMIO_SECTION_LIST(const RECORDS& records, POF_IINPUT_TRANSPORT& transport);

  // A section of zeros.
  PGMIO_SECTION& add(const PB::POF::POF2_SECTION& record);

  std::vector<section_t> get_ids() const;
  // Null when the list has no such section.
  const PGMIO_SECTION* find(section_t id) const;
  std::uint32_t get_crc() const;

  RECORDS describe() const;
  void write(POF_IOUTPUT_TRANSPORT& transport) const;

 private:
  // The gate for both ways into the list. A refusal is a user error when the record comes from a
  // file, and a failed assertion when it comes from code.
  bool can_add(const PB::POF::POF2_SECTION& record) const;

  // A reference from add or a pointer from find thus stays valid through later adds, where a
  // growing vector would move its elements.
  std::deque<PGMIO_SECTION> m_sections;  // which keeps them in place
};

PB::POF::POF2_SECTION pgmio_describe_1d_section(PGMIO_IPOF2_BITSDESC::section_t id, std::uint32_t num_bits,
                                                std::uint16_t flags);
PB::POF::POF2_SECTION pgmio_describe_2d_section(PGMIO_IPOF2_BITSDESC::section_t id, std::uint32_t data_width,
                                                std::uint32_t address_count, std::uint16_t flags);

// What data and masks have in common.
template <class INTERFACE>
class PGMIO_SECTIONS : public INTERFACE {
 public:
  using section_t = PGMIO_IPOF2_BITSDESC::section_t;

  std::vector<section_t> get_sections() const final { return m_list.get_ids(); }
  // Returns the class and not just its interface, so make_partial_data reaches the record and the
  // bytes without a cast.
  const PGMIO_SECTION* get_section(section_t id) const final { return m_list.find(id); }

  PGMIO_SECTION_LIST& list() { return m_list; }
  const PGMIO_SECTION_LIST& list() const { return m_list; }

 private:
  PGMIO_SECTION_LIST m_list;
};

class PGMIO_DATA final : public PGMIO_SECTIONS<PGMIO_IPOF2_DATA> {
 public:
  // The new section holds zeros, and its flags are kept in the record, which goes to the manifest
  // as it is.
  void add_1d_section(section_t id, std::uint32_t num_bits, std::uint16_t flags) override {
    list().add(pgmio_describe_1d_section(id, num_bits, flags));
  }
  void add_2d_section(section_t id, std::uint32_t data_width, std::uint32_t address_count,
                      std::uint16_t flags) override {
    list().add(pgmio_describe_2d_section(id, data_width, address_count, flags));
  }
};

// Sections added here are one-dimensional with flags of 0, even where the data they mask has two
// dimensions. Data and mask are therefore matched by id and bit count, not by shape.
class PGMIO_MASK final : public PGMIO_SECTIONS<PGMIO_IPOF2_MASK> {
 public:
  const std::string& get_name() const override { return m_name; }
  // The name is the region that write_contents stores in the manifest.
  void set_name(std::string region) override { m_name = std::move(region); }
  void add_section(section_t id, std::uint32_t num_bits, const std::uint8_t* data) override;

 private:
  std::string m_name;
};
