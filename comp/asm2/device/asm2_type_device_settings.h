// The settings that choose how a part's device type is made, which the scripting state also reads to choose the
// reader of a SOF.
#pragma once

#include "cfg_setting.h"

inline const CFG_SWITCH ASM2_POF{"asm2_pof", false,
                                 "Reads the part name of a SOF by the first-generation reader, and gives a Velshar "
                                 "part the second-generation device image."};

inline const CFG_SWITCH ASM2_WRITE_EMPTY_SOF{
    "write_empty_sof", false,
    "Makes a part's device type without looking it up in the database, with a warning, so that a part that the "
    "database lacks still gives a SOF. Implies the first-generation SOF reader, as `asm2_pof`."};
