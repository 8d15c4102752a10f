// The Tcl package ::corvane::asm2. Each function works on the interpreter that the host has set with
// atcl_set_interpreter; it is an internal error when there is none.
#pragma once

#include "export_sys.h"

struct Tcl_Interp;

extern "C" {

// Makes the commands and provides the package. Gives the Tcl code of the latter.
CORVANE_EXPORT int asm2_asm2_register_tcl();
CORVANE_EXPORT void asm2_asm2_unregister_tcl();

// The same as Tcl's entries of the package "Asm2". They use none of their arguments and always give TCL_OK.
CORVANE_EXPORT int Asm2_Init(Tcl_Interp* interpreter);
CORVANE_EXPORT int Asm2_Unload(Tcl_Interp* interpreter, int flags);
}
