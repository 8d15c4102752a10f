// The bitstream of a device without sectors: the blocks' bytes back to back, in the family's order, with no group,
// deflate or hash block.
#pragma once

#include <string>

#include "convert_sof.h"
#include "convert_types.h"
#include "fbgen_igen.h"

// `gen` is loaded. Writes the file only when all went well; a failure of ostrel is an input error with its text.
CONVERT_SUMMARY convert_flat_bitstream(FBGEN_IGEN& gen, const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                       const std::string& output_path);
