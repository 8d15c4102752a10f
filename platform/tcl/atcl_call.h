#pragma once

#include "atcl_sys.h"

// The interpreter whose command runs on this thread; outside a command, the host's.
Tcl_Interp* atcl_calling_interpreter();
