#pragma once

#include <memory>
#include <string>
#include <vector>

#include "asm2_iproject_revision_info.h"
#include "regions/asm2_imasks_assemble.h"

class ASM2_IPR_PARTITIONS;
class ASM2_IROUTE_INFO;
class ASMM_IINSTANCE;

// The driver of partial reconfiguration. It completes the regions, verifies them against the base revision and, only if
// they pass, writes the mask files and their report lines. It borrows its arguments.
std::unique_ptr<ASM2_IMASKS_ASSEMBLE> vantor_create_ipr_assemble(ASMM_IINSTANCE& instance,
                                                                 ASM2_IROUTE_INFO& route_info);

// The path after which the driver names its debug log: the revision's file in the SOF's folder.
std::string asm2_pr_debug_path(const ASM2_IPR_PARTITIONS& partitions);

// The mask files that the driver writes for a part of `family` when the regions pass, in the order written.
std::vector<std::string> asm2_pr_written_files(const ASM2_IPR_PARTITIONS& partitions, const std::string& family);

// The report line of a region's file: its PR bitstream IDs, and its design hash when asked.
std::string asm2_create_revision_report(const ASM2_IPROJECT_REVISION_INFO::REGION_REVISION& revision,
                                        bool with_design_hash);

// Two upper-case hex digits for each byte.
std::string asm2_byte_array_to_hex_string(const std::string& bytes);
