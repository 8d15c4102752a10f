#include "asmmdb_symbols.h"

#include <bit>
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
    if (const auto found = m_symbols.find(text); found != m_symbols.end()) {
      return found->second;
    }
    const ASMMDB_SYMBOL symbol(static_cast<std::uint32_t>(m_texts.size()));
    m_symbols.emplace(*m_texts.emplace_back(text), symbol);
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
  std::unordered_map<std::string_view, ASMMDB_SYMBOL> m_symbols;
};

}  // namespace

const std::string& ASMMDB_SYMBOL::str() const { return SYMBOL_TEXTS::get().get_text(*this); }

ASMMDB_SYMBOL ASMMDB_ISYMBOLS::find(std::string_view name) const {
  const auto found = m_symbols.find(name);
  return found == m_symbols.end() ? ASMMDB_SYMBOL() : found->second;
}

ASMMDB_SYMBOL ASMMDB_ISYMBOLS::add(std::string_view name) {
  ASMMDB_SYMBOL symbol = find(name);
  if (symbol.is_null() && !name.empty()) {
    symbol = SYMBOL_TEXTS::get().intern(name);
    m_symbols.emplace(symbol.str(), symbol);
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
