/*
 * Copies the design's RPI bits into one sector of the device. For each key it finds the owning RPI
 * instance, translates the names of the block instance and signal into database symbols, and sets
 * the bit.
 */
#include "assemble/asm2_rpi_assemble.h"

#include "asmm_iinstance.h"
#include "dbcm_instance_sys.h"
#include "support/asm2_module.h"
#include "support/asm2_statistics.h"

ASM2_MODULE("asm2_rpi_assemble");

namespace {

class ASM2_RPI_ASSEMBLE final : public ASM2_IRPI_ASSEMBLE {
 public:
  explicit ASM2_RPI_ASSEMBLE(ASMM_IINSTANCE& instance) : m_symbols(instance.get_type_factory().get_symbols()) {}

  void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device, ASMM_IDEVICE& device) override {
    ASMM_ISECTOR& sector = device.get_sector(0, 0, ASMMDB_SYMBOL());
    for (const std::int64_t key : dbcm_device.get_rpi_keys()) {
      const DBCM_TREE::ID instance_id = dbcm_device.get_rpi_instance(key);
      ASM2_ASSERT(instance_id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
      const DBCM_RPI& rpi = chip.get_rpi(instance_id);
      // A key without a setting is skipped before its names are looked up, so it leaves the
      // sector's bit alone and is not counted.
      if (rpi.has_rpi_setting(key)) {
        const ASMMDB_SYMBOL uid = find_symbol(dbcm_device.get_rpi_uid(key), "re_uid");
        const ASMMDB_SYMBOL signal = find_symbol(dbcm_device.get_rpi_signal(key), "re_signal");
        sector.set_bit(uid, signal, rpi.get_rpi_bit(key));
        ++m_info.bits;
      }
    }
    ASM2_ISTATISTICS::get_instance()->report(m_info);
  }

 private:
  ASMMDB_SYMBOL find_symbol(const std::string& name, const char* role) const {
    const ASMMDB_SYMBOL symbol = m_symbols.find(name);
    // The role only labels the message. A name that the database does not know fails here, before
    // a null symbol can reach set_bit.
    ASM2_ASSERT(symbol.is_not_null(), "Unknown %s=%s", role, name);
    return symbol;
  }

  const ASMMDB_ISYMBOLS& m_symbols;
  ASM2_ISTATISTICS::INFO m_info{"rpi"};
};

}  // namespace

std::unique_ptr<ASM2_IRPI_ASSEMBLE> vantor_create_irpi_assemble(ASMM_IINSTANCE& instance) {
  return std::make_unique<ASM2_RPI_ASSEMBLE>(instance);
}
