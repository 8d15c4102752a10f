/*
 * Makes the empty value sets of a block type, and whole devices, from the type descriptions of one
 * factory. Each create call looks its name up in that factory, which is held by reference, and
 * returns a newly allocated object that this class keeps no pointer to. An unknown block yields
 * null, while an unknown device is refused by msg_require.
 */
#include "asmm_value_factory.h"

#include "asmm_value_factory_device.h"
#include "asmm_value_factory_values.h"
#include "lumet_module.h"

LUMET_MODULE("asmm_value_factory");

namespace {

class ASMM_VALUE_FACTORY final : public ASMM_IVALUE_FACTORY {
 public:
  explicit ASMM_VALUE_FACTORY(const ASMMDB_ITYPE_FACTORY& type_factory) : m_type_factory(type_factory) {}

  ASMM_IATTRIBUTES* create_empty_attributes(ASMMDB_SYMBOL block) override {
    const ASMMDB_ITYPE_BLOCK* type = find_block(block);
    return type != nullptr ? new ASMM_ATTRIBUTES(type->get_attributes()) : nullptr;
  }

  ASMM_IBITS* create_empty_bits(ASMMDB_SYMBOL block) override {
    const ASMMDB_ITYPE_BLOCK* type = find_block(block);
    return type != nullptr ? new ASMM_BITS(type->get_bits()) : nullptr;
  }

  ASMM_IABITS* create_empty_abits(ASMMDB_SYMBOL block) override {
    const ASMMDB_ITYPE_BLOCK* type = find_block(block);
    if (type == nullptr) {
      return nullptr;
    }
    // Null already stands for an unknown block, so a known block without abits is an internal
    // error instead. is_block_has_bits is false in both cases and can be asked first.
    LUMET_ASSERT(!type->get_abits().empty(), "No addressable bits in block: %s", block.str());
    return new ASMM_ABITS(type->get_abits());
  }

  ASMM_IDEVICE* create_device(ASMMDB_SYMBOL device) override {
    const ASMMDB_ITYPE_DEVICE* type = m_type_factory.get_devices().find(device);
    msg_require(type, "Unknown Device %s", device.str());
    return new ASMM_DEVICE(*type);
  }

  bool is_block_has_bits(ASMMDB_SYMBOL block) override {
    const ASMMDB_ITYPE_BLOCK* type = find_block(block);
    return type != nullptr && !type->get_abits().empty();
  }

 private:
  const ASMMDB_ITYPE_BLOCK* find_block(ASMMDB_SYMBOL block) const { return m_type_factory.get_blocks().find(block); }

  const ASMMDB_ITYPE_FACTORY& m_type_factory;
};

}  // namespace

std::unique_ptr<ASMM_IVALUE_FACTORY> lumet_create_value_factory(const ASMMDB_ITYPE_FACTORY& type_factory) {
  return std::make_unique<ASMM_VALUE_FACTORY>(type_factory);
}
