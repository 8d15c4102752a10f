#include "asm2_tcl_package.h"
#include "gen_paths.h"
#include "scripting/asm2_tcl_args_auto.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_tcl_args_auto");

namespace {

constexpr const char* PACKAGE_VERSION = "1.0";

#define ASM2_AUTO_CALLBACK(name, ...) ATCL_CALLBACK{#name, asm2_##name},
constexpr std::array asm2_asm2_tcl_callbacks{ASM2_TCL_COMMANDS(ASM2_AUTO_CALLBACK, ASM2_AUTO_CALLBACK) ATCL_CALLBACK{}};

// Ties the package to the loading and unloading of the library.
class ASM2_AUTO_ASM2_TCL_INIT {
 public:
  ASM2_AUTO_ASM2_TCL_INIT() {
    if (!atcl_is_dynamically_loading()) {
      Tcl_StaticPackage(nullptr, "Asm2", Asm2_Init, nullptr);
    }
  }
  ~ASM2_AUTO_ASM2_TCL_INIT() {
    if (gen_get_is_qt()) {
      Asm2_Unload(nullptr, 0);
    }
  }
};

const ASM2_AUTO_ASM2_TCL_INIT asm2_auto_asm2_tcl_init;

}  // namespace

int asm2_asm2_register_tcl() {
  atcl_begin_package_setup(ASM2_AUTO_LONG_PKG_ASM2, PACKAGE_VERSION, nullptr, nullptr, false);
  atcl_register_callbacks(asm2_asm2_tcl_callbacks.data());
  atcl_end_package_setup();
  Tcl_Interp* interpreter = atcl_get_interpreter();
  ASM2_ASSERT(interpreter != nullptr, "A Tcl interpreter must exist before registering ::corvane::asm2!");
  return Tcl_PkgProvideEx(interpreter, ASM2_AUTO_LONG_PKG_ASM2, PACKAGE_VERSION, nullptr);
}

void asm2_asm2_unregister_tcl() {
  Tcl_Interp* interpreter = atcl_get_interpreter();
  ASM2_ASSERT(interpreter != nullptr, "A Tcl interpreter must exist before unregistering ::corvane::asm2!");
  atcl_begin_package_setup(ASM2_AUTO_LONG_PKG_ASM2, PACKAGE_VERSION, "vantor", "asm2_asm2", true);
  atcl_unregister_package(interpreter);
  atcl_end_package_setup();
}

int Asm2_Init(Tcl_Interp* /*interpreter*/) {
  asm2_asm2_register_tcl();
  return TCL_OK;
}

int Asm2_Unload(Tcl_Interp* /*interpreter*/, int /*flags*/) {
  asm2_asm2_unregister_tcl();
  return TCL_OK;
}
