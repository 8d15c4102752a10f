// What a stock tclsh loads for `package require ::corvane::asm2`. It plays the host there.

#include <exception>

#include "atcl_sys.h"
#include "export_sys.h"
#include "host_package.h"

extern "C" CORVANE_EXPORT int Corvane_Init(Tcl_Interp* interpreter) {
  try {
    host_provide_package(interpreter);
    return TCL_OK;
  } catch (const std::exception& error) {
    atcl_error_msg_impl(interpreter, "%s", error.what());
    return TCL_ERROR;
  }
}
