/*
 * Holds what the two kinds of image share: the legacy values, the model that is built on first
 * use, and access to routing bits through that model. get_asmm_idevice creates the model and lets
 * the derived class connect its buffers in set_data, which calls attach for each section. The
 * routing calls need that model to exist already. A derived class must call drop_asmm_device
 * before the connected buffers go away.
 */
#include "device/asm2_device_base.h"

#include "asm2_itype_device.h"
#include "asmm_iinstance.h"
#include "cvtl_bits.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_device_base");

std::uint32_t MY_LEGACY::get_jtag_user_code() const {
  ASM2_ASSERT(m_defined, "m_defined");
  return m_jtag_user_code;
}

void MY_LEGACY::set_jtag_user_code(std::uint32_t code) {
  m_jtag_user_code = code;
  // One flag covers both values, so setting either of them makes both readable.
  m_defined = true;
}

bool MY_LEGACY::get_use_checksum_for_jtag_usercode() const {
  ASM2_ASSERT(m_defined, "m_defined");
  return m_use_checksum_for_jtag_usercode;
}

void MY_LEGACY::set_use_checksum_for_jtag_usercode(bool use_checksum) {
  m_use_checksum_for_jtag_usercode = use_checksum;
  m_defined = true;
}

void ASM2_DEVICE_BASE::read_mif(const FIO_PATH& /*path*/) { MSG_FAIL(m_module, "Not Yet Implemented"); }

void ASM2_DEVICE_BASE::write_mif(const FIO_PATH& /*path*/) const { MSG_FAIL(m_module, "Not Yet Implemented"); }

ASMM_IDEVICE& ASM2_DEVICE_BASE::get_asmm_idevice(ASMM_IINSTANCE& instance) {
  // The instance matters only when the model is built; later calls return the same model whichever
  // instance they pass.
  if (m_asmm_device == nullptr) {
    const std::string& name = m_type_device.get_device_name();
    const ASMMDB_SYMBOL symbol = instance.get_type_factory().get_symbols().find(name);
    MSG_ASSERT(m_module, symbol.is_not_null(), "%s is not a known symbol", name);
    std::unique_ptr<ASMM_IDEVICE> device(instance.get_value_factory().create_device(symbol));
    MSG_ASSERT(m_module, device != nullptr, "%s is not a known device name", name);
    set_data(*device);
    // Stored only after set_data has returned. If that throws, no half-connected model is kept and
    // the next call starts afresh.
    m_asmm_device = std::move(device);
  }
  return *m_asmm_device;
}

bool ASM2_DEVICE_BASE::is_bit_set_routing(std::uint32_t bit) {
  // Has to come before get_routing_position, which uses the sector type that this call looks up.
  // The two setters below keep the same order.
  const ASMM_ISECTOR& sector = get_routing_sector();
  bool value = false;
  return sector.get_bit(get_routing_position(bit), value);
}

void ASM2_DEVICE_BASE::set_bit_routing(std::uint32_t bit, bool value) {
  ASMM_ISECTOR& sector = get_routing_sector();
  sector.set_bit(get_routing_position(bit), value);
}

bool ASM2_DEVICE_BASE::set_bit_routing(std::uint32_t bit, IASMMDB::BIT_VALUE value) {
  ASMM_ISECTOR& sector = get_routing_sector();
  return sector.set_value(get_routing_position(bit), value);
}

const std::string& ASM2_DEVICE_BASE::get_sof_part_name() const {
  const std::string& name = m_type_device.get_part_name();
  MSG_ASSERT(m_module, !name.empty(), "Empty Part Name, cannot populate SOF");
  return name;
}

void ASM2_DEVICE_BASE::attach(ASMM_ISECTOR& sector, IASMMDB::NSPACE_TYPE kind, std::span<std::uint8_t> values,
                              std::span<std::uint8_t> defined) const {
  const ASMMDB_ITYPE_SECTION& layout = sector.get_type().get_bounds().get_section(kind);
  // A width of 4096 bits needs at least 512 bytes; a longer buffer is accepted.
  MSG_ASSERT(m_module, values.size() >= cvtl_bytes_for_bits(layout.get_width()), "Illegal size %d", values.size());
  if (layout.get_size() == 1) {
    sector.set_data(kind, layout.get_width(), values.data(), defined.data());
  } else {
    MSG_ASSERT(m_module, layout.get_size() == 2, "Illegal size %d", layout.get_size());
    sector.set_data(kind, layout.get_data_width(), layout.get_address_width(), values.data(), defined.data());
  }
}

void ASM2_DEVICE_BASE::drop_asmm_device() {
  // Both pointers lead into the model, so they are cleared with it and looked up again on next
  // use.
  m_routing_sector = nullptr;
  m_routing_sector_type = nullptr;
  m_asmm_device.reset();
}

ASMM_ISECTOR& ASM2_DEVICE_BASE::get_routing_sector() {
  if (m_routing_sector == nullptr) {
    MSG_ASSERT(m_module, m_asmm_device != nullptr, "m_asmm_device != NULL");
    m_routing_sector_type = m_asmm_device->get_type().get_sectors().get_sector_type(POF_SECTOR_TYPE::CORE, 0, 0);
    MSG_ASSERT(m_module, m_routing_sector_type != nullptr, "sector_type != NULL");
    // Set last, as this pointer tells whether the lookup is done. After a failure above it is
    // still null, and the next call tries again.
    m_routing_sector = &m_asmm_device->get_sector(0, 0, ASMMDB_SYMBOL());
  }
  return *m_routing_sector;
}

ASMMDB_TYPE_DPOS ASM2_DEVICE_BASE::get_routing_position(std::uint32_t bit) const {
  const ASMMDB_TYPE_DPOS position = m_routing_sector_type->get_position(IASMMDB::NSPACE_TYPE::CRAM, bit);
  // A bit number without a place in the CRAM stops here and does not reach the sector.
  MSG_ASSERT(m_module, position.is_valid(), "Routing bit %d lies outside the CRAM", bit);
  return position;
}
