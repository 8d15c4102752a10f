#pragma once

// A device's symbol table, and the symbol-keyed containers that the database is made of.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asmmdb_values.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Symbols found by their texts. A device has a symbol for every uid, so the table is flat: a slot holds a symbol, whose
// text is the key, and the upper half of the text's hash, which spares most comparisons of text.
class ASMMDB_SYMBOLS_BY_TEXT {
 public:
  // 0 when absent.
  ASMMDB_SYMBOL find(std::string_view text) const;

  // The symbol's text must not be there yet, nor be empty.
  void insert(ASMMDB_SYMBOL symbol);

 private:
  struct SLOT {
    ASMMDB_SYMBOL m_symbol;
    std::uint32_t m_hash = 0;
  };

  // The slot that holds the text, or the empty one that would.
  std::size_t locate(std::string_view text, std::uint64_t hash) const;

  std::vector<SLOT> m_slots = std::vector<SLOT>(1);  // a power of two, at most half full
  std::size_t m_size = 0;
};

// The names that one type factory holds.
class ASMMDB_ISYMBOLS {
 public:
  ASMMDB_ISYMBOLS();
  // A copy is a table of its own, with a serial of its own.
  ASMMDB_ISYMBOLS(const ASMMDB_ISYMBOLS& other);
  ASMMDB_ISYMBOLS& operator=(const ASMMDB_ISYMBOLS& other);
  ~ASMMDB_ISYMBOLS() = default;

  // No other table of the process has had it, nor will have it. A table never drops a name, so a caller may keep a
  // symbol found here with the serial, and use it again without looking the name up.
  std::uint32_t get_serial() const { return m_serial; }

  // 0 for a name that this factory does not hold, even if another device does. Takes no lock.
  ASMMDB_SYMBOL find(std::string_view name) const;

  // The text of any symbol; "<DO NOT USE>" for 0.
  const std::string& get_name(ASMMDB_SYMBOL symbol) const { return symbol.str(); }

  // Interns a name and holds it from now on. The empty name is symbol 0.
  ASMMDB_SYMBOL add(std::string_view name);

 private:
  ASMMDB_SYMBOLS_BY_TEXT m_symbols;
  std::uint32_t m_serial;
};

// A hash table from symbols to indexes. It is flat and inline because an assembly asks it once for every enumeration
// attribute of the design.
class ASMMDB_SYMBOL_INDEX {
 public:
  // -1 when absent.
  int find(ASMMDB_SYMBOL symbol) const { return m_slots[locate(symbol)].m_index; }

  // False, and nothing changes, for symbol 0 and for a symbol that is there already.
  bool insert(ASMMDB_SYMBOL symbol, int index);

  // Room for so many symbols, so that inserting them does not rehash.
  void reserve(std::size_t count);

 private:
  struct SLOT {
    ASMMDB_SYMBOL m_symbol;
    int m_index = -1;
  };

  // The slot that holds the symbol, or the empty one that would.
  std::size_t locate(ASMMDB_SYMBOL symbol) const {
    constexpr std::uint64_t GOLDEN_RATIO = 0x9E3779B97F4A7C15;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = (symbol.get_value() * GOLDEN_RATIO >> 32) & mask;
    while (m_slots[slot].m_symbol != symbol && m_slots[slot].m_symbol.is_not_null()) {
      slot = (slot + 1) & mask;
    }
    return slot;
  }

  void rehash(std::size_t num_slots);

  std::vector<SLOT> m_slots = std::vector<SLOT>(1);  // a power of two, at most half full
  std::size_t m_size = 0;
};

// An ordered list of things that have a name (get_name()), found by index or by name in constant time.
template <typename ELEMENT>
class ASMMDB_TYPE_LIST {
 public:
  int size() const { return static_cast<int>(m_elements.size()); }
  bool empty() const { return m_elements.empty(); }
  auto begin() const { return m_elements.begin(); }
  auto end() const { return m_elements.end(); }

  // Throws std::out_of_range for an index outside the list.
  const ELEMENT& get(int index) const { return m_elements.at(static_cast<std::size_t>(index)); }

  // -1 when absent.
  int find_index(ASMMDB_SYMBOL name) const { return m_index.find(name); }

  // Null when absent.
  const ELEMENT* find(ASMMDB_SYMBOL name) const {
    const int index = find_index(name);
    return index < 0 ? nullptr : &m_elements[static_cast<std::size_t>(index)];
  }

 private:
  friend class ASMMDB_BLOCK_LOADER;
  friend class ASMMDB_DEVICE_LOADER;
  friend class ASMMDB_FACTORY_LOADER;

  std::vector<ELEMENT> m_elements;
  ASMMDB_SYMBOL_INDEX m_index;
};

CORVANE_PLATFORM_END
