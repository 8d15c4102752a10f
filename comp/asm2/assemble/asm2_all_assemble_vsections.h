// The two steps of an assembly that add a virtual section to the design. Each adds its section whole or not at all, and
// nothing for a device that ships no files for it. A file that cannot be used is an input error.
#pragma once

class ASM2_ICHIP;
class ASM2_IDEVICE;
class ASMM_IINSTANCE;

// "PROGRAMMING_SEQUENCE": the device's sequence, by block name, with the places of the hard-NoC blocks filled in.
void assemble_programming_sequence(ASMM_IINSTANCE& instance, ASM2_ICHIP& chip, ASM2_IDEVICE& device);

// "ACR_CONFIGURATION": the registers that the assembled bits supply, and those of the project's ACR file. It posts an
// error when that file is missing, and when it has registers but the device has none.
void assemble_acr(ASMM_IINSTANCE& instance, ASM2_ICHIP& chip, ASM2_IDEVICE& device);
