#pragma once

#include <memory>

#include "regions/asm2_imasks_assemble.h"

class ASM2_IROUTE_INFO;
class ASMM_IINSTANCE;

// The driver of partial reconfiguration. It completes the regions, verifies them against the base revision and, only if
// they pass, writes the mask files and their report lines. It borrows its arguments.
std::unique_ptr<ASM2_IMASKS_ASSEMBLE> vantor_create_ipr_assemble(ASMM_IINSTANCE& instance,
                                                                 ASM2_IROUTE_INFO& route_info);
