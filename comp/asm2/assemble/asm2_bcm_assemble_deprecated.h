/*
 * Declares an assembler that handles instances one at a time: is_known() filters them,
 * assemble_instance() converts them and place() writes their bits.
 */
#pragma once

#include "asm2_iconvert_dbcm.h"
#include "asmm_iinstance.h"
#include "assemble/asm2_bcm_assemble.h"
#include "assemble/asm2_bcm_assemble_counts.h"

// The BCM assembler of the type DEPRECATED.
class ASM2_BCM_ASSEMBLE_DEPRECATED final : public ASM2_IBCM_ASSEMBLE {
 public:
  // Keeps references only, m_symbols among them, which belongs to the instance's type factory.
  ASM2_BCM_ASSEMBLE_DEPRECATED(ASMM_IINSTANCE& instance, ASM2_ICONVERT_DBCM& convert)
      : m_instance(instance), m_convert(convert), m_symbols(instance.get_type_factory().get_symbols()) {}

  void assemble(ASM2_IASSEMBLE_CONTROL& control, const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device,
                ASMM_IDEVICE& device, const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER* listener) override;

 private:
  bool is_known(const std::string& uid, DBCM_SYMBOL block_type) const;
  void assemble_instance(const DBCM_CHIP& chip, const DBCM_INSTANCE& instance, ASMMDB_SYMBOL uid, ASMM_IDEVICE& device);
  void place(ASMMDB_SYMBOL uid, const ASMM_IATTRIBUTES& attributes, ASMM_IDEVICE& device);

  ASMM_IINSTANCE& m_instance;
  ASM2_ICONVERT_DBCM& m_convert;
  const ASMMDB_ISYMBOLS& m_symbols;
  // Set at the start of each assemble(), before place() reads it.
  bool m_skip_unknown_uids = true;
  ASM2_BCM_COUNTS m_counts;
};
