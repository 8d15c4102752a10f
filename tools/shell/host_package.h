#pragma once

struct Tcl_Interp;

// Makes ::corvane::asm2 work in the interpreter: registers the parts, installs the host's accessor and provides the
// package. The accessor takes a project's name as the path of its design file. Throws MSG_USER_ERROR when the parts
// cannot be registered.
void host_provide_package(Tcl_Interp* interpreter);
