// The two ways from a block's attribute to the routing nodes that it configures. Both match the attribute's name, less
// its last components, against names that they gather once for each module. Each serves one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "asm2_iroute_info.h"
#include "dygr_cvdl_sys.h"
#include "dygr_cvdl_translator_sys.h"

// Over the emulator's multiplexer paths. The caller owns the result.
ASM2_ICVDL_TRANSLATOR* vantor_create_cvdl_translator(std::shared_ptr<DYGR_CVDL::EMULATOR> cvdl_emulator);

class ASM2_ICVDL_NATIVE_TRANSLATOR {
 public:
  virtual ~ASM2_ICVDL_NATIVE_TRANSLATOR() = default;

  // `UTIL::GID64_NONE` when the name denotes no port, or several.
  virtual UTIL::GID64 find_cvdl_gid(const std::string& uid, const std::string& attribute) = 0;
};

// Over the ports of the top-level blocks. The caller owns the result, which borrows `cvdl_translator`.
ASM2_ICVDL_NATIVE_TRANSLATOR* vantor_create_cvdl_native_translator(const CVDL::ITRANSLATE* cvdl_translator);
