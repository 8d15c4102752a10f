#pragma once

#include <string>
#include <string_view>

#include "pof_io.h"

// The format file that lays out one kind of file (SOF, MSF, PMSF, SMH) for a device of the second generation.
// Throws MSG_USER_ERROR for a family that has no format files.
std::string asm2_get_format_file_path(std::string_view device_name, POF_FILE_KIND kind, std::string_view family);
