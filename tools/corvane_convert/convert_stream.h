// From a SOF's sectors to the compressed, hashed bitstream, on the road of tools/stream.
#pragma once

#include <optional>
#include <string>

#include "convert_firmware.h"
#include "convert_sof.h"
#include "convert_types.h"
#include "fbgen_igen.h"

// `gen` is loaded with the stream's switches, and its parameter files have a sector array. With a region, the partial
// bitstream of its frames. A full bitstream sends the firmware that the catalogue names besides. Writes the file only
// when all went well.
CONVERT_SUMMARY convert_sectored_bitstream(FBGEN_IGEN& gen, const CONVERT_SOF& sof,
                                           const std::optional<CONVERT_REGION>& region,
                                           const std::vector<CONVERT_FIRMWARE>& firmware,
                                           const CONVERT_SETTINGS& settings, const std::string& output_path);
