#pragma once

#include <string>

#include "pof_io.h"

// A SOF, MSF or PMSF of the second generation, taken whole: a regular file, a pipe or a FIFO. One that cannot be taken
// is an input error in the words of ASM2_FAILED_TO_READ_FILE, with its number, followed by the reason in the words of
// the hosts ("top.sof: cannot open the file: No such file or directory", "pr is a folder, not a PMSF"). A device's
// format files are read through dev_read_format_file.
POF_CONTAINER_INPUT asm2_read_container(const std::string& path, POF_FILE_KIND kind);
