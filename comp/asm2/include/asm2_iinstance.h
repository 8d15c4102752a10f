// The assembler: turns a placed design into the configuration bits of a device image.
#pragma once

#include <string>
#include <vector>

#include "asmm_iinstance.h"
#include "export_sys.h"

class ASM2_ICHIP;
class ASM2_ICONVERT_DBCM;
class ASM2_IDEVICE;

// Made for one device. It may assemble many designs, one at a time.
class CORVANE_EXPORT ASM2_IINSTANCE {
 public:
  virtual ~ASM2_IINSTANCE() = default;

  // Block types that every later assembly includes, even where the device would leave them out.
  virtual void set_force_assemble(const std::vector<std::string>& block_types) = 0;

  // The results are the bits and virtual sections of the image, the region files, and the hashes that the image's
  // project is handed. False, with the text in msg_last_error(), when a step ended in an input error; the image is
  // then incomplete. A posted error does not end the assembly.
  [[nodiscard]] virtual bool assemble_to_bits(ASM2_ICHIP& chip, ASM2_IDEVICE& device) = 0;

  // Both belong to the instance.
  virtual ASM2_ICONVERT_DBCM* get_iconvert_dbcm() = 0;
  virtual ASMM_IINSTANCE* get_asmm_iinstance() = 0;
};

// The caller owns what these four return, which is null after a failure. Their arguments must outlive it.

[[nodiscard]] CORVANE_EXPORT ASM2_IINSTANCE* vantor_create_iinstance(const ASMMDB_ITYPE_FACTORY& factory);

// An instance that can also convert attributes through `converter`, as the settings asm2_bcm_assemble_a2b (off) and
// asm2_bcm_assemble_compare (on) ask.
[[nodiscard]] CORVANE_EXPORT ASM2_IINSTANCE* vantor_create_iinstance_deprecated(
    const ASMMDB_ITYPE_FACTORY& factory, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter);

// Such a converter, over the BCM-to-bits library.
[[nodiscard]] CORVANE_EXPORT ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* vantor_create_bcm2bits(std::string family,
                                                                                          std::string device);

// A converter for an instance that will never use one. Each conversion or query is an internal error.
[[nodiscard]] CORVANE_EXPORT ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* vantor_create_bcm2bits();
