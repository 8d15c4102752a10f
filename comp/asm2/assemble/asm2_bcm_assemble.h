// The BCM step: turns every block instance of a design into bits, and places them in the device's sectors.
#pragma once

#include <memory>

class ASM2_IASSEMBLE_CONTROL;
class ASM2_IBIT_LISTENER;
class ASM2_ICONVERT_DBCM;
class ASM2_IPARTITIONS;
class ASMM_IDEVICE;
class ASMM_IINSTANCE;
class DBCM_CHIP;
class DBCM_DEVICE;

class ASM2_IBCM_ASSEMBLE {
 public:
  enum TYPE {
    // Copies each instance, converts it through the external converter and places it in the core sector (0, 0),
    // whichever sector the design names. It runs on one thread and ignores the listener.
    DEPRECATED = 0,
    // Reads the values in place and converts them by the database's tables. Sectors are assembled in parallel unless
    // there is a listener.
    A2B = 1,
    // The same, and stops the process when the external converter disagrees about a block.
    A2B_COMPARE = 2,
  };

  virtual ~ASM2_IBCM_ASSEMBLE() = default;

  // What the database does not know is skipped. A bit conflict throws MSG_USER_ERROR; of several errors, it is always
  // that of the design's first failing sector. The listener may be null, and is installed only during the call.
  virtual void assemble(ASM2_IASSEMBLE_CONTROL& control, const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device,
                        ASMM_IDEVICE& device, const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER* listener) = 0;

 protected:
  // Applies the setting asm2_force_assemble_block_types.
  static void init_control(ASM2_IASSEMBLE_CONTROL& control);
};

// The instance and the converter must outlive the result.
std::unique_ptr<ASM2_IBCM_ASSEMBLE> vantor_create_ibcm_assemble(ASMM_IINSTANCE& instance, ASM2_ICONVERT_DBCM& convert,
                                                                ASM2_IBCM_ASSEMBLE::TYPE type);
