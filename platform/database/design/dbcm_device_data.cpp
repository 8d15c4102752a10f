#include "dbcm_device_data.h"

#include "dbcm_loading.h"
#include "intents.pb.h"
#include "pb_sys.h"

namespace {

// Far above any real attribute, and low enough that a damaged width cannot exhaust the memory.
constexpr std::uint32_t MAX_ATTRIBUTE_WIDTH = 1U << 24;

const DBCM_BUNDLE* s_bundle = nullptr;

DBCM_SYMBOL required_name(const std::string& name, const char* what) {
  msg_require(!name.empty(), "%s has no name", what);
  return DBCM_SYMBOL(name);
}

DBCM_ATTRIBUTE::VALUE load_value(const PB::INTENT::VALUE& stored) {
  DBCM_ATTRIBUTE::VALUE value{required_name(stored.name(), "a value"), {}};
  for (const std::string& category : stored.category()) {
    value.categories.push_back(CVSYM::use(CVSYM::use_namespace(DBCM_CATEGORY_NAMESPACE), category));
  }
  return value;
}

DBCM_ATTRIBUTE load_attribute(const PB::INTENT::ATTRIBUTE& stored) {
  DBCM_ATTRIBUTE::DEFINITION definition{
      .name = required_name(stored.name(), "an attribute"),
      .type = stored.has_width() ? DBCM_ATTRIBUTE::DIRECT : DBCM_ATTRIBUTE::CUSTOM,
      .category = stored.is_lent() ? DBCM_ATTRIBUTE::CAT_LENT : DBCM_ATTRIBUTE::CAT_OWN,
      .is_pr = stored.is_pr(),
      .default_value = DBCM_SYMBOL(stored.default_value()),
      .width = stored.width(),
  };
  for (const PB::INTENT::VALUE& value : stored.value()) {
    definition.values.push_back(load_value(value));
  }

  DBCM_ATTRIBUTE attribute(std::move(definition));
  if (attribute.is_direct()) {
    msg_require(stored.width() > 0 && stored.width() <= MAX_ATTRIBUTE_WIDTH, "attribute %s has the width %u",
                stored.name(), stored.width());
    msg_require(stored.value().empty() && !stored.has_default_value(), "attribute %s has both a width and values",
                stored.name());
  } else {
    msg_require(attribute.find_value(stored.default_value()), "attribute %s has no default among its values",
                stored.name());
  }
  return attribute;
}

DBCM_INTENT load_intent(const PB::INTENT& stored) {
  std::vector<DBCM_ATTRIBUTE> attributes;
  for (const PB::INTENT::ATTRIBUTE& attribute : stored.attribute()) {
    attributes.push_back(load_attribute(attribute));
  }
  std::vector<DBCM_INTENT::CHILD> children;
  for (const PB::INTENT& child : stored.child()) {
    children.push_back({DBCM_SYMBOL(child.name()), load_intent(child)});
  }
  return {required_name(stored.name(), "an intent"), std::move(attributes), std::move(children),
          stored.children_add_no_level()};
}

}  // namespace

DBCM_DEVICE_ASM_DATA::DBCM_DEVICE_ASM_DATA(const std::string& path) {
  PB::DEVICE_INTENTS stored;
  pb_read_file(path, stored);

  dbcm_within(path, [&] {
    for (const PB::INTENT& stored_intent : stored.intent()) {
      auto intent = std::make_unique<DBCM_INTENT>(load_intent(stored_intent));
      BLOCK_TYPE& block_type = m_block_types[intent->get_name()];
      msg_require(!block_type.intent, "block type %s has two intents", stored_intent.name());
      block_type.flat_intent = DBCM_FLATTENER().flatten(*intent);
      block_type.intent = std::move(intent);
    }
    for (const PB::DEVICE_INTENTS::RPI_KEY& key : stored.rpi_key()) {
      const RPI_KEY record{required_name(key.owner(), "the owner of an RPI key"), key.uid(), key.signal()};
      msg_require(m_rpi_table.emplace(key.key(), record).second, "the RPI key %d is listed twice", key.key());
    }
    for (const PB::DEVICE_INTENTS::LOAN& loan : stored.loan()) {
      const DBCM_SYMBOL borrower = required_name(loan.borrower(), "a borrower");
      const DBCM_SYMBOL lender = required_name(loan.lender(), "a lender");
      msg_require(m_lenders.emplace(borrower, lender).second, "%s has two lenders", loan.borrower());
    }
  });
}

const DBCM_INTENT* DBCM_DEVICE_ASM_DATA::get_intent(DBCM_SYMBOL block_type) const {
  const auto found = m_block_types.find(block_type);
  return found == m_block_types.end() ? nullptr : found->second.intent.get();
}

const DBCM_FLAT_INTENT* DBCM_DEVICE_ASM_DATA::get_flat_intent(DBCM_SYMBOL block_type) const {
  const auto found = m_block_types.find(block_type);
  return found == m_block_types.end() ? nullptr : &found->second.flat_intent;
}

DBCM_SYMBOL DBCM_DEVICE_ASM_DATA::lookup_lender_uid(DBCM_SYMBOL borrower) const {
  const auto found = m_lenders.find(borrower);
  return found == m_lenders.end() ? DBCM_SYMBOL() : found->second;
}

const DBCM_BUNDLE* DBCM_BUNDLE_SINGLETON::get_bundle() { return s_bundle; }

void DBCM_BUNDLE_SINGLETON::set_bundle(const DBCM_BUNDLE* bundle) { s_bundle = bundle; }
