#pragma once

#include <memory>
#include <string>
#include <vector>

#include "asm2_ibit_listener.h"
#include "asm2_iconvert_dbcm.h"
#include "asm2_iinstance.h"

class ASM2_IASSEMBLE_CONTROL;
class ASM2_IMASKS_ASSEMBLE;
class ASM2_IPARTITIONS;
class ASM2_IROUTE_INFO;

// Runs the steps of an assembly in their fixed order, each in a profiler step of its name.
class ASM2_INSTANCE final : public ASM2_IINSTANCE {
 public:
  explicit ASM2_INSTANCE(std::unique_ptr<ASMM_IINSTANCE> asmm_instance);

  void set_force_assemble(const std::vector<std::string>& block_types) override { m_force_assemble = block_types; }
  bool assemble_to_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device) override;
  ASM2_ICONVERT_DBCM* get_iconvert_dbcm() override { return m_convert_dbcm.get(); }
  ASMM_IINSTANCE* get_asmm_iinstance() override { return m_asmm_instance.get(); }

 private:
  // An assembly's listener, like its control, is a local of `assemble_to_bits`, so no error can leave one behind.
  std::unique_ptr<ASM2_IBIT_LISTENER> pre_assemble(ASM2_ICHIP& chip, ASM2_IDEVICE& device);
  void assemble_sof_bits(ASM2_IASSEMBLE_CONTROL& control, ASM2_ICHIP& chip, ASM2_IDEVICE& device,
                         ASM2_IBIT_LISTENER* listener);
  void assemble_bcm_bits(ASM2_IASSEMBLE_CONTROL& control, ASM2_ICHIP& chip, ASMM_IDEVICE& device,
                         ASM2_IBIT_LISTENER* listener);
  void assemble_crf_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device);
  void assemble_rpi_bits(ASM2_ICHIP& chip, ASMM_IDEVICE& device);
  // The listener's masks are done with once the regions have their files, so it is let go before the hashes.
  void post_assemble(ASM2_ICHIP& chip, ASM2_IDEVICE& device, std::unique_ptr<ASM2_IBIT_LISTENER> listener);

  using MASKS_ASSEMBLE_FACTORY = std::unique_ptr<ASM2_IMASKS_ASSEMBLE> (*)(ASMM_IINSTANCE&, ASM2_IROUTE_INFO&);
  void assemble_masks(const char* name, MASKS_ASSEMBLE_FACTORY create, ASM2_ICHIP& chip, ASM2_IDEVICE& device,
                      const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER::IMASKS* masks);
  void assemble_vsections_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device);

  std::unique_ptr<ASMM_IINSTANCE> m_asmm_instance;
  std::unique_ptr<ASM2_ICONVERT_DBCM> m_convert_dbcm;  // refers to the former
  std::vector<std::string> m_force_assemble;
};
