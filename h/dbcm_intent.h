// Intents: what a design may set on a block of each type. They are device data, and immutable once loaded.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvsym_sys.h"
#include "cvtl_bool_vector.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Every name of the design model: block types, uids, sectors, attributes and their values.
using DBCM_SYMBOL = CVSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// The symbol namespace of the categories that a value can carry ("FREEZE", "STATIC", ...).
inline constexpr char DBCM_CATEGORY_NAMESPACE[] = "DBCM_SYM";

// One attribute of an intent: a choice among named values (custom) or a bit vector (direct).
class DBCM_ATTRIBUTE {
 public:
  enum TYPE { CUSTOM = 0, DIRECT = 1 };

  // A lent attribute belongs to one block but serves others, its borrowers.
  enum CATEGORY { CAT_OWN, CAT_LENT };

  struct VALUE {
    DBCM_SYMBOL name;
    std::vector<CVSYM> categories;  // of DBCM_CATEGORY_NAMESPACE
  };

  struct DEFINITION {
    DBCM_SYMBOL name{};
    TYPE type = CUSTOM;
    CATEGORY category = CAT_OWN;
    bool is_pr = false;
    DBCM_SYMBOL default_value{};  // custom only
    std::uint32_t width = 0;      // direct only
    std::vector<VALUE> values{};  // custom only
  };

  explicit DBCM_ATTRIBUTE(DEFINITION definition) : m_definition(std::move(definition)) {}

  DBCM_SYMBOL get_name() const { return m_definition.name; }
  TYPE get_type() const { return m_definition.type; }
  bool is_custom() const { return get_type() == CUSTOM; }
  bool is_direct() const { return get_type() == DIRECT; }
  CATEGORY get_category() const { return m_definition.category; }

  // Whether the attribute takes part in partial reconfiguration, so that the categories of its values count.
  bool is_pr() const { return m_definition.is_pr; }

  // A direct attribute has no default symbol: its default is all zeros.
  DBCM_SYMBOL get_default_symbol() const { return m_definition.default_value; }
  std::uint32_t get_width() const { return m_definition.width; }

  const std::vector<VALUE>& get_values() const { return m_definition.values; }

  // Null when the attribute has no such value.
  const VALUE* find_value(std::string_view name) const;
  bool has_category(DBCM_SYMBOL value, CVSYM category) const;

 private:
  DEFINITION m_definition;
};

// The attributes of a block type, as a tree: an intent has attributes of its own and child intents.
class DBCM_INTENT {
 public:
  struct CHILD;

  DBCM_INTENT(DBCM_SYMBOL name, std::vector<DBCM_ATTRIBUTE> attributes, std::vector<CHILD> children,
              bool children_add_no_level);

  DBCM_SYMBOL get_name() const { return m_name; }
  const std::vector<DBCM_ATTRIBUTE>& get_attributes() const { return m_attributes; }
  const std::vector<CHILD>& get_children() const { return m_children; }

  // Whether the children share this intent's path. Otherwise each adds its key to it, after a "/".
  bool children_add_no_level() const { return m_children_add_no_level; }

 private:
  DBCM_SYMBOL m_name;
  std::vector<DBCM_ATTRIBUTE> m_attributes;
  std::vector<CHILD> m_children;
  bool m_children_add_no_level;
};

struct DBCM_INTENT::CHILD {
  DBCM_SYMBOL key;
  DBCM_INTENT intent;
};

// What a design says about one attribute. An attribute that it does not set has neither a symbol nor bits.
struct DBCM_VALUE {
  DBCM_SYMBOL symbol;
  bool is_used = true;  // of the symbol
  CVTL_BOOL_VECTOR bits;
  CVTL_BOOL_VECTOR used_mask;  // of the bits; empty when all are used

  bool is_defined() const { return !symbol.is_null() || !bits.empty(); }
};

// An intent as one list of attributes: its own, then those of each child, depth first.
//
// An attribute's RTL name is its name in the device database: its intent's path and its own name ("mux/select"). A
// lent attribute spells its whole path in its own name instead. The flat name is what the database's name converter
// makes of the RTL name ("mux__select").
//
// Copies are cheap and share their data. The intent must outlive them. An index out of range throws
// std::out_of_range.
class DBCM_FLAT_INTENT {
 public:
  using ATTRIBUTE_TABLE = std::vector<std::pair<DBCM_SYMBOL, const DBCM_ATTRIBUTE*>>;  // by flat name

  // The flat intent of no block type, which has no attributes.
  DBCM_FLAT_INTENT();

  DBCM_SYMBOL get_name() const;
  int get_nattributes() const;

  // -1 when there is no attribute of that flat name.
  int get_attribute_index(std::string_view flat_name) const;

  const DBCM_ATTRIBUTE& get_attribute(int index) const;
  DBCM_ATTRIBUTE::TYPE get_attribute_type(int index) const { return get_attribute(index).get_type(); }
  const std::string& get_attribute_name(int index) const;

  // Without `with_path`, only what follows the last "/".
  std::string get_rtl_attribute_name(int index, bool with_path) const;

  // The distinct paths of the child intents, depth first. Unless `nested`, only the paths of one level.
  std::vector<std::string> get_rtl_prefixes(bool nested) const;

  // In index order.
  const ATTRIBUTE_TABLE& get_attribute_table() const;
  const std::vector<DBCM_VALUE>& get_default_values() const;

  void write(std::ostream& out) const;

 private:
  friend class DBCM_FLATTENER;
  struct DATA;

  std::shared_ptr<const DATA> m_data;
};

class DBCM_FLATTENER {
 public:
  // Throws MSG_USER_ERROR when two attributes get the same flat name.
  DBCM_FLAT_INTENT flatten(const DBCM_INTENT& intent) const;
};

CORVANE_PLATFORM_END
