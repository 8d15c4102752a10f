#pragma once

#include <string>
#include <string_view>

#include "pof_io.h"

// The format file that lays out one kind of file (SOF, MSF, PMSF, SMH) for a device of the second generation.
// Throws MSG_USER_ERROR for a family that has no format files.
std::string asm2_get_format_file_path(std::string_view device_name, POF_FILE_KIND kind, std::string_view family);

// A SOF, MSF or PMSF of the second generation, taken whole: a regular file, a pipe or a FIFO. One that cannot be taken
// is an input error in the words of ASM2_FAILED_TO_READ_FILE, followed by the reason in the words of the hosts
// ("top.sof: cannot open the file: No such file or directory", "pr is a folder, not a PMSF").
POF_CONTAINER_INPUT asm2_read_container(const std::string& path, POF_FILE_KIND kind);
