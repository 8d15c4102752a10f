// Where a device's format files are found, and how they are read. The part catalogue alone names a device's folder.
#pragma once

#include <memory>
#include <string_view>

#include "export_sys.h"
#include "pof_io.h"

CORVANE_PLATFORM_BEGIN

// The format file of `kind` for a device of the second generation, given by its name in any case: the file of that
// name in the device's folder, which the part catalogue alone names (a derived device has its base device's), taken
// plain or gzipped within its bound and noted as an input of the run. Every failure is an input error that names the
// file. A device is of a family without files of the kind when no device of its family has one: that is refused as
// "Invalid family korrigan: " followed by the reason. A file that is missing otherwise, or cannot be read, is refused
// as "Failed to open file: " followed by the door's text, which begins with the path. The optional form gives null for
// a missing file of a family that has them, where a device may lack its file; it refuses the rest alike.
std::unique_ptr<POF_IPROTOBUF> dev_read_format_file(std::string_view device, POF_FILE_KIND kind);
std::unique_ptr<POF_IPROTOBUF> dev_read_optional_format_file(std::string_view device, POF_FILE_KIND kind);

CORVANE_PLATFORM_END
