// Interned names. Symbols and namespaces live as long as the process, and any thread may make and read them.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class CVSYM_NAMESPACE {
 public:
  constexpr CVSYM_NAMESPACE() = default;
  constexpr explicit CVSYM_NAMESPACE(std::uint32_t id) : m_id(id) {}

  constexpr std::uint32_t id() const { return m_id; }
  const char* name() const;

  auto operator<=>(const CVSYM_NAMESPACE&) const = default;

 private:
  std::uint32_t m_id = 0;  // 0 is the namespace of the null symbol
};

// The names of a design: block types, uids, sectors, attributes and values.
struct BCM_NAMESPACE {
  static constexpr CVSYM_NAMESPACE get() { return CVSYM_NAMESPACE(1); }
};

// A text of a namespace. Ids rise in the order of first use, and symbols are ordered by id: that order decides which
// block of a sector is placed first.
class CVSYM {
 public:
  constexpr CVSYM() = default;
  static constexpr CVSYM NULL_VALUE() { return {}; }

  static CVSYM_NAMESPACE use_namespace(std::string_view name);
  // The empty text gives the null symbol.
  static CVSYM use(CVSYM_NAMESPACE space, std::string_view text);
  // The null symbol for a text that has not been used.
  static CVSYM find(CVSYM_NAMESPACE space, std::string_view text);

  constexpr std::uint32_t id() const { return m_id; }
  constexpr bool is_null() const { return m_id == 0; }

  // The text never moves, and reading it takes no lock. That of the null symbol is empty.
  const char* cname() const;
  std::string_view name() const;

  CVSYM_NAMESPACE get_namespace() const;
  // "namespace::text"
  std::string full_name() const;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the 0 of a defaulted <=> for a null pointer.
  auto operator<=>(const CVSYM&) const = default;

 private:
  constexpr explicit CVSYM(std::uint32_t id) : m_id(id) {}

  std::uint32_t m_id = 0;
};

std::ostream& operator<<(std::ostream& stream, CVSYM symbol);

// Stops the process unless the symbol is null or of that namespace.
void cvsym_check_namespace(CVSYM symbol, CVSYM_NAMESPACE space);

// A symbol that is known to be null or of one namespace.
template <class SPACE>
class CVSYM_SCOPED_SYMBOL : public CVSYM {
 public:
  constexpr CVSYM_SCOPED_SYMBOL() = default;
  explicit CVSYM_SCOPED_SYMBOL(std::string_view text) : CVSYM(use(SPACE::get(), text)) {}
  explicit CVSYM_SCOPED_SYMBOL(CVSYM symbol) : CVSYM(symbol) { cvsym_check_namespace(symbol, SPACE::get()); }
};

template <>
struct std::hash<CVSYM> {
  std::size_t operator()(CVSYM symbol) const noexcept { return symbol.id(); }
};

template <class SPACE>
struct std::hash<CVSYM_SCOPED_SYMBOL<SPACE>> : std::hash<CVSYM> {};

// Announces additions to a namespace. Ours are never closed, so it has nothing to open.
class [[maybe_unused]] CVSYM_MODIFY_NAMESPACE_SCOPE {
 public:
  explicit CVSYM_MODIFY_NAMESPACE_SCOPE(CVSYM_NAMESPACE /*space*/) {}
};

class CVSYM_PATH {
 public:
  static std::string to_string(std::span<const CVSYM> path, std::string_view separator, bool leading_separator);
};

CORVANE_PLATFORM_END
