#include "asmmdb_symbols.h"

#include <bit>
#include <functional>
#include <mutex>
#include <utility>

#include <tbb/concurrent_vector.h>

namespace {

// The texts of all symbols of the process. They never move, so reading one takes no lock.
class SYMBOL_TEXTS {
 public:
  // Never destroyed: static objects print symbols as they go.
  static SYMBOL_TEXTS& get() {
    static SYMBOL_TEXTS& s_texts = *new SYMBOL_TEXTS;
    return s_texts;
  }

  ASMMDB_SYMBOL intern(std::string_view text) {
    const std::scoped_lock lock(m_mutex);
    ASMMDB_SYMBOL symbol = m_symbols.find(text);
    if (symbol.is_null()) {
      symbol = ASMMDB_SYMBOL(static_cast<std::uint32_t>(m_texts.size()));
      m_texts.emplace_back(text);
      m_symbols.insert(symbol);
    }
    return symbol;
  }

  // A number that was never handed out reads as no symbol.
  const std::string& get_text(ASMMDB_SYMBOL symbol) const {
    return m_texts[symbol.get_value() < m_texts.size() ? symbol.get_value() : 0];
  }

 private:
  SYMBOL_TEXTS() { m_texts.emplace_back("<DO NOT USE>"); }

  std::mutex m_mutex;
  tbb::concurrent_vector<std::string> m_texts;
  ASMMDB_SYMBOLS_BY_TEXT m_symbols;
};

std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>()(text); }

std::uint32_t upper_half(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

const std::string& ASMMDB_SYMBOL::str() const { return SYMBOL_TEXTS::get().get_text(*this); }

std::size_t ASMMDB_SYMBOLS_BY_TEXT::locate(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const SLOT& candidate = m_slots[slot];
    if (candidate.m_symbol.is_null() || (candidate.m_hash == upper_half(hash) && candidate.m_symbol.str() == text)) {
      return slot;
    }
  }
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS_BY_TEXT::find(std::string_view text) const {
  return m_slots[locate(text, hash_of(text))].m_symbol;
}

void ASMMDB_SYMBOLS_BY_TEXT::insert(ASMMDB_SYMBOL symbol) {
  if (2 * ++m_size > m_slots.size()) {
    for (const SLOT& slot : std::exchange(m_slots, std::vector<SLOT>(2 * m_slots.size()))) {
      if (slot.m_symbol.is_not_null()) {
        m_slots[locate(slot.m_symbol.str(), hash_of(slot.m_symbol.str()))] = slot;
      }
    }
  }
  const std::uint64_t hash = hash_of(symbol.str());
  m_slots[locate(symbol.str(), hash)] = {symbol, upper_half(hash)};
}

ASMMDB_SYMBOL ASMMDB_ISYMBOLS::find(std::string_view name) const { return m_symbols.find(name); }

ASMMDB_SYMBOL ASMMDB_ISYMBOLS::add(std::string_view name) {
  ASMMDB_SYMBOL symbol = find(name);
  if (symbol.is_null() && !name.empty()) {
    symbol = SYMBOL_TEXTS::get().intern(name);
    m_symbols.insert(symbol);
  }
  return symbol;
}

bool ASMMDB_SYMBOL_INDEX::insert(ASMMDB_SYMBOL symbol, int index) {
  if (symbol.is_null() || m_slots[locate(symbol)].m_symbol.is_not_null()) {
    return false;
  }
  if (2 * ++m_size > m_slots.size()) {
    rehash(2 * m_slots.size());
  }
  m_slots[locate(symbol)] = {symbol, index};
  return true;
}

void ASMMDB_SYMBOL_INDEX::reserve(std::size_t count) {
  if (2 * count > m_slots.size()) {
    rehash(std::bit_ceil(2 * count));
  }
}

void ASMMDB_SYMBOL_INDEX::rehash(std::size_t num_slots) {
  for (const SLOT& slot : std::exchange(m_slots, std::vector<SLOT>(num_slots))) {
    if (slot.m_symbol.is_not_null()) {
      m_slots[locate(slot.m_symbol)] = slot;
    }
  }
}
