/*
 * Collects, once at construction, which bits of each block type belong to a PR category and which
 * are lent to other blocks, and then answers lookups from those tables. The constructor walks the
 * block types of the type factory, finds the DBCM intent of each, and descends through its
 * children, sorting attributes into two maps. The same object also serves as the lent-bits
 * interface, but hands itself out in that role only if a DBCM bundle was there at construction.
 * Lookups return references into the maps, so they hold as long as the object lives.
 */
#include "regions/asm2_regions_bcm_bits.h"

#include <ostream>
#include <set>

#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "dbcm_device.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_regions_bcm_bits");

namespace ASM2_DBCM_SYM {
namespace {

// The constants below are all made in the DBCM category namespace, the one in which `has_category`
// is asked about them.
CVSYM category(std::string_view text) { return CVSYM::use(CVSYM::use_namespace(DBCM_CATEGORY_NAMESPACE), text); }

}  // namespace

const CVSYM FREEZE = category("FREEZE");
const CVSYM FREEZE_RAM = category("FREEZE_RAM");
const CVSYM FREEZE_ROWCLK = category("FREEZE_ROWCLK");
const CVSYM HSLP = category("HSLP");
const CVSYM LATCHOFF = category("LATCHOFF");
const CVSYM LUTRAM = category("LUTRAM");
const CVSYM LUTRAM_PREV = category("LUTRAM_PREV");
const CVSYM POWERDOWN = category("POWERDOWN");
const CVSYM PRECFG = category("PRECFG");
const CVSYM BYPASS = category("BYPASS");
const CVSYM BYPASS_HIGH = category("BYPASS_HIGH");
const CVSYM STATIC = category("STATIC");

// These categories collect just the bits that a value drives to strong 1, while BIT_TYPES collects
// all bits of the attribute. Both lists copy the constants above, so they must stay below them:
// initialization within a file runs from top to bottom.
const std::vector<CVSYM> HIGH_BIT_TYPES{FREEZE,      FREEZE_RAM, FREEZE_ROWCLK, HSLP,   LATCHOFF,   LUTRAM,
                                        LUTRAM_PREV, POWERDOWN,  PRECFG,        BYPASS, BYPASS_HIGH};
const std::vector<CVSYM> BIT_TYPES{STATIC};

}  // namespace ASM2_DBCM_SYM

std::string asm2_get_family(ASMM_IINSTANCE& instance) { return instance.get_type_factory().get_family().str(); }

namespace {

using BIT_LIST = std::vector<ASMMDB_SYMBOL>;

// The lookups return references, so a miss needs an object that outlives the call; a local empty
// list would dangle.
const BIT_LIST s_no_bits;

// A lent attribute spells its path in its own name, with "__" for each "/". The scan resumes just after each
// replacement, so "a___b" is "a/_b".
std::string lent_attribute_name(std::string name) {
  // Resuming at `at + 1` steps over the slash just written. "a__b" becomes "a/b", and "a____b"
  // becomes first "a/__b" and then "a//b".
  for (std::size_t at = name.find("__"); at != std::string::npos; at = name.find("__", at + 1)) {
    name.replace(at, 2, "/");
  }
  return name;
}

class ASM2_REGIONS_BCM_BITS final : public ASM2_IREGIONS_BCM_BITS, public ASM2_IREGIONS_LENT_BITS {
 public:
  ASM2_REGIONS_BCM_BITS(const DBCM_DEVICE& device, ASMM_IINSTANCE& instance, INFO_TYPE type);

  bool has_pr_bits(CVSYM category) const override { return m_pr_bit_types.contains(category); }
  const BIT_LIST& get_pr_bit_list(ASMMDB_SYMBOL block_type, CVSYM category) const override;
  const PR_BITS* get_pr_bits(ASMMDB_SYMBOL block_type) const override;
  const ASM2_IREGIONS_LENT_BITS* get_lent_bits() const override { return m_asm_data != nullptr ? this : nullptr; }

  const BIT_LIST& get_lent_bits(ASMMDB_SYMBOL block_type) const override;
  // Requires the bundle's data, as the pointer is not tested here. Callers that come through
  // `get_lent_bits()` are covered, since it returns null without that data.
  DBCM_SYMBOL get_lender_uid(DBCM_SYMBOL uid) const override { return m_asm_data->lookup_lender_uid(uid); }

 private:
  void init_blocks();
  void init_block(ASMMDB_SYMBOL block_type, const std::string& prefix, const DBCM_INTENT& intent);
  void process_pr_attribute(ASMMDB_SYMBOL block_type, const std::string& prefix, const DBCM_ATTRIBUTE& attribute);
  void process_lent_attribute(ASMMDB_SYMBOL block_type, const DBCM_ATTRIBUTE& attribute);
  void report_special_bits() const;

  const ASMMDB_ITYPE_BLOCK& find_block(ASMMDB_SYMBOL block_type) const;

  const DBCM_DEVICE& m_device;
  const DBCM_DEVICE_ASM_DATA* m_asm_data = nullptr;
  // Must stay declared before `m_symbols`, whose initializer reads it; members are initialized in
  // order of declaration.
  const ASMMDB_ITYPE_FACTORY& m_type_factory;
  const ASMMDB_ISYMBOLS& m_symbols;
  INFO_TYPE m_info_type;
  std::map<ASMMDB_SYMBOL, PR_BITS> m_pr_bits;
  std::set<CVSYM> m_pr_bit_types;
  std::map<ASMMDB_SYMBOL, BIT_LIST> m_lent_bits;
};

ASM2_REGIONS_BCM_BITS::ASM2_REGIONS_BCM_BITS(const DBCM_DEVICE& device, ASMM_IINSTANCE& instance, INFO_TYPE type)
    : m_device(device),
      m_type_factory(instance.get_type_factory()),
      m_symbols(m_type_factory.get_symbols()),
      m_info_type(type == ASD && asm2_get_family(instance) == "velshar" ? PR : type) {
  if (const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle(); bundle != nullptr) {
    m_asm_data = &bundle->get_asm_data();
  }
  init_blocks();
}

// A miss gives an empty list without a debug line, whether the block type or just the category is
// absent.
const BIT_LIST& ASM2_REGIONS_BCM_BITS::get_pr_bit_list(ASMMDB_SYMBOL block_type, CVSYM category) const {
  const auto block = m_pr_bits.find(block_type);
  if (block == m_pr_bits.end()) {
    return s_no_bits;
  }
  const auto bits = block->second.find(category);
  return bits == block->second.end() ? s_no_bits : bits->second;
}

// Null means that no entry was made for the type. An entry may still be an empty map, when its PR
// attributes had none of the known categories.
const ASM2_IREGIONS_BCM_BITS::PR_BITS* ASM2_REGIONS_BCM_BITS::get_pr_bits(ASMMDB_SYMBOL block_type) const {
  const auto block = m_pr_bits.find(block_type);
  if (block != m_pr_bits.end()) {
    return &block->second;
  }
  asm2_vdebug_write("Missing pr-related bits for block type: ", m_symbols.get_name(block_type), '\n');
  return nullptr;
}

const BIT_LIST& ASM2_REGIONS_BCM_BITS::get_lent_bits(ASMMDB_SYMBOL block_type) const {
  const auto block = m_lent_bits.find(block_type);
  return block == m_lent_bits.end() ? s_no_bits : block->second;
}

const ASMMDB_ITYPE_BLOCK& ASM2_REGIONS_BCM_BITS::find_block(ASMMDB_SYMBOL block_type) const {
  const ASMMDB_ITYPE_BLOCK* block = m_type_factory.get_blocks().find(block_type);
  ASM2_ASSERT(block != nullptr, "type_block");
  return *block;
}

void ASM2_REGIONS_BCM_BITS::init_blocks() {
  for (const ASMMDB_ITYPE_BLOCK& block : m_type_factory.get_blocks()) {
    const std::string& name = m_symbols.get_name(block.get_name());
    const DBCM_INTENT* intent = m_device.get_intent(DBCM_SYMBOL(name));
    // A block type without an intent is left out of both maps, so later lookups for it simply
    // miss.
    if (intent == nullptr) {
      asm2_vdebug_write("Missing DBCM INTENT for ", name, '\n');
      continue;
    }
    // Bits are filed under the name that the intent carries, which then has to be a known symbol.
    const ASMMDB_SYMBOL block_type = m_symbols.find(intent->get_name().name());
    ASM2_ASSERT(block_type.is_not_null(), "Unknown block type: %s", intent->get_name().cname());
    init_block(block_type, "", *intent);
  }
  if (ASM2_IREGIONS_VDEBUG::is_shown()) {
    report_special_bits();
  }
}

void ASM2_REGIONS_BCM_BITS::init_block(ASMMDB_SYMBOL block_type, const std::string& prefix, const DBCM_INTENT& intent) {
  for (const DBCM_ATTRIBUTE& attribute : intent.get_attributes()) {
    switch (m_info_type) {
      case PR:
        if (attribute.is_pr()) {
          process_pr_attribute(block_type, prefix, attribute);
        }
        break;
      case ASD:
        // ASD takes no PR attributes, but the lent check after the switch still runs for it.
        break;
      default:
        ASM2_FAIL("Unknown bit info type = %d", static_cast<int>(m_info_type));
    }
    if (attribute.get_category() == DBCM_ATTRIBUTE::CAT_LENT) {
      process_lent_attribute(block_type, attribute);
    }
  }
  for (const DBCM_INTENT::CHILD& child : intent.get_children()) {
    std::string child_prefix = prefix;
    // The prefix grows by one key per level unless the intent says that its children add none.
    // Child "A" with child "B" gives "A/B", so an attribute "X" there is looked up as "A/B/X".
    if (!intent.children_add_no_level()) {
      child_prefix = prefix.empty() ? std::string(child.key.name()) : prefix + "/" + std::string(child.key.name());
    }
    init_block(block_type, child_prefix, child.intent);
  }
}

void ASM2_REGIONS_BCM_BITS::process_pr_attribute(ASMMDB_SYMBOL block_type, const std::string& prefix,
                                                 const DBCM_ATTRIBUTE& attribute) {
  const ASMMDB_ITYPE_BLOCK& block = find_block(block_type);
  const std::string name = prefix.empty() ? std::string(attribute.get_name().name())
                                          : prefix + "/" + std::string(attribute.get_name().name());
  // An attribute that the device database lacks has no bits to collect.
  const int index = block.get_attributes().find_index(m_symbols.find(name));
  if (index < 0) {
    return;
  }
  const ASMMDB_ITYPE_A2B_ROW& row = block.get_a2b().get(index);
  const BIT_LIST& abit_names = row.get_bit_names();
  // The subscript creates the entry even if no category matches below, which is why
  // `report_special_bits` skips empty ones.
  PR_BITS& pr_bits = m_pr_bits[block_type];

  for (const DBCM_ATTRIBUTE::VALUE& value : attribute.get_values()) {
    // The test runs for each category separately, so a value in two categories adds its bits to
    // both lists.
    for (const CVSYM category : ASM2_DBCM_SYM::HIGH_BIT_TYPES) {
      if (!attribute.has_category(value.name, category)) {
        continue;
      }
      m_pr_bit_types.insert(category);
      const std::vector<IASMMDB::BIT_VALUE>* abit_values = row.find_setting(m_symbols.find(value.name.name()));
      const std::size_t nvalues = abit_values == nullptr ? 0 : abit_values->size();
      BIT_LIST& bits = pr_bits[category];
      // Names and values are read in parallel by `k`, so their sizes must match. A value without a
      // setting counts as 0 values and passes only if the attribute has no bits.
      ASM2_ASSERT(abit_names.size() == nvalues, "abit_names.size() == abit_values.size()");
      for (std::size_t k = 0; k < nvalues; ++k) {
        const bool is_excluded = block.get_bits().get(static_cast<int>(row.get_bit_indexes()[k])).is_excluded();
        // Of three bits with values strong 1, another value and strong 1, where the third is
        // excluded, only the first is collected.
        if ((*abit_values)[k] == IASMMDB::BIT_STRONG_1 && !is_excluded) {
          bits.push_back(abit_names[k]);
        }
      }
    }
    for (const CVSYM category : ASM2_DBCM_SYM::BIT_TYPES) {
      if (!attribute.has_category(value.name, category)) {
        continue;
      }
      m_pr_bit_types.insert(category);
      BIT_LIST& bits = pr_bits[category];
      ASM2_ASSERT(!abit_names.empty(), "abit_names.size() != 0");
      // Bits are taken whatever their setting is, and they are appended, so lists from several
      // attributes of a type join up.
      bits.insert(bits.end(), abit_names.begin(), abit_names.end());
    }
  }
}

// Unlike PR attributes, a lent one is looked up without the prefix of its parents, since its own
// name holds the path, and its absence from the device database is an assertion and not a skip.
// All its bits are taken, with no regard to values or exclusion.
void ASM2_REGIONS_BCM_BITS::process_lent_attribute(ASMMDB_SYMBOL block_type, const DBCM_ATTRIBUTE& attribute) {
  const ASMMDB_ITYPE_BLOCK& block = find_block(block_type);
  const std::string name = lent_attribute_name(std::string(attribute.get_name().name()));
  const int index = block.get_attributes().find_index(m_symbols.find(name));
  ASM2_ASSERT(index >= 0, "Unknown lent attribute name %s", name);
  const BIT_LIST& abit_names = block.get_a2b().get(index).get_bit_names();
  BIT_LIST& bits = m_lent_bits[block_type];
  bits.insert(bits.end(), abit_names.begin(), abit_names.end());
}

void ASM2_REGIONS_BCM_BITS::report_special_bits() const {
  std::ostream& out = ASM2_IREGIONS_VDEBUG::get_vdebug();
  for (const auto& [block_type, categories] : m_pr_bits) {
    if (categories.empty()) {
      continue;
    }
    out << "PR related bits for block: " << m_symbols.get_name(block_type) << '\n';
    for (const auto& [category, bits] : categories) {
      for (const ASMMDB_SYMBOL bit : bits) {
        out << "  " << category.name() << ": " << m_symbols.get_name(bit) << '\n';
      }
    }
  }
  for (const auto& [block_type, bits] : m_lent_bits) {
    out << "LENT bits for block: " << m_symbols.get_name(block_type) << '\n';
    for (const ASMMDB_SYMBOL bit : bits) {
      out << "  " << m_symbols.get_name(bit) << '\n';
    }
  }
}

}  // namespace

// The object keeps references to the device and to the instance's type factory and symbols, so
// these must outlive it. The whole scan is done by the time this returns.
std::unique_ptr<ASM2_IREGIONS_BCM_BITS> vantor_create_pr_bcm_bits(const DBCM_DEVICE& device, ASMM_IINSTANCE& instance,
                                                                  ASM2_IREGIONS_BCM_BITS::INFO_TYPE type) {
  return std::make_unique<ASM2_REGIONS_BCM_BITS>(device, instance, type);
}
