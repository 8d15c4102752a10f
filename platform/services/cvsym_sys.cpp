/*
 * Interns names, so that a symbol is just a 32-bit id into one shared table and equal text in the
 * same namespace gives the same id. CVSYM::use() first searches under a shared lock and takes the
 * exclusive lock only to add a name. Entries are neither changed nor removed once added, which
 * lets text and namespace be read from an id without a lock.
 */
#include "cvsym_sys.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <unordered_map>

#include "msg_check.h"
#include "services_singleton.h"

namespace {

constexpr MSG_MODULE MODULE{"CVSYM", "h/cvsym_sys"};

class SYMBOL_TABLE {
 public:
  struct ENTRY {
    std::string text;
    CVSYM_NAMESPACE space;
  };

  SYMBOL_TABLE() {
    // Must come first: it takes id 0, which find_locked() returns for an unknown name and which
    // therefore stands for the null symbol.
    add_entry({}, {});
    use_namespace("");
    use_namespace("BCM");
  }

  // Needs no lock: whoever holds an id got it after its entry was written, and entries never move.
  const ENTRY& entry(std::uint32_t id) const { return (*m_pages[id / PAGE_ENTRIES])[id % PAGE_ENTRIES]; }

  CVSYM_NAMESPACE use_namespace(std::string_view name) {
    const std::scoped_lock lock(m_mutex);
    // A namespace's id is its position, so a name not found gives the size, which is the position
    // it gets when appended.
    const auto id = std::ranges::find(m_spaces, name, &SPACE::name) - m_spaces.begin();
    if (id == std::ssize(m_spaces)) {
      m_spaces.push_back({std::string(name), {}});
    }
    return CVSYM_NAMESPACE(id);
  }

  // The pointer outlives the lock because a deque does not move its elements when it grows at the
  // end, and names do not change.
  const char* namespace_name(CVSYM_NAMESPACE space) const {
    const std::shared_lock lock(m_mutex);
    return m_spaces.at(space.id()).name.c_str();
  }

  std::uint32_t find(CVSYM_NAMESPACE space, std::string_view text) const {
    const std::shared_lock lock(m_mutex);
    return find_locked(space, text);
  }

  std::uint32_t add(CVSYM_NAMESPACE space, std::string_view text) {
    const std::scoped_lock lock(m_mutex);
    // Searched again under the exclusive lock, as another thread may have added the name since the
    // caller looked.
    std::uint32_t id = find_locked(space, text);
    if (id == 0) {
      id = add_entry(space, text);
      // The key is a view, so it must point at the text kept in the entry and not at the caller's,
      // which may soon be gone.
      m_spaces[space.id()].ids.emplace(entry(id).text, id);
    }
    return id;
  }

 private:
  // 4096 entries to a page: id 5000 is entry 904 of page 1.
  static constexpr std::size_t PAGE_ENTRIES = std::size_t{1} << 12;
  static constexpr std::size_t MAX_PAGES = std::size_t{1} << 16;
  using PAGE = std::array<ENTRY, PAGE_ENTRIES>;

  struct SPACE {
    std::string name;
    std::unordered_map<std::string_view, std::uint32_t> ids;
  };

  // The caller must hold m_mutex, shared or exclusive.
  std::uint32_t find_locked(CVSYM_NAMESPACE space, std::string_view text) const {
    const auto& ids = m_spaces.at(space.id()).ids;
    const auto found = ids.find(text);
    return found == ids.end() ? 0 : found->second;
  }

  // Needs the exclusive lock, except in the constructor. The id returned is the count before the
  // addition.
  std::uint32_t add_entry(CVSYM_NAMESPACE space, std::string_view text) {
    msg_require(m_count < MAX_PAGES * PAGE_ENTRIES, "Too many different names");
    std::unique_ptr<PAGE>& page = m_pages[m_count / PAGE_ENTRIES];
    if (!page) {
      page = std::make_unique<PAGE>();
    }
    (*page)[m_count % PAGE_ENTRIES] = {std::string(text), space};
    return m_count++;
  }

  mutable std::shared_mutex m_mutex;
  std::deque<SPACE> m_spaces;
  // An array of fixed size, filled with pages on demand. Growth never moves a page or the array
  // itself, which entry() relies on.
  std::array<std::unique_ptr<PAGE>, MAX_PAGES> m_pages;
  std::uint32_t m_count = 0;
};

SYMBOL_TABLE& symbols() { return services_singleton<SYMBOL_TABLE>(); }

}  // namespace

const char* CVSYM_NAMESPACE::name() const { return symbols().namespace_name(*this); }

CVSYM_NAMESPACE CVSYM::use_namespace(std::string_view name) { return symbols().use_namespace(name); }

CVSYM CVSYM::use(CVSYM_NAMESPACE space, std::string_view text) {
  const CVSYM known = find(space, text);
  // Empty text is never added, so it gives the null symbol in every namespace.
  return known.is_null() && !text.empty() ? CVSYM(symbols().add(space, text)) : known;
}

CVSYM CVSYM::find(CVSYM_NAMESPACE space, std::string_view text) { return CVSYM(symbols().find(space, text)); }

const char* CVSYM::cname() const { return symbols().entry(m_id).text.c_str(); }

std::string_view CVSYM::name() const { return symbols().entry(m_id).text; }

CVSYM_NAMESPACE CVSYM::get_namespace() const { return symbols().entry(m_id).space; }

std::string CVSYM::full_name() const { return fmt::format("{}::{}", get_namespace().name(), name()); }

std::ostream& operator<<(std::ostream& stream, CVSYM symbol) { return stream << symbol.name(); }

// The null symbol passes for any namespace.
void cvsym_check_namespace(CVSYM symbol, CVSYM_NAMESPACE space) {
  MSG_ASSERT(MODULE, symbol.is_null() || symbol.get_namespace() == space, "Symbol %s does not belong to namespace %s",
             symbol.full_name(), space.name());
}

// Components "a" and "b" with "/" give "a/b", or "/a/b" with a leading separator. An empty path
// gives empty text in both cases.
std::string CVSYM_PATH::to_string(std::span<const CVSYM> path, std::string_view separator, bool leading_separator) {
  std::string text;
  for (bool separate = leading_separator; const CVSYM component : path) {
    text.append(separate ? separator : "").append(component.name());
    separate = true;
  }
  return text;
}
