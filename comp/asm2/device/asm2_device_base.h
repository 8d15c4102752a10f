// What the device images of the two generations share.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "asm2_idevice.h"
#include "asmm_idevice.h"
#include "msg_check.h"
#include "pgmio_pof2.h"

// The legacy options. They can be read only once one of them has been set.
class MY_LEGACY final : public PGMIO_IPOF2_LEGACY {
 public:
  static constexpr std::uint32_t NO_USER_CODE = 0xFFFFFFFF;

  std::uint32_t get_jtag_user_code() const override;
  void set_jtag_user_code(std::uint32_t code) override;
  bool get_use_checksum_for_jtag_usercode() const override;
  void set_use_checksum_for_jtag_usercode(bool use_checksum) override;

  // What a writer is given: null until then.
  const MY_LEGACY* if_defined() const { return m_defined ? this : nullptr; }

 private:
  bool m_defined = false;
  bool m_use_checksum_for_jtag_usercode = false;
  std::uint32_t m_jtag_user_code = NO_USER_CODE;
};

// Holds the lumet device and the routing bits. Its internal errors carry the module of the image that derives from it.
class ASM2_DEVICE_BASE : public ASM2_IDEVICE, public ASM2_CRF_IROUTING_LISTENER {
 public:
  ASM2_ITYPE_DEVICE& get_asm2_itype_device() const final { return m_type_device; }
  ASM2_IPROJECT* get_project() const final { return m_project; }
  void read_mif(const FIO_PATH& path) final;
  void write_mif(const FIO_PATH& path) const final;
  ASMM_IDEVICE& get_asmm_idevice(ASMM_IINSTANCE& instance) final;
  ASM2_CRF_IROUTING_LISTENER& get_crf_routing_listener() final { return *this; }
  bool is_bit_set_routing(std::uint32_t bit) final;
  void set_bit_routing(std::uint32_t bit, bool value) final;
  bool set_bit_routing(std::uint32_t bit, IASMMDB::BIT_VALUE value) final;

 protected:
  static constexpr const char* DEFAULT_COMMENT = "Untitled";
  // A byte of defined marks whose eight bits all have a value.
  static constexpr std::uint8_t ALL_DEFINED = 0xFF;

  ASM2_DEVICE_BASE(ASM2_ITYPE_DEVICE& type_device, MSG_MODULE module) : m_type_device(type_device), m_module(module) {}

  // The part name, which a SOF cannot do without.
  const std::string& get_sof_part_name() const;

  // Gives a sector one of its sections: the bytes that the SOF holds, and as many of defined marks.
  void attach(ASMM_ISECTOR& sector, IASMMDB::NSPACE_TYPE kind, std::span<std::uint8_t> values,
              std::span<std::uint8_t> defined) const;

  // For when the attached bytes go away.
  void drop_asmm_device();

  ASM2_ITYPE_DEVICE& m_type_device;
  ASM2_IPROJECT* m_project = nullptr;
  MY_LEGACY m_legacy;

 private:
  // Attaches all sections of the image.
  virtual void set_data(ASMM_IDEVICE& device) = 0;

  ASMM_ISECTOR& get_routing_sector();
  ASMMDB_TYPE_DPOS get_routing_position(std::uint32_t bit) const;

  MSG_MODULE m_module;
  std::unique_ptr<ASMM_IDEVICE> m_asmm_device;

  // The first core sector, found at the first routing bit.
  ASMM_ISECTOR* m_routing_sector = nullptr;
  const ASMMDB_ITYPE_SECTOR* m_routing_sector_type = nullptr;
};
