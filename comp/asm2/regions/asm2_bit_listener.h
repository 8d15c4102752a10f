#pragma once

#include <memory>

#include "asm2_ibit_listener.h"

class ASM2_IDEVICE;
class ASM2_IPARTITIONS;
class ASMM_IINSTANCE;

// A listener with clear masks for every core sector of the image: CRAM, ERAM and HIPI for each PR partition, and CRAM
// for each ASD partition. The partitions must outlive it.
std::unique_ptr<ASM2_IBIT_LISTENER> vantor_create_bit_listener(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance,
                                                               const ASM2_IPARTITIONS& pr_partitions,
                                                               const ASM2_IPARTITIONS& asd_partitions);
