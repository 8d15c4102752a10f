#include <algorithm>
#include <array>
#include <memory>

#include "asm2_iinstance.h"
#include "asmmdb_sys.h"
#include "assemble/asm2_convert_dbcm.h"
#include "bcm2bits_sys.h"
#include "gen_string.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_bcm2bits");

namespace {

IASMMDB::BIT_VALUE to_bit_value(BCM2BITS_BIT_TYPE type) {
  static constexpr std::array VALUES{IASMMDB::BIT_STRONG_0, IASMMDB::BIT_STRONG_1, IASMMDB::BIT_UNSET,
                                     IASMMDB::BIT_WEAK_0, IASMMDB::BIT_WEAK_1};
  const auto index = static_cast<std::size_t>(type);
  ASM2_ASSERT(index < VALUES.size(), "Illegal BCM2BITS type: %d", static_cast<int>(type));
  return VALUES[index];
}

// The library's tables name a value after the path of its attribute, unless it is one of a switch.
std::string convert_bcm_attribute_value(const std::string& attribute, const std::string& value) {
  static constexpr std::array<std::string_view, 6> SWITCH_VALUES{"ON", "OFF", "TRUE", "FALSE", "ENABLE", "DISABLE"};
  const std::size_t separator = attribute.rfind("__");
  if (separator == std::string::npos || std::ranges::count(SWITCH_VALUES, value) > 0) {
    return value;
  }
  return stl_toupper(attribute.substr(0, separator + 2)) + value;
}

std::string bcm_name_of(ASMMDB_SYMBOL attribute) { return asmmdb_get_name_convert().to_flat_name(attribute.str()); }

// lumet's external converter, over the BCM-to-bits library. Several workers may convert at once.
class ASM2_BCM2BITS final : public ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS {
 public:
  ASM2_BCM2BITS() = default;

  ASM2_BCM2BITS(std::string_view family, std::string_view device)
      : m_manager(std::make_unique<BCM2BITS_FACTORY_MANAGER>()),
        m_family_str(stl_toupper(family)),
        m_device_str(stl_toupper(device)) {}

  void set_instance(ASMM_IINSTANCE& instance) override {
    const ASMMDB_ITYPE_FACTORY& factory = instance.get_type_factory();
    m_symbols = &factory.get_symbols();
    m_family_str = factory.get_family().str();
  }

  void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits) override;
  std::vector<ASMMDB_SYMBOL> get_bit_names_from_attribute_name(ASMMDB_SYMBOL type, ASMMDB_SYMBOL attribute) override;
  std::vector<ASMMDB_SYMBOL> get_custom_attribute_values(ASMMDB_SYMBOL type, ASMMDB_SYMBOL attribute,
                                                         const std::vector<bool>& pattern) override;

 private:
  BCM2BITS_INSTANCE create_bcm_instance(ASMMDB_SYMBOL type) const;

  const ASMMDB_ISYMBOLS* m_symbols = nullptr;
  std::unique_ptr<BCM2BITS_FACTORY_MANAGER> m_manager;  // null when there is no device
  std::string m_family_str;
  std::string m_device_str;
};

BCM2BITS_INSTANCE ASM2_BCM2BITS::create_bcm_instance(ASMMDB_SYMBOL type) const {
  ASM2_ASSERT(type.is_not_null(), "block_type_str.size() > 0");
  ASM2_ASSERT(!m_family_str.empty(), "m_family_str.size() > 0");
  ASM2_ASSERT(!m_device_str.empty(), "m_device_str.size() > 0");
  ASM2_ASSERT(m_symbols, "m_symbols != NULL");
  return m_manager->create_bcm_instance("ignore", type.str(), m_family_str, m_device_str);
}

void ASM2_BCM2BITS::attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits) {
  const ASMMDB_SYMBOL block_type = attributes.get_type().get_type();
  BCM2BITS_INSTANCE instance = create_bcm_instance(block_type);
  for (int index = 0; const ASMMDB_ITYPE_ATTRIBUTE& attribute : attributes.get_type()) {
    if (attribute.get_value_type().get_kind() == ASMMDB_ITYPE_AVALUE::BIT_VECTOR) {
      instance.set_bitvec_value(attribute.get_bcm_position(), attributes.get_bits(index));
    } else {
      const std::string name = bcm_name_of(attribute.get_name());
      const ASMMDB_SYMBOL value = attributes.get_enum(index);
      msg_require(value.is_not_null(), " %s : %s has <NULL> value", block_type.str(), name);
      instance.set_symbol_value(attribute.get_bcm_position(), convert_bcm_attribute_value(name, value.str()));
    }
    ++index;
  }

  BCM2BITS_BIT_IMAGE image = m_manager->create_bit_image();
  m_manager->create_converter().convert(instance, image);

  for (int index = 0; const ASMMDB_ITYPE_BIT& bit : bits.get_type()) {
    if (bit.get_image_position() != -1) {
      bits.set_value(index, to_bit_value(image.at(static_cast<std::size_t>(bit.get_image_position()))), true);
    }
    ++index;
  }
}

std::vector<ASMMDB_SYMBOL> ASM2_BCM2BITS::get_bit_names_from_attribute_name(ASMMDB_SYMBOL type,
                                                                            ASMMDB_SYMBOL attribute) {
  std::vector<ASMMDB_SYMBOL> symbols;
  for (const std::string& name : create_bcm_instance(type).get_type().get_bit_names(bcm_name_of(attribute))) {
    symbols.push_back(m_symbols->find(asmmdb_get_name_convert().to_asm_name(type.str(), name)));
  }
  return symbols;
}

std::vector<ASMMDB_SYMBOL> ASM2_BCM2BITS::get_custom_attribute_values(ASMMDB_SYMBOL type, ASMMDB_SYMBOL attribute,
                                                                      const std::vector<bool>& pattern) {
  const std::vector<int> states(pattern.begin(), pattern.end());
  std::vector<ASMMDB_SYMBOL> symbols;
  for (const std::string& name :
       create_bcm_instance(type).get_type().get_matching_values(bcm_name_of(attribute), states)) {
    symbols.push_back(m_symbols->find(asm2_value_without_prefix(name)));
  }
  return symbols;
}

}  // namespace

ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* vantor_create_bcm2bits(std::string family, std::string device) {
  return msg_guard([&] { return std::make_unique<ASM2_BCM2BITS>(family, device).release(); });
}

ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* vantor_create_bcm2bits() {
  return msg_guard([] { return std::make_unique<ASM2_BCM2BITS>().release(); });
}
