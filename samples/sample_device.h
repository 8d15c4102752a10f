#pragma once

// The one description of an invented device, from which all of its files are derived (sample_writer.h).
//
// It is plain data, free to be changed field by field; the member functions only save typing. Nothing is checked here:
// the loaders of the written files do that. References that the builders hand out stay valid as more is added.
//
//   using enum IASMMDB_PARSE_SECTION_TYPE;
//   SAMPLE_DEVICE device("tiny", "orvik");  // with the part "tiny_part"
//   device.add_block_type("lut").in_section(CRAM, 4).add_vector("mask", 4).add_enumeration("mode", {{"OFF", "00"},
//                                                                                                    {"ON", "1h"}});
//   device.add_sector_type("default").add_section(CRAM, 6, 8).place("lut0", "lut", {{CRAM, 2, 4}});
//   device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asmmdb_values.h"
#include "cvtl_bits.h"

// `using enum` needs the full name: clang 14 does not take an alias there.
using SAMPLE_KIND = IASMMDB_PARSE_SECTION_TYPE;

// A run of rows or bits; both ends belong to it.
struct SAMPLE_RANGE {
  std::uint32_t m_first = 0;
  std::uint32_t m_last = 0;
};

// One chain of a 1-D section. Each starts on a byte; in a SOF they are the section's subsections.
struct SAMPLE_CHAIN {
  std::uint32_t m_bit_offset = 0;
  std::uint32_t m_num_bits = 0;
};

// A section of a sector type, or of a block type's footprint. The bits of one data position lie together, so the
// bitstream sees m_data_width frames (CRAM) or memory rows (ERAM) of m_address_width bits each.
struct SAMPLE_SECTION {
  SAMPLE_KIND m_kind = SAMPLE_KIND::CRAM;
  std::uint32_t m_data_width = 0;     // of a 1-D section, its bits
  std::uint32_t m_address_width = 1;  // of a 1-D section, 1
  std::vector<SAMPLE_CHAIN> m_chains;

  // What the bitstream's parameter files need besides. No block may lie in a spare frame, since those are never sent.
  std::uint32_t m_frames_per_row = 0;           // the frames of one row of blocks; 0 where there are no rows
  std::vector<SAMPLE_RANGE> m_spare_frames;     // whole rows of blocks
  std::vector<std::uint32_t> m_data_registers;  // the bits of a CRAM frame that each data register takes

  // A 1-D section that is made of chains of these lengths, each padded to whole bytes.
  static SAMPLE_SECTION of_chains(SAMPLE_KIND kind, const std::vector<std::uint32_t>& lengths);

  int get_dimension() const { return ASMMDB_TYPE_NSPACE(m_kind).get_size(); }
  std::uint32_t get_num_bits() const { return m_data_width * m_address_width; }
  std::uint32_t get_num_bytes() const { return cvtl_bytes_for_bits(get_num_bits()); }
};

// A setting of an enumeration.
struct SAMPLE_VALUE {
  std::string m_name;
  std::string m_pattern;  // a character for each bit of the attribute: 0 and 1 strong, l and h weak, - unset
  std::vector<std::string> m_categories;  // "FREEZE", "STATIC", ...

  std::vector<IASMMDB::BIT_VALUE> get_bit_values() const;
};

// An enumeration (it has values) or a bit vector (it has a width).
struct SAMPLE_ATTRIBUTE {
  // "a/b" is the attribute "b" of the child intent "a". A lent one stays in the root intent, as "a__b".
  std::string m_name;
  std::vector<std::string> m_bits;  // the named bits that it drives

  std::vector<SAMPLE_VALUE> m_values;
  std::string m_default;  // the builder takes the first value

  std::uint32_t m_width = 0;
  std::vector<std::uint32_t> m_positions;  // in the vector, of each of m_bits

  bool m_is_pr = false;  // the builder sets it when a value has a category
  bool m_is_lent = false;

  bool is_enumeration() const { return m_width == 0; }
};

// A named bit. Its position in the BCM-to-bits image is its index, unless it is not in the image.
struct SAMPLE_BIT {
  std::string m_name;
  bool m_is_in_image = true;
};

// An addressable bit, at (data bit, address) or (chain, index) of its block.
struct SAMPLE_ABIT {
  std::string m_name;
  SAMPLE_KIND m_kind = SAMPLE_KIND::CRAM;
  std::uint32_t m_a0 = 0;
  std::uint32_t m_a1 = 0;
  bool m_is_inverted = false;
  bool m_is_excluded = false;
};

// An attribute's position in the BCM block is its index.
struct SAMPLE_BLOCK_TYPE {
  std::string m_name;
  std::deque<SAMPLE_ATTRIBUTE> m_attributes;
  std::deque<SAMPLE_BIT> m_bits;
  std::deque<SAMPLE_ABIT> m_abits;
  std::deque<SAMPLE_SECTION> m_sections;                       // the footprint; new abits go into the last one
  std::map<std::string, std::vector<std::string>> m_prefixes;  // routing prefixes, with the names of their abits

  bool m_has_intent = true;
  std::vector<std::string> m_empty_children;  // child intents without attributes, which the database does not know

  // Starts a section of the footprint. The abits of new bits fill it in order, address by address, and it grows with
  // them. Bits that are added before any section have no abits.
  SAMPLE_BLOCK_TYPE& in_section(SAMPLE_KIND kind, std::uint32_t address_width = 1);

  // The same for a 1-D section of fixed chains, which the abits fill one after the other.
  SAMPLE_BLOCK_TYPE& in_chains(SAMPLE_KIND kind, const std::vector<std::uint32_t>& lengths);

  // A named bit and its abit, unless there is such a bit already.
  SAMPLE_BLOCK_TYPE& add_bit(const std::string& name);

  // Without `bits`, attribute "a/b" gets new bits named "a_b_0", "a_b_1", ...; name bits to share them. Empty patterns
  // give an attribute without bits.
  SAMPLE_BLOCK_TYPE& add_enumeration(const std::string& name, std::vector<SAMPLE_VALUE> values,
                                     std::vector<std::string> bits = {});
  SAMPLE_BLOCK_TYPE& add_vector(const std::string& name, std::uint32_t width, std::vector<std::string> bits = {});

  // Makes a child intent's path a routing prefix, with the bits of all attributes so far that lie below it.
  SAMPLE_BLOCK_TYPE& add_prefix(const std::string& path);

  // These throw std::out_of_range for what is not there.
  SAMPLE_ATTRIBUTE& attribute(std::string_view name);
  SAMPLE_ABIT& abit(std::string_view name);
  SAMPLE_SECTION& section(SAMPLE_KIND kind);
};

// Where a placed block starts in one section. In a 1-D section m_data is the offset.
struct SAMPLE_ORIGIN {
  SAMPLE_KIND m_kind = SAMPLE_KIND::CRAM;
  std::uint32_t m_data = 0;
  std::uint32_t m_address = 0;
};

struct SAMPLE_PLACEMENT {
  std::string m_uid;  // several placements may share one
  std::string m_block_type;
  std::vector<SAMPLE_ORIGIN> m_origins;  // one for each kind that it covers
  bool m_is_skipped = false;
  bool m_is_unlisted = false;
};

struct SAMPLE_SECTOR_TYPE {
  std::string m_name;
  std::deque<SAMPLE_SECTION> m_sections;  // in any order; outside CORE, IOCSR is what a SOF calls CFF
  std::deque<SAMPLE_PLACEMENT> m_placements;
  std::vector<SAMPLE_RANGE> m_routing_bits;  // linear CRAM offsets that are left to a first-generation routing graph

  // OPTION brings a SHADOW_OPTION of its width.
  SAMPLE_SECTOR_TYPE& add_section(SAMPLE_SECTION section);
  SAMPLE_SECTOR_TYPE& add_section(SAMPLE_KIND kind, std::uint32_t data_width, std::uint32_t address_width = 1);

  SAMPLE_PLACEMENT& place(std::string uid, std::string block_type, std::vector<SAMPLE_ORIGIN> origins);

  // Null when absent.
  const SAMPLE_SECTION* find_section(SAMPLE_KIND kind) const;
};

struct SAMPLE_SECTOR {
  POF_SECTOR_TYPE m_kind = POF_SECTOR_TYPE::CORE;
  int m_x0 = 0;
  int m_x1 = 0;
  std::string m_sector_type;
  std::string m_fenra_type;  // empty for a plain sector, which a SOF calls "N/A"
  std::string m_instance;    // the builder makes "CORE_0_1", or "HSSI_0_0_<fenra type>"

  // A block's instance uid is the prefix and its placed uid, unless it is renamed here; to "" for none. The builder
  // gives the first sector of a type no prefix, and each later one its instance name in lower case: "core_0_1_".
  std::string m_uid_prefix;
  std::map<std::string, std::string> m_renamed_uids;

  std::string get_instance_uid(const std::string& placed_uid) const;
};

struct SAMPLE_GRID {
  int m_num_x0 = 0;
  int m_num_x1 = 0;
};

struct SAMPLE_PART {
  std::string m_user_string;
  std::string m_debug_string;                        // empty: the same
  std::string m_derived_device;                      // empty: a part of the base device itself
  std::map<std::string, std::string> m_fenra_types;  // by location, "HSSI_0_1"
  bool m_is_supported = true;
  bool m_is_preliminary = false;
};

// A single routing setting that a design gives with the block instance that owns it.
struct SAMPLE_RPI_KEY {
  std::int64_t m_key = 0;
  std::string m_owner;   // an instance uid
  std::string m_uid;     // the block that holds the bit, in CORE (0, 0)
  std::string m_signal;  // the bit's name
};

// A bit of a first-generation routing graph, at one of the sector type's m_routing_bits.
struct SAMPLE_ROUTING_BIT {
  std::uint32_t m_address = 0;
  std::optional<bool> m_level;  // without one, a connection sets it high and it has no default
};

// A node of a first-generation routing graph. Those of the second generation follow from the routing prefixes.
struct SAMPLE_ROUTING_NODE {
  std::string m_name;
  std::vector<SAMPLE_ROUTING_BIT> m_own_bits;                            // its exclusion group
  std::map<std::string, std::vector<SAMPLE_ROUTING_BIT>> m_connections;  // by the name of the node that it drives
  bool m_has_defaults = false;                                           // the levels of its own bits
};

// The programming step that writes a range of ACR registers; both ends belong to it.
struct SAMPLE_ACR_STEP {
  std::uint64_t m_first = 0;
  std::uint64_t m_last = 0;
  int m_seq_num = 0;
  int m_action = 0;
};

// Bytes of an assembled sector that are copied into ACR registers.
struct SAMPLE_ACR_SOURCE {
  std::string m_uid;      // any block instance of the sector
  std::string m_section;  // as a SOF names it: "cram"
  std::uint32_t m_offset = 0;
  std::uint32_t m_size = 0;
  std::uint64_t m_address = 0;
};

// A firmware file that the device's folder holds, and that the catalogue names for a data block.
struct SAMPLE_FIRMWARE {
  std::string m_block;  // "CNT_FW"
  std::string m_file;   // "cnt_fw.khex"
  std::uint32_t m_size = 0;
  std::string m_text;  // the file as it is written
};

struct SAMPLE_DEVICE {
  // Both names in lower case. The device starts with one part, "<name>_part".
  SAMPLE_DEVICE(std::string name, std::string family);

  std::string m_name;
  std::string m_family;
  std::string m_icd_device;
  std::string m_icd_version = "1.0";
  std::deque<SAMPLE_PART> m_parts;
  bool m_has_files = true;  // otherwise only the catalogue knows it
  // The CNOC buses that reach its family's sector array: 4 in the four-CNOC layout, 0 (none given) in the plain one.
  // The catalogue gives it to the family, from the family's first device.
  int m_cnoc_buses = 0;

  std::deque<SAMPLE_BLOCK_TYPE> m_block_types;
  std::deque<SAMPLE_SECTOR_TYPE> m_sector_types;
  std::deque<SAMPLE_SECTOR> m_sectors;
  std::map<POF_SECTOR_TYPE, SAMPLE_GRID> m_grids;

  std::map<std::string, std::string> m_lenders;  // by borrower; both are instance uids
  std::vector<SAMPLE_RPI_KEY> m_rpi_keys;
  std::vector<SAMPLE_ROUTING_NODE> m_routing_nodes;

  // Each gives a file unless it is empty.
  std::vector<SAMPLE_ACR_STEP> m_acr_steps;
  std::vector<SAMPLE_ACR_SOURCE> m_acr_sources;
  std::vector<SAMPLE_FIRMWARE> m_firmware;

  SAMPLE_BLOCK_TYPE& add_block_type(std::string name);
  SAMPLE_SECTOR_TYPE& add_sector_type(std::string name);

  // Grows the kind's grid to hold the place.
  SAMPLE_SECTOR& add_sector(POF_SECTOR_TYPE kind, int x0, int x1, std::string sector_type, std::string fenra_type = {});

  // These throw std::out_of_range for what is not there.
  SAMPLE_BLOCK_TYPE& block_type(std::string_view name);
  const SAMPLE_BLOCK_TYPE& block_type(std::string_view name) const;
  SAMPLE_SECTOR_TYPE& sector_type(std::string_view name);
  const SAMPLE_SECTOR_TYPE& sector_type(std::string_view name) const;

  // Where its files lie below the devices directory, such as "14nm/ov7".
  std::string get_directory() const;
};
