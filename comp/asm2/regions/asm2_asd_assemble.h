#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fio_sys.h"
#include "regions/asm2_imasks_assemble.h"

class ASM2_IASD_PARTITIONS;
class ASM2_IROUTE_INFO;
class ASMM_IINSTANCE;

// The driver of advanced SEU detection. It completes the ASD regions and, once they pass their checks, writes the
// sensitivity map and its report line, and the check points that the setting asm2_asd_generate_test_data asks for.
// It borrows its arguments.
std::unique_ptr<ASM2_IMASKS_ASSEMBLE> vantor_create_iasd_assemble(ASMM_IINSTANCE& instance,
                                                                  ASM2_IROUTE_INFO& route_info);

// The sensitivity map: the revision's file in the SOF's folder.
FIO_PATH asm2_asd_smh_path(const ASM2_IASD_PARTITIONS& partitions);

// The check points that the driver writes, once the ASD regions are complete, when the setting asks for them.
std::optional<std::string> asm2_asd_check_points_path(const ASM2_IASD_PARTITIONS& partitions);
