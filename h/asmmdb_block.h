#pragma once

// Block types: their attributes, named bits and addressable bits, and the table that leads from one to the next.
// The type factory owns all of it. Nothing changes or moves once it is loaded, so any thread may read it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "asmmdb_bounds.h"
#include "asmmdb_symbols.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// What an attribute can be set to.
class ASMMDB_ITYPE_AVALUE {
 public:
  enum KIND : std::int32_t { ENUMERATION = 0, BIT_VECTOR = 1 };

  KIND get_kind() const { return m_kind; }

  // The width of a bit vector; 0 for an enumeration.
  std::uint32_t get_width() const { return m_width; }

  // The settings of an enumeration, in order; none for a bit vector.
  const std::vector<ASMMDB_SYMBOL>& get_values() const { return m_values; }

  // -1 for a setting that the attribute does not have.
  int find_index(ASMMDB_SYMBOL value) const { return m_index.find(value); }

 private:
  friend class ASMMDB_BLOCK_LOADER;

  KIND m_kind = ENUMERATION;
  std::uint32_t m_width = 0;
  std::vector<ASMMDB_SYMBOL> m_values;
  ASMMDB_SYMBOL_INDEX m_index;
};

class ASMMDB_ITYPE_ATTRIBUTE {
 public:
  ASMMDB_SYMBOL get_name() const { return m_name; }
  const ASMMDB_ITYPE_AVALUE& get_value_type() const { return m_value_type; }

  // Its position among the attributes of the BCM-to-bits library's block.
  int get_bcm_position() const { return m_bcm_position; }

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_name;
  int m_bcm_position = 0;
  ASMMDB_ITYPE_AVALUE m_value_type;
};

// A named bit.
class ASMMDB_ITYPE_BIT {
 public:
  ASMMDB_SYMBOL get_name() const { return m_name; }

  // Its position in the BCM-to-bits library's bit image, or -1.
  int get_image_position() const { return m_image_position; }

  // The index of the abit of the same name, or -1.
  int get_abit_index() const { return m_abit_index; }

  // The exclusion flag of that abit.
  bool is_excluded() const { return m_is_excluded; }

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_name;
  int m_image_position = -1;
  int m_abit_index = -1;
  bool m_is_excluded = false;
};

// An addressable bit: a bit at a position of the block's own footprint.
class ASMMDB_ITYPE_ABIT {
 public:
  ASMMDB_SYMBOL get_name() const { return m_name; }

  // Its index among the block type's abits.
  int get_index() const { return m_index; }
  IASMMDB::NSPACE_TYPE get_nspace() const { return m_nspace; }
  const ASMMDB_TYPE_BPOS& get_position() const { return m_position; }

  // The memory holds the opposite of the named bit.
  bool is_inverted() const { return m_is_inverted; }

  // It is never placed or listed, and belongs to no partial-reconfiguration mask.
  bool is_excluded() const { return m_is_excluded; }

  // The names of the attributes that drive the named bit of the same name, in attribute order.
  const std::vector<ASMMDB_SYMBOL>& get_controlling_attributes() const { return m_controlling_attributes; }

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_name;
  int m_index = 0;
  IASMMDB::NSPACE_TYPE m_nspace = IASMMDB::NSPACE_TYPE::MAX_NSPACE;
  ASMMDB_TYPE_BPOS m_position{0, 0, 0};
  bool m_is_inverted = false;
  bool m_is_excluded = false;
  std::vector<ASMMDB_SYMBOL> m_controlling_attributes;
};

// A list that belongs to a block type.
template <typename ELEMENT>
class ASMMDB_TYPE_BLOCK_LIST : public ASMMDB_TYPE_LIST<ELEMENT> {
 public:
  // The block type's symbol.
  ASMMDB_SYMBOL get_type() const { return m_type; }

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_type;
};

class ASMMDB_ITYPE_ATTRIBUTES : public ASMMDB_TYPE_BLOCK_LIST<ASMMDB_ITYPE_ATTRIBUTE> {};

class ASMMDB_ITYPE_BITS : public ASMMDB_TYPE_BLOCK_LIST<ASMMDB_ITYPE_BIT> {};

class ASMMDB_ITYPE_ABITS : public ASMMDB_TYPE_BLOCK_LIST<ASMMDB_ITYPE_ABIT> {
 public:
  // The block's footprint. Every abit lies inside it.
  const ASMMDB_ITYPE_BOUNDS& get_bounds() const { return m_bounds; }

  // The first abit at a position of that footprint, or null.
  const ASMMDB_ITYPE_ABIT* find_at(ASMMDB_TYPE_DPOS position) const;

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_ITYPE_BOUNDS m_bounds;
  std::unordered_map<std::uint64_t, int> m_index_at;
};

// How one attribute drives named bits. Every index and position in it was checked at load.
class ASMMDB_ITYPE_A2B_ROW {
 public:
  enum KIND : std::int32_t { CUSTOM = 1, DIRECT = 2 };  // an enumeration, a bit vector

  // The attribute's symbol.
  ASMMDB_SYMBOL get_name() const { return m_name; }
  KIND get_kind() const { return m_kind; }
  const ASMMDB_ITYPE_AVALUE& get_value_type() const { return *m_value_type; }

  // The named bits that it drives, perhaps none.
  const std::vector<unsigned>& get_bit_indexes() const { return m_bit_indexes; }
  const std::vector<ASMMDB_SYMBOL>& get_bit_names() const { return m_bit_names; }

  // DIRECT: for each of those bits, its position in the attribute's vector, below the attribute's width.
  const std::vector<unsigned>& get_positions() const { return m_positions; }

  // CUSTOM: by value index, what the setting writes to each of those bits.
  const std::vector<std::vector<IASMMDB::BIT_VALUE>>& get_settings() const { return m_settings; }

  // Null for a setting that the attribute does not have.
  const std::vector<IASMMDB::BIT_VALUE>* find_setting(ASMMDB_SYMBOL value) const;

  // The first setting that writes exactly these bit states; failing that, the first whose strong bits all agree with
  // them; else 0.
  ASMMDB_SYMBOL match_setting(const std::vector<bool>& states) const;

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_name;
  KIND m_kind = CUSTOM;
  const ASMMDB_ITYPE_AVALUE* m_value_type = nullptr;
  std::vector<unsigned> m_bit_indexes;
  std::vector<unsigned> m_positions;
  std::vector<std::vector<IASMMDB::BIT_VALUE>> m_settings;
  std::vector<ASMMDB_SYMBOL> m_bit_names;
};

// The attribute-to-bits table. Row i belongs to attribute i.
class ASMMDB_ITYPE_A2B : public ASMMDB_TYPE_LIST<ASMMDB_ITYPE_A2B_ROW> {};

// An attribute that drives a named bit.
struct ASMMDB_TYPE_BIT_ALIAS {
  int m_bit_index;
  int m_attribute_index;
  int m_attribute_bit;  // -1 for an enumeration

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the 0 of a defaulted <=> for a null pointer.
  friend auto operator<=>(const ASMMDB_TYPE_BIT_ALIAS&, const ASMMDB_TYPE_BIT_ALIAS&) = default;
};

// An abit at its position.
struct ASMMDB_TYPE_ADDRESS_ALIAS {
  IASMMDB::NSPACE_TYPE m_nspace;
  int m_a0;
  int m_a1;
  int m_abit_index;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the 0 of a defaulted <=> for a null pointer.
  friend auto operator<=>(const ASMMDB_TYPE_ADDRESS_ALIAS&, const ASMMDB_TYPE_ADDRESS_ALIAS&) = default;
};

// A path of a routing block, such as one multiplexer, with the abits that configure it.
struct ASMMDB_TYPE_PREFIX {
  std::string m_name;
  std::vector<unsigned> m_abit_indexes;
};

class ASMMDB_ITYPE_ABITS_DESCRIPTION;

class ASMMDB_ITYPE_BLOCK {
 public:
  ASMMDB_SYMBOL get_name() const { return m_name; }
  const ASMMDB_ITYPE_ATTRIBUTES& get_attributes() const { return m_attributes; }
  const ASMMDB_ITYPE_BITS& get_bits() const { return m_bits; }
  const ASMMDB_ITYPE_ABITS& get_abits() const { return m_abits; }
  const ASMMDB_ITYPE_A2B& get_a2b() const { return m_a2b; }

  // One entry for each bit of each row, ordered by bit, then attribute.
  const std::vector<ASMMDB_TYPE_BIT_ALIAS>& get_bit_aliases() const { return m_bit_aliases; }

  // One entry for each abit, ordered by kind, a0, a1, then abit.
  const std::vector<ASMMDB_TYPE_ADDRESS_ALIAS>& get_address_aliases() const { return m_address_aliases; }

  const std::vector<ASMMDB_TYPE_PREFIX>& get_prefixes() const { return m_prefixes; }

  // The routing prefixes, as the source of abit masks (asmmdb_abits_mask.h).
  std::unique_ptr<ASMMDB_ITYPE_ABITS_DESCRIPTION> create_abits_description() const;

 private:
  friend class ASMMDB_BLOCK_LOADER;

  ASMMDB_SYMBOL m_name;
  ASMMDB_ITYPE_ATTRIBUTES m_attributes;
  ASMMDB_ITYPE_BITS m_bits;
  ASMMDB_ITYPE_ABITS m_abits;
  ASMMDB_ITYPE_A2B m_a2b;
  std::vector<ASMMDB_TYPE_BIT_ALIAS> m_bit_aliases;
  std::vector<ASMMDB_TYPE_ADDRESS_ALIAS> m_address_aliases;
  std::vector<ASMMDB_TYPE_PREFIX> m_prefixes;
};

class ASMMDB_ITYPE_BLOCKS : public ASMMDB_TYPE_LIST<ASMMDB_ITYPE_BLOCK> {};

CORVANE_PLATFORM_END
