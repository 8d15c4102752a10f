/*
 * Converts the attributes of one block from the design's form to the database's. Both forms of
 * create_from() begin an empty conversion, go through the attribute table of the intent, find the
 * database index of each name and set its value; finish() then hands over the result if no
 * attribute of the database is left unset. Attributes that the design leaves out are an error,
 * unless asm2_populate_missing_attributes is on and defaults take their place. The index cache and
 * the banner flags have no lock, so conversions must not overlap.
 */
#include "assemble/asm2_convert_dbcm.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "asmm_iinstance.h"
#include "asmmdb_sys.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_convert_dbcm");

namespace {

constexpr char RULE[] = "==================================================================\n";
constexpr char MISSING_ATTRIBUTE[] = "== WARNING: Missing BCM Attribute: ";

bool is_populating() { return ASM2_POPULATE_MISSING_ATTRIBUTES.is_on(); }

// How messages name the block type of a conversion; a caller may give none.
const char* block_type_text(DBCM_SYMBOL block_type) { return block_type.is_null() ? "NULL" : block_type.cname(); }

// Tells the user about attributes that a design leaves out. Each banner is printed once.
class BANNERS {
 public:
  void report_missing(DBCM_SYMBOL block_type, const std::string& report, bool populate) {
    // std::exchange returns the old flag and sets it, so the first call prints and later ones do
    // not.
    if (!std::exchange(m_missing_printed, true)) {
      std::cout << RULE << "== WARNING: \n"
                << "== WARNING: MISSING BCM Attributes for block_type = " << block_type << '\n'
                << "== WARNING:\n"
                << report << '\n'
                << RULE;
    }
    // Comes after the banner, so that the user has the list of attributes before the step fails.
    // What follows runs only when defaults are allowed.
    msg_require(populate, "MISSING BCM Attributes for block type = %s\n", block_type.cname());
    if (!std::exchange(m_populate_printed, true)) {
      std::cout << RULE << "== WARNING: asm2_populate_missing_attributes = true \n"
                << "== WARNING: \n"
                << "== WARNING: POPULATING MISSING BCM ATTRIBUTES WITH DEFAULTS\n"
                << "== WARNING: SOF file NOT usable on HW. \n"
                << "== WARNING: Simulation results using SOF file may be invalid. \n"
                << "== WARNING: Use SOF ONLY for MORVIK INTERNAL testing. \n"
                << RULE;
    }
  }

 private:
  bool m_missing_printed = false;
  bool m_populate_printed = false;
};

// One for each form of create_from(), so a banner printed for one form does not silence the other.
BANNERS s_flat_banners;
BANNERS s_flattened_banners;

// By flat name, the database's indexes of those attributes of a block type that have been met.
using ATTRIBUTE_INDEXES = std::unordered_map<DBCM_SYMBOL, int>;

// The attribute values of one block while they are being filled in.
class CONVERSION {
 public:
  // The attributes must not be null, as their type is read at once; begin_conversion() makes sure
  // of it.
  CONVERSION(const ASMMDB_ISYMBOLS& symbols, std::unique_ptr<ASMM_IATTRIBUTES> attributes, ATTRIBUTE_INDEXES& indexes)
      : m_symbols(symbols),
        m_attributes(std::move(attributes)),
        m_type(m_attributes->get_type()),
        m_indexes(indexes),
        m_is_set(static_cast<std::size_t>(m_type.size())) {}

  // `database_name` is called only the first time that an attribute of the block type is met.
  template <typename NAME>
  int find_attribute(DBCM_SYMBOL flat_name, const DBCM_ATTRIBUTE& attribute, NAME database_name) {
    auto found = m_indexes.find(flat_name);
    if (found == m_indexes.end()) {
      // The look-up runs before anything is stored, so a name that fails leaves no entry behind.
      // Whether the attribute is custom matters only to the wording of the error.
      found = m_indexes.emplace(flat_name, look_up(database_name(), attribute.is_custom() ? "enum" : "bitvec")).first;
    }
    return found->second;
  }

  void set_enum_attribute(int index, std::string_view value) {
    const ASMMDB_SYMBOL symbol = m_symbols.find(value);
    // An enum value is stored as a symbol, so text that the database has never heard of cannot be
    // set.
    msg_require(symbol.is_not_null(), "!sv.is_null()");
    m_attributes->set_enum(index, symbol);
    m_is_set[static_cast<std::size_t>(index)] = true;
  }

  void set_bitvec_attribute(int index, const CVTL_BOOL_VECTOR& value) {
    const std::size_t width = m_attributes->get_bits(index).size();
    // The database fixes the width, and nothing is padded or cut: 6 bits for an attribute of 8 are
    // an error.
    if (value.size() != width) {
      msg_fail("Mismatched bitvec attribute %s:%s: expected %d width, received %d width", block_type(),
               m_type.get(index).get_name().str(), width, value.size());
    }
    m_attributes->set_bits(index, value);
    m_is_set[static_cast<std::size_t>(index)] = true;
  }

  // Stops the process unless the intent had every attribute of the database.
  ASMM_IATTRIBUTES* finish() {
    // Finds attributes that the database has and the intent lacks. If a type has five and the
    // intent covered 0, 1, 3 and 4, one is missing and the list names number 2.
    const auto missing = std::count(m_is_set.begin(), m_is_set.end(), false);
    if (missing == 0) {
      // Ownership passes to the caller, who gives the object back through ASM2_ICONVERT_DBCM's
      // release().
      return m_attributes.release();
    }
    std::cout << "The following attributes for BLOCK_TYPE = " << block_type() << " are missing:\n";
    for (int index = 0; index < m_type.size(); ++index) {
      if (!m_is_set[static_cast<std::size_t>(index)]) {
        std::cout << "   " << m_type.get(index).get_name() << '\n';
      }
    }
    ASM2_FAIL("Missing %d attributes for BLOCK_TYPE = %s", missing, block_type());
  }

 private:
  const std::string& block_type() const { return m_type.get_type().str(); }

  // Fails in two separate cases: the name is no symbol of the database at all, or it is one but
  // not an attribute of this block type.
  int look_up(const std::string& name, const char* kind) const {
    const ASMMDB_SYMBOL symbol = m_symbols.find(name);
    ASM2_ASSERT(symbol.is_not_null(), "Unknown %s attribute: %s:%s", kind, block_type(), name);
    const int index = m_type.find_index(symbol);
    ASM2_ASSERT(index != -1, "Unknown %s attribute name: %s:%s", kind, block_type(), name);
    return index;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  std::unique_ptr<ASMM_IATTRIBUTES> m_attributes;
  // Taken from m_attributes, and m_is_set takes its size from this. Members are initialised in the
  // order of their declaration, so these three must keep theirs.
  const ASMMDB_ITYPE_ATTRIBUTES& m_type;
  ATTRIBUTE_INDEXES& m_indexes;
  // By database index, not by position in the intent.
  std::vector<bool> m_is_set;
};

// True when the instance sets every attribute. The others go into the report and, with `populate`, get their defaults.
bool check_attributes(DBCM_FLATTENED_INSTANCE& instance, std::ostream& report, bool populate) {
  msg_require(instance.get_intent(), "m_intent_instance");
  bool is_complete = true;
  for (const auto& [name, attribute] : instance.get_intent()->get_attribute_table()) {
    const bool is_custom = attribute->is_custom();
    // Custom and direct attributes are kept apart in the instance, so each kind needs its own
    // question.
    if (is_custom ? instance.custom_attr_exists_and_set(name) : instance.direct_attr_exists_and_set(name)) {
      continue;
    }
    is_complete = false;
    report << MISSING_ATTRIBUTE << name << (populate ? " (added default)" : "") << '\n';
    // Without `populate` the instance stays as it is, and the caller is expected to fail on the
    // report.
    if (populate && is_custom) {
      instance.set_symbol(name, attribute->get_default_symbol());
    } else if (populate) {
      // A direct attribute gets a new vector of the width that the design gives;
      // set_bitvec_attribute() later checks it against the database.
      instance.set_bitvec(name, CVTL_BOOL_VECTOR(attribute->get_width()));
    }
  }
  return is_complete;
}

class ASM2_CONVERT_DBCM final : public ASM2_ICONVERT_DBCM {
 public:
  explicit ASM2_CONVERT_DBCM(ASMM_IINSTANCE& instance)
      : m_value_factory(instance.get_value_factory()), m_symbols(instance.get_type_factory().get_symbols()) {}

  ASMM_IATTRIBUTES* create_from(DBCM_SYMBOL block_type, DBCM_FLATTENED_INSTANCE& instance) override;
  ASMM_IATTRIBUTES* create_from(DBCM_SYMBOL block_type, DBCM_FLAT_INSTANCE& instance) override;

  // Takes over the pointer that finish() gave away and deletes it at the end of the call; null
  // does nothing.
  void release(ASMM_IATTRIBUTES* attributes) override { const std::unique_ptr<ASMM_IATTRIBUTES> owner(attributes); }

 private:
  CONVERSION begin_conversion(DBCM_SYMBOL block_type);

  ASMM_IVALUE_FACTORY& m_value_factory;
  const ASMMDB_ISYMBOLS& m_symbols;
  std::unordered_map<DBCM_SYMBOL, ATTRIBUTE_INDEXES> m_indexes;  // by block type
};

CONVERSION ASM2_CONVERT_DBCM::begin_conversion(DBCM_SYMBOL block_type) {
  // The name may be a symbol of the database and yet no block type.
  std::unique_ptr<ASMM_IATTRIBUTES> attributes(
      m_value_factory.create_empty_attributes(m_symbols.find(block_type.name())));
  // Must come before the conversion is built, since its constructor reads the type through this
  // pointer.
  msg_require(attributes, "Undefined Block Type: %s", block_type_text(block_type));
  // The conversion keeps a reference to this inner map. Entries of an unordered_map do not move
  // when others are added, so it stays valid.
  return {m_symbols, std::move(attributes), m_indexes[block_type]};
}

ASMM_IATTRIBUTES* ASM2_CONVERT_DBCM::create_from(DBCM_SYMBOL block_type, DBCM_FLATTENED_INSTANCE& instance) {
  CONVERSION conversion = begin_conversion(block_type);
  const bool populate = is_populating();
  // Runs before the loop, because it also writes the defaults that the loop reads. With defaults
  // off, report_missing() fails here and the loop never meets a missing value.
  if (std::ostringstream report; !check_attributes(instance, report, populate)) {
    s_flattened_banners.report_missing(block_type, report.str(), populate);
  }

  for (const auto& entry : instance.get_intent()->get_attribute_table()) {
    const DBCM_SYMBOL name = entry.first;
    const DBCM_ATTRIBUTE& attribute = *entry.second;
    // The name is converted only when the cache lacks it, so later blocks of the same type skip
    // that work.
    const int index = conversion.find_attribute(
        name, attribute, [&] { return asmmdb_get_name_convert().to_asm_name(block_type.name(), name.name()); });
    if (attribute.is_custom()) {
      const std::string_view value = instance.get_symbol(name).name();
      // Values of this category go to the database whole; all others lose what stands before their
      // last double underscore.
      const bool is_lent = attribute.get_category() == DBCM_ATTRIBUTE::CAT_LENT;
      conversion.set_enum_attribute(index, is_lent ? value : asm2_value_without_prefix(value));
    } else {
      conversion.set_bitvec_attribute(index, instance.get_bitvec(name));
    }
  }
  return conversion.finish();
}

ASMM_IATTRIBUTES* ASM2_CONVERT_DBCM::create_from(DBCM_SYMBOL block_type, DBCM_FLAT_INSTANCE& instance) {
  CONVERSION conversion = begin_conversion(block_type);
  const bool populate = is_populating();
  // Must come before the values are read. Unlike the flattened form, nothing is written into the
  // instance: it answers with defaults itself.
  instance.set_use_default_values(populate);

  const DBCM_FLAT_INTENT& intent = instance.get_intent();
  std::string report;
  // `position` counts along the intent's table and `index` is the database's number for the same
  // attribute; the two may differ. The loop must reach its end each time, or `position` falls out
  // of step with the table.
  for (int position = 0; const auto& [name, attribute] : intent.get_attribute_table()) {
    if (!instance.is_attribute_defined(position)) {
      report += MISSING_ATTRIBUTE + intent.get_attribute_name(position);
      report += populate ? " (default will be used!)\n" : "\n";
    }
    const int index =
        conversion.find_attribute(name, *attribute, [&] { return intent.get_rtl_attribute_name(position, true); });
    if (attribute->is_custom()) {
      conversion.set_enum_attribute(index, instance.get_custom_attribute_value(position).name());
    } else {
      conversion.set_bitvec_attribute(index, instance.get_direct_attribute_value(position));
    }
    ++position;
  }

  // An empty report means that the design defined all the attributes of the intent. finish() then
  // checks the other side, that the intent covered the database.
  if (!report.empty()) {
    s_flat_banners.report_missing(block_type, report, populate);
  }
  return conversion.finish();
}

}  // namespace

std::unique_ptr<ASM2_ICONVERT_DBCM> vantor_create_iconvert_dbcm(ASMM_IINSTANCE& instance) {
  return std::make_unique<ASM2_CONVERT_DBCM>(instance);
}

std::string_view asm2_value_without_prefix(std::string_view value) {
  // Searches from the end: "a__b__c" gives "c", "abc" comes back whole, and "a__" gives an empty
  // text. The result points into the caller's text, which must outlive it.
  const std::size_t separator = value.rfind("__");
  return separator == std::string_view::npos ? value : value.substr(separator + 2);
}
