#pragma once

// The loaders build the database's objects in place from the file's messages, and check all that the look-ups later
// take for granted. Whatever they refuse is an input error. Each list is sized once, so that its elements never move.

#include <string>
#include <string_view>

#include "asmmdb_device.h"
#include "device_database.pb.h"
#include "msg_check.h"

// Runs `load`, and puts where it happened ("block type lut") in front of its errors.
template <class LOAD>
void asmmdb_load_within(std::string_view what, std::string_view name, const LOAD& load) {
  msg_with_context(load, "%s %s: ", what, name);
}

// Interns the name of entry `position` of a list, and refuses one that is empty or repeated.
ASMMDB_SYMBOL asmmdb_load_name(ASMMDB_ISYMBOLS& symbols, ASMMDB_SYMBOL_INDEX& index, const std::string& name,
                               int position, const char* what);

IASMMDB::NSPACE_TYPE asmmdb_load_nspace(const std::string& name);

class ASMMDB_BOUNDS_LOADER {
 public:
  static void load(const google::protobuf::RepeatedPtrField<PB::ASMMDB::SECTION>& records, ASMMDB_ITYPE_BOUNDS& bounds);

 private:
  static void load_section(const PB::ASMMDB::SECTION& record, int dimension, ASMMDB_ITYPE_SECTION& section);
};

class ASMMDB_BLOCK_LOADER {
 public:
  ASMMDB_BLOCK_LOADER(ASMMDB_ISYMBOLS& symbols, ASMMDB_ITYPE_BLOCK& block) : m_symbols(symbols), m_block(block) {}

  void load(ASMMDB_SYMBOL name, const PB::ASMMDB::BLOCK_TYPE& record);

 private:
  void load_abit(const PB::ASMMDB::ABIT& record, int index);
  void load_bit(const PB::ASMMDB::BIT& record, int index);
  void load_attribute(const PB::ASMMDB::ATTRIBUTE& record, int index);
  void load_row_bits(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_A2B_ROW& row) const;
  void load_settings(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_AVALUE& value_type, ASMMDB_ITYPE_A2B_ROW& row);
  static void load_positions(const PB::ASMMDB::ATTRIBUTE& record, ASMMDB_ITYPE_AVALUE& value_type,
                             ASMMDB_ITYPE_A2B_ROW& row);
  void load_prefixes(const PB::ASMMDB::BLOCK_TYPE& record);
  void derive_aliases();
  void derive_controlling_attributes();

  ASMMDB_ISYMBOLS& m_symbols;
  ASMMDB_ITYPE_BLOCK& m_block;
};

// Needs the factory's block types.
class ASMMDB_DEVICE_LOADER {
 public:
  ASMMDB_DEVICE_LOADER(ASMMDB_ITYPE_FACTORY& factory, ASMMDB_ITYPE_DEVICE& device)
      : m_factory(factory), m_symbols(factory.m_symbols), m_device(device), m_layout(device.m_sectors) {}

  void load(ASMMDB_SYMBOL name, const PB::ASMMDB::DEVICE& record);

 private:
  void load_grid(const PB::ASMMDB::GRID& record);
  void load_sector_type(const PB::ASMMDB::SECTOR_TYPE& record, ASMMDB_ITYPE_SECTOR& type);
  void load_pblock(const PB::ASMMDB::PLACED_BLOCK& record, ASMMDB_ITYPE_SECTOR& type);
  static void load_origin(const PB::ASMMDB::ORIGIN& record, ASMMDB_ITYPE_PBLOCK& pblock);
  std::span<const std::uint32_t> get_abit_offsets(const ASMMDB_ITYPE_BLOCK& block, const ASMMDB_ITYPE_BOUNDS& bounds);
  void load_sector(const PB::ASMMDB::SECTOR& record);
  void add_to_place(const ASMMDB_TYPE_SECTOR_INSTANCE& sector);
  void load_instance_uids(const PB::ASMMDB::SECTOR& record, int sector_index);

  ASMMDB_ITYPE_FACTORY& m_factory;
  ASMMDB_ISYMBOLS& m_symbols;
  ASMMDB_ITYPE_DEVICE& m_device;
  ASMMDB_ITYPE_SECTORS& m_layout;
};
