#include "dbcm_intent.h"

#include <algorithm>
#include <ostream>
#include <unordered_map>

#include "asmmdb_sys.h"
#include "msg_check.h"

const DBCM_ATTRIBUTE::VALUE* DBCM_ATTRIBUTE::find_value(std::string_view name) const {
  const auto found = std::ranges::find(get_values(), name, [](const VALUE& value) { return value.name.name(); });
  return found == get_values().end() ? nullptr : &*found;
}

bool DBCM_ATTRIBUTE::has_category(DBCM_SYMBOL value, CVSYM category) const {
  const VALUE* found = find_value(value.name());
  return found != nullptr && std::ranges::count(found->categories, category) > 0;
}

DBCM_INTENT::DBCM_INTENT(DBCM_SYMBOL name, std::vector<DBCM_ATTRIBUTE> attributes, std::vector<CHILD> children,
                         bool children_add_no_level)
    : m_name(name),
      m_attributes(std::move(attributes)),
      m_children(std::move(children)),
      m_children_add_no_level(children_add_no_level) {}

struct DBCM_FLAT_INTENT::DATA {
  struct NAMES {
    std::string flat;
    std::string rtl;
  };

  void add_intent(const DBCM_INTENT& intent, const std::string& path);
  void add_attribute(const DBCM_ATTRIBUTE& attribute, const std::string& path);

  DBCM_SYMBOL name;
  ATTRIBUTE_TABLE table;
  std::vector<NAMES> names;
  std::vector<DBCM_VALUE> defaults;
  std::unordered_map<std::string_view, int> indexes;  // the keys are texts of symbols
  std::vector<std::string> prefixes;
};

namespace {

std::string below(const std::string& path, DBCM_SYMBOL name) {
  return path.empty() ? name.cname() : path + '/' + name.cname();
}

DBCM_VALUE default_value_of(const DBCM_ATTRIBUTE& attribute) {
  DBCM_VALUE value;
  value.symbol = attribute.get_default_symbol();
  value.bits.resize(attribute.get_width());
  return value;
}

}  // namespace

void DBCM_FLAT_INTENT::DATA::add_intent(const DBCM_INTENT& intent, const std::string& path) {
  for (const DBCM_ATTRIBUTE& attribute : intent.get_attributes()) {
    add_attribute(attribute, path);
  }
  for (const DBCM_INTENT::CHILD& child : intent.get_children()) {
    if (intent.children_add_no_level()) {
      add_intent(child.intent, path);
      continue;
    }
    const std::string child_path = below(path, child.key);
    if (std::ranges::count(prefixes, child_path) == 0) {
      prefixes.push_back(child_path);
    }
    add_intent(child.intent, child_path);
  }
}

void DBCM_FLAT_INTENT::DATA::add_attribute(const DBCM_ATTRIBUTE& attribute, const std::string& path) {
  const ASMMDB_INAME_CONVERT& convert = asmmdb_get_name_convert();
  const std::string rtl_name = attribute.get_category() == DBCM_ATTRIBUTE::CAT_LENT
                                   ? convert.to_asm_name(name.name(), attribute.get_name().name())
                                   : below(path, attribute.get_name());
  const DBCM_SYMBOL flat_name(convert.to_flat_name(rtl_name));
  const bool is_new = indexes.emplace(flat_name.name(), static_cast<int>(table.size())).second;
  msg_require(is_new, "block type %s has the attribute %s twice", name.cname(), rtl_name);

  table.emplace_back(flat_name, &attribute);
  names.push_back({flat_name.cname(), rtl_name});
  defaults.push_back(default_value_of(attribute));
}

DBCM_FLAT_INTENT::DBCM_FLAT_INTENT() {
  static const auto s_empty = std::make_shared<const DATA>();
  m_data = s_empty;
}

DBCM_SYMBOL DBCM_FLAT_INTENT::get_name() const { return m_data->name; }

int DBCM_FLAT_INTENT::get_nattributes() const { return static_cast<int>(m_data->table.size()); }

int DBCM_FLAT_INTENT::get_attribute_index(std::string_view flat_name) const {
  const auto found = m_data->indexes.find(flat_name);
  return found == m_data->indexes.end() ? -1 : found->second;
}

const DBCM_ATTRIBUTE& DBCM_FLAT_INTENT::get_attribute(int index) const {
  return *m_data->table.at(static_cast<std::size_t>(index)).second;
}

const std::string& DBCM_FLAT_INTENT::get_attribute_name(int index) const {
  return m_data->names.at(static_cast<std::size_t>(index)).flat;
}

std::string DBCM_FLAT_INTENT::get_rtl_attribute_name(int index, bool with_path) const {
  const std::string& name = m_data->names.at(static_cast<std::size_t>(index)).rtl;
  const std::size_t last_slash = name.rfind('/');
  return with_path || last_slash == std::string::npos ? name : name.substr(last_slash + 1);
}

std::vector<std::string> DBCM_FLAT_INTENT::get_rtl_prefixes(bool nested) const {
  std::vector<std::string> prefixes = m_data->prefixes;
  if (!nested) {
    std::erase_if(prefixes, [](const std::string& prefix) { return prefix.find('/') != std::string::npos; });
  }
  return prefixes;
}

const DBCM_FLAT_INTENT::ATTRIBUTE_TABLE& DBCM_FLAT_INTENT::get_attribute_table() const { return m_data->table; }

const std::vector<DBCM_VALUE>& DBCM_FLAT_INTENT::get_default_values() const { return m_data->defaults; }

void DBCM_FLAT_INTENT::write(std::ostream& out) const {
  out << get_name() << " {";
  for (const DATA::NAMES& names : m_data->names) {
    out << ' ' << names.flat;
  }
  out << " }";
}

DBCM_FLAT_INTENT DBCM_FLATTENER::flatten(const DBCM_INTENT& intent) const {
  auto data = std::make_shared<DBCM_FLAT_INTENT::DATA>();
  data->name = intent.get_name();
  data->add_intent(intent, "");

  DBCM_FLAT_INTENT flat;
  flat.m_data = std::move(data);
  return flat;
}
