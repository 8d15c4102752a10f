#pragma once

// The value types of the device database: symbols, bit values, section kinds, positions and sector ids.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "export_sys.h"
#include "pof_sector_type.h"

CORVANE_PLATFORM_BEGIN

// An interned name; 0 means none. Symbols are interned for the whole process, so equal texts give equal symbols in
// every device. They are ordered by their numbers, which follow the order in which the names were first loaded.
class ASMMDB_SYMBOL {
 public:
  constexpr ASMMDB_SYMBOL() = default;
  constexpr explicit ASMMDB_SYMBOL(std::uint32_t value) : m_value(value) {}

  constexpr std::uint32_t get_value() const { return m_value; }
  constexpr bool is_null() const { return m_value == 0; }
  constexpr bool is_not_null() const { return m_value != 0; }

  // The text, which lives as long as the process; "<DO NOT USE>" for symbol 0.
  const std::string& str() const;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the 0 of a defaulted <=> for a null pointer.
  friend constexpr auto operator<=>(ASMMDB_SYMBOL, ASMMDB_SYMBOL) = default;

 private:
  std::uint32_t m_value = 0;
};

struct ASMMDB_SYMBOL_HASH_FUNCTION {
  std::size_t operator()(ASMMDB_SYMBOL symbol) const noexcept { return symbol.get_value(); }
};

template <>
struct std::hash<ASMMDB_SYMBOL> : ASMMDB_SYMBOL_HASH_FUNCTION {};

// The kinds of section that a sector can have, also called name spaces.
enum class IASMMDB_PARSE_SECTION_TYPE : std::int32_t {
  OPTION,
  SHADOW_OPTION,
  CRAM,
  CFF,
  ERAM,
  MCU,
  BEADBUS,
  HIPI,
  IOCSR,
  DVMM,
  MMR,
  DVMM2,
  BEADBUS_0,
  BEADBUS_1,
  AXI4LITE,
  AHB,
  VDMM0,
  DV2BB,
  MAX_NSPACE,
};

inline constexpr std::size_t ASMMDB_NUM_NSPACES = static_cast<std::size_t>(IASMMDB_PARSE_SECTION_TYPE::MAX_NSPACE);

// The root of the database: its bit values and the stream on which its users warn. See asmmdb_get_iasmmdb().
class IASMMDB {
 public:
  using NSPACE_TYPE = IASMMDB_PARSE_SECTION_TYPE;

  // The value of one configuration bit.
  enum BIT_VALUE : std::int32_t { BIT_UNSET, BIT_WEAK_0, BIT_WEAK_1, BIT_STRONG_0, BIT_STRONG_1 };

  virtual ~IASMMDB() = default;

  // Writes whole lines, line ends included, to the warning stream. Texts of different threads never mix.
  virtual void warn(std::string_view lines) = 0;

  // Redirects the warnings to a stream that the caller keeps alive; null goes back to standard output.
  virtual void set_warning_stream(std::ostream* stream) = 0;
};

// Whether the value writes a 1, weakly or strongly.
constexpr bool asmmdb_is_one(IASMMDB::BIT_VALUE value) {
  return value == IASMMDB::BIT_WEAK_1 || value == IASMMDB::BIT_STRONG_1;
}

constexpr bool asmmdb_is_strong(IASMMDB::BIT_VALUE value) {
  return value == IASMMDB::BIT_STRONG_0 || value == IASMMDB::BIT_STRONG_1;
}

constexpr IASMMDB::BIT_VALUE asmmdb_strong_value(bool bit) {
  return bit ? IASMMDB::BIT_STRONG_1 : IASMMDB::BIT_STRONG_0;
}

// A section kind, with what is fixed for it.
struct ASMMDB_TYPE_NSPACE {
  constexpr explicit ASMMDB_TYPE_NSPACE(IASMMDB::NSPACE_TYPE nspace) : m_nspace(nspace) {}

  // The kind of exactly this enumerator name. "MAX_NSPACE" names none.
  static std::optional<IASMMDB::NSPACE_TYPE> find(std::string_view name);

  // The kind's number, for tables of ASMMDB_NUM_NSPACES entries.
  constexpr std::size_t get_index() const { return static_cast<std::uint32_t>(m_nspace); }
  constexpr bool is_valid() const { return get_index() < ASMMDB_NUM_NSPACES; }

  // The kind's bit in a mask of kinds; 0 for a value that is no kind.
  constexpr std::uint32_t get_mask() const { return is_valid() ? std::uint32_t{1} << get_index() : 0; }

  // The dimension of such a section, 1 or 2; 0 for a value that is no kind.
  constexpr int get_size() const { return is_valid() ? DIMENSIONS[get_index()] : 0; }

  // The enumerator's name; empty for a value outside the enumeration.
  const char* get_name() const;

  // The name that messages show: "Option", "Shadow Option", else the enumerator's name, or "<UNDEFINED>".
  const char* str() const;

  friend constexpr bool operator==(ASMMDB_TYPE_NSPACE, ASMMDB_TYPE_NSPACE) = default;

  static constexpr std::array<std::uint8_t, ASMMDB_NUM_NSPACES> DIMENSIONS{1, 1, 2, 1, 2, 1, 1, 2, 1,
                                                                           2, 2, 2, 1, 1, 2, 2, 2, 2};

  IASMMDB::NSPACE_TYPE m_nspace;
};

// The position of a bit in a sector: offset << 5 | section kind. In a 2-D section, the bit of data bit d at address a
// has the offset d * address width + a. A default position is the invalid one, 18.
class ASMMDB_TYPE_DPOS {
 public:
  constexpr ASMMDB_TYPE_DPOS() = default;
  constexpr explicit ASMMDB_TYPE_DPOS(std::uint64_t dpos) : m_dpos(dpos) {}
  constexpr ASMMDB_TYPE_DPOS(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset)
      : m_dpos(std::uint64_t{offset} << NSPACE_BITS | static_cast<std::uint32_t>(nspace)) {}

  constexpr std::uint64_t get_dpos() const { return m_dpos; }
  constexpr IASMMDB::NSPACE_TYPE get_kind() const {
    return static_cast<IASMMDB::NSPACE_TYPE>(m_dpos & ((1U << NSPACE_BITS) - 1));
  }
  constexpr ASMMDB_TYPE_NSPACE get_nspace() const { return ASMMDB_TYPE_NSPACE(get_kind()); }
  constexpr std::uint32_t get_offset() const { return static_cast<std::uint32_t>(m_dpos >> NSPACE_BITS); }

  // Whether it names a section kind at all.
  constexpr bool is_valid() const { return get_nspace().is_valid(); }

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the 0 of a defaulted <=> for a null pointer.
  friend constexpr auto operator<=>(ASMMDB_TYPE_DPOS, ASMMDB_TYPE_DPOS) = default;

 private:
  static constexpr unsigned NSPACE_BITS = 5;

  std::uint64_t m_dpos = ASMMDB_NUM_NSPACES;
};

// The position of an addressable bit within its block: (chain, index) for size 1, (data bit, address) for size 2.
class ASMMDB_TYPE_BPOS {
 public:
  constexpr ASMMDB_TYPE_BPOS(int size, int a0, int a1) : m_size(size), m_a0(a0), m_a1(a1) {}

  constexpr int get_size() const { return m_size; }
  constexpr int get_a0() const { return m_a0; }
  constexpr int get_a1() const { return m_a1; }

  // Asking for a coordinate of the other size is the internal error "m_size == 1" or "m_size == 2".
  int get_chain() const;
  int get_index() const;
  int get_data() const;
  int get_address() const;

 private:
  int m_size;
  int m_a0;
  int m_a1;
};

// Where a sector lies. The database has its own ids, and its look-ups take any other implementation too.
class ASMMDB_ITYPE_SECTOR_ID {
 public:
  virtual ~ASMMDB_ITYPE_SECTOR_ID() = default;

  virtual POF_SECTOR_TYPE get_type() const = 0;
  virtual int get_x0() const = 0;
  virtual int get_x1() const = 0;

  // The tile symbol, which tells the variants at one place apart; 0 for a plain sector.
  virtual ASMMDB_SYMBOL get_fenra_type() const = 0;

  // The kind's name, in upper case.
  virtual const char* get_sector_type_name() const { return pof_sector_type_name(get_type()); }
};

// A sector id that is just its four values.
class ASMMDB_TYPE_SECTOR_ID : public ASMMDB_ITYPE_SECTOR_ID {
 public:
  ASMMDB_TYPE_SECTOR_ID(POF_SECTOR_TYPE type, int x0, int x1, ASMMDB_SYMBOL fenra_type = {})
      : m_type(type), m_x0(x0), m_x1(x1), m_fenra_type(fenra_type) {}

  POF_SECTOR_TYPE get_type() const final { return m_type; }
  int get_x0() const final { return m_x0; }
  int get_x1() const final { return m_x1; }
  ASMMDB_SYMBOL get_fenra_type() const final { return m_fenra_type; }

 private:
  POF_SECTOR_TYPE m_type;
  int m_x0;
  int m_x1;
  ASMMDB_SYMBOL m_fenra_type;
};

// The id of the plain sector at a place, which the device database's look-ups take. The caller owns it.
[[nodiscard]] ASMMDB_ITYPE_SECTOR_ID* create_sector_id(POF_SECTOR_TYPE type, int x0, int x1);

std::ostream& operator<<(std::ostream& out, ASMMDB_SYMBOL symbol);              // its text
std::ostream& operator<<(std::ostream& out, IASMMDB::BIT_VALUE value);          // its digit
std::ostream& operator<<(std::ostream& out, ASMMDB_TYPE_NSPACE nspace);         // as str()
std::ostream& operator<<(std::ostream& out, ASMMDB_TYPE_DPOS position);         // "CRAM[23]" or "<INVALID>"
std::ostream& operator<<(std::ostream& out, const ASMMDB_ITYPE_SECTOR_ID& id);  // "CORE(0,1)" or "HSSI(0,1,tile)"

CORVANE_PLATFORM_END
