/*
 * Ties one device database to an assembler and a value factory, and gives the pair out as an
 * instance. Data takes two steps: attributes become named bits through the built-in converter,
 * then named bits are placed in a sector by a plan for their block type. Both steps append their
 * conflicts to the caller's list, which can afterwards be turned into text. The type factory is
 * held by reference and has to outlive the instance.
 */
#include <memory>

#include "asmm_a2bs.h"
#include "asmm_factory_explain.h"
#include "asmm_factory_placement.h"
#include "asmm_iinstance.h"
#include "asmm_value_factory.h"
#include "asmmdb_sys.h"
#include "lumet_module.h"

LUMET_MODULE("asmm_factory");

namespace {

class ASMM_ASSEMBLER final : public ASMM_IASSEMBLER {
 public:
  // The external converter may be null.
  ASMM_ASSEMBLER(const ASMMDB_ITYPE_BLOCKS& blocks, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* attributes_to_bits)
      : m_blocks(blocks), m_attributes_to_bits(attributes_to_bits), m_plans(blocks) {}

  // Called once, by the instance that holds this assembler.
  void set_instance(ASMM_IINSTANCE& instance) {
    // The external converter is optional, but the built-in one is always there and must get the
    // instance before its first conversion, since it takes its block tables from it.
    if (m_attributes_to_bits != nullptr) {
      m_attributes_to_bits->set_instance(instance);
    }
    m_a2bs->set_instance(instance);
  }

  void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                          bool check_defined) override {
    LUMET_ASSERT(conflicts, "conflicts != NULL");
    m_a2bs->attributes_to_bits(attributes, bits, *conflicts, check_defined);
  }

  void attributes_to_bits_deprecated(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits) override {
    // Only an instance made with an external converter can pass; `lumet_create_iinstance` supplies
    // none.
    msg_require(m_attributes_to_bits, "m_attributes_to_bits != NULL");
    m_attributes_to_bits->attributes_to_bits(attributes, bits);
  }

  void bits_to_abits(const ASMM_IBITS& bits, ASMM_IABITS& abits) override;

  void add_bits_to_device(ASMMDB_SYMBOL uid, const ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                          ASMM_IDEVICE& device) override {
    add_bits_to_sector(uid, bits, conflicts, device, device.get_sector(0, 0, ASMMDB_SYMBOL()));
  }

  void add_bits_to_sector(ASMMDB_SYMBOL uid, const ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts, ASMM_IDEVICE& device,
                          ASMM_ISECTOR& sector) override;

  std::string explain_conflict(const ASMM_IATTRIBUTES& attributes, const ASMM_IBITS& bits,
                               const ASMM_CONFLICTS& conflicts, const ASMM_IDEVICE* /*device*/) const override {
    return lumet_explain_conflicts(m_blocks, attributes, bits, conflicts);
  }

  // Set it before converting as well as before placing: without a listener the built-in converter
  // marks every bit that it writes as used, and does not ask the attributes.
  void set_listener(ASMM_IBIT_LISTENER* listener) override { m_listener = listener; }
  ASMM_IBIT_LISTENER* get_listener() override { return m_listener; }

 private:
  int get_block_index(const ASMMDB_ITYPE_BITS& type) const;

  const ASMMDB_ITYPE_BLOCKS& m_blocks;
  ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* m_attributes_to_bits;
  std::unique_ptr<ASMM_IA2BS> m_a2bs = lumet_create_a2bs();
  ASMM_PLACEMENT_PLANS m_plans;
  ASMM_IBIT_LISTENER* m_listener = nullptr;
};

void ASMM_ASSEMBLER::bits_to_abits(const ASMM_IBITS& bits, ASMM_IABITS& abits) {
  const ASMMDB_ITYPE_BITS& type = bits.get_type();
  // Goes by the named bits and finds each abit by name, as the two types may number them
  // differently. An abit that no named bit matches keeps its state.
  for (int index = 0; index < type.size(); ++index) {
    const ASMMDB_SYMBOL name = type.get(index).get_name();
    const ASMMDB_ITYPE_ABIT* abit = abits.get_type().find(name);
    LUMET_ASSERT(abit, "Bad bit name = %s", name.str());
    if (!abit->is_excluded()) {
      // The inequality is an exclusive or: a bit of 1 on an inverted abit gives 0, and a bit of 0
      // gives 1.
      abits.set_bit(abit->get_index(), bits.get_bit(index) != abit->is_inverted());
    }
  }
}

void ASMM_ASSEMBLER::add_bits_to_sector(ASMMDB_SYMBOL uid, const ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                                        ASMM_IDEVICE& /*device*/, ASMM_ISECTOR& sector) {
  LUMET_ASSERT(conflicts, "conflicts != NULL");
  const ASMMDB_ITYPE_SECTOR& sector_type = sector.get_type();
  // The block is announced first, so that the listener knows which uid the bits belong to that the
  // placement then reports to it.
  if (m_listener != nullptr) {
    m_listener->begin_block_listen(sector.get_instance(), uid, 0, true);
  }
  const int block_index = get_block_index(bits.get_type());
  // The plan is built when its block type is first placed, and shared by later calls.
  const ASMM_PLACEMENT_PLAN& plan = m_plans.get(block_index);
  if (sector_type.get_pblocks().empty()) {
    asmmdb_get_iasmmdb().warn("Warning: pblocks for sector " + sector_type.get_name().str() +
                              " is not built into assembler database\n");
    return;
  }
  ASMM_PLACEMENT(uid, block_index, bits, sector, *conflicts, m_listener).place(sector_type.get_pblocks(), plan);
  if (m_listener != nullptr) {
    m_listener->end_block_listen(uid);
  }
}

// The index picks the placement plan, whose entries are bit indexes of this very type, so an equal
// name is not enough and the address is compared too.
int ASMM_ASSEMBLER::get_block_index(const ASMMDB_ITYPE_BITS& type) const {
  const int index = m_blocks.find_index(type.get_type());
  // Another database may have a block type of the same name.
  LUMET_ASSERT(index != -1 && &m_blocks.get(index).get_bits() == &type, "Bad block type = %s", type.get_type().str());
  return index;
}

class ASMM_INSTANCE final : public ASMM_IINSTANCE {
 public:
  ASMM_INSTANCE(const ASMMDB_ITYPE_FACTORY& type_factory, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* attributes_to_bits)
      : m_assembler(type_factory.get_blocks(), attributes_to_bits),
        m_type_factory(type_factory),
        m_value_factory(lumet_create_value_factory(type_factory)) {
    // Has to wait for the constructor's body: the built-in converter calls back for the type
    // factory at once, and `m_type_factory` is bound only after `m_assembler` has been made.
    m_assembler.set_instance(*this);
  }

  const ASMMDB_ITYPE_FACTORY& get_type_factory() override { return m_type_factory; }
  ASMM_IASSEMBLER& get_assembler() override { return m_assembler; }
  ASMM_IVALUE_FACTORY& get_value_factory() override { return *m_value_factory; }

 private:
  ASMM_ASSEMBLER m_assembler;
  const ASMMDB_ITYPE_FACTORY& m_type_factory;
  std::unique_ptr<ASMM_IVALUE_FACTORY> m_value_factory;
};

}  // namespace

ASMM_IINSTANCE* lumet_create_iinstance(const ASMMDB_ITYPE_FACTORY& type_factory) {
  return new ASMM_INSTANCE(type_factory, nullptr);
}

ASMM_IINSTANCE* lumet_create_iinstance_deprecated(const ASMMDB_ITYPE_FACTORY& type_factory,
                                                  ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter) {
  // The converter is kept as a plain pointer and not owned, so it must live as long as the
  // instance may use it.
  return new ASMM_INSTANCE(type_factory, &converter);
}
