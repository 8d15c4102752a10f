#include "asmmdb_symbols.h"

#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The texts of all symbols of the process. They never move, so reading one takes no lock: they lie in segments of
// doubling size, each reserved in full before the first of its texts is handed out, and filled one text at a time. The
// segments are plain vectors, so that a leak checker sees the texts as held, although this object is never destroyed.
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
      symbol = append(text);
      m_symbols.insert(symbol);
    }
    return symbol;
  }

  // A number that was never handed out reads as no symbol.
  const std::string& get_text(ASMMDB_SYMBOL symbol) const {
    const std::uint32_t number = symbol.get_value() < m_size.load(std::memory_order_acquire) ? symbol.get_value() : 0;
    const auto [segment, offset] = place_of(number);
    return m_starts[segment][offset];
  }

 private:
  static constexpr std::size_t NUM_SEGMENTS = 33;

  struct PLACE {
    std::size_t segment;
    std::size_t offset;
  };

  SYMBOL_TEXTS() { append("<DO NOT USE>"); }

  // Segment k holds the 2^k texts from number 2^k - 1 on.
  static PLACE place_of(std::uint32_t number) {
    const std::uint64_t position = std::uint64_t{number} + 1;
    const auto segment = static_cast<std::size_t>(std::bit_width(position) - 1);
    return {segment, position - (std::uint64_t{1} << segment)};
  }

  // With the mutex held.
  ASMMDB_SYMBOL append(std::string_view text) {
    const std::uint32_t number = m_size.load(std::memory_order_relaxed);
    const auto [segment, offset] = place_of(number);
    std::vector<std::string>& texts = m_segments[segment];
    if (offset == 0) {
      texts.reserve(std::size_t{1} << segment);
      m_starts[segment] = texts.data();
    }
    texts.emplace_back(text);
    m_size.store(number + 1, std::memory_order_release);
    return ASMMDB_SYMBOL(number);
  }

  std::mutex m_mutex;
  std::array<std::vector<std::string>, NUM_SEGMENTS> m_segments;
  std::array<const std::string*, NUM_SEGMENTS> m_starts{};  // where readers find each segment's texts
  std::atomic<std::uint32_t> m_size = 0;
  ASMMDB_SYMBOLS_BY_TEXT m_symbols;
};

std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>()(text); }

std::uint32_t upper_half(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// From 1 on, so that 0 matches no table.
std::uint32_t next_serial() {
  static std::atomic<std::uint32_t> s_last = 0;
  return ++s_last;
}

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

ASMMDB_ISYMBOLS::ASMMDB_ISYMBOLS() : m_serial(next_serial()) {}

ASMMDB_ISYMBOLS::ASMMDB_ISYMBOLS(const ASMMDB_ISYMBOLS& other) : m_symbols(other.m_symbols), m_serial(next_serial()) {}

ASMMDB_ISYMBOLS& ASMMDB_ISYMBOLS::operator=(const ASMMDB_ISYMBOLS& other) {
  m_symbols = other.m_symbols;
  m_serial = next_serial();
  return *this;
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
