// From a SOF to its bitstream, through ostrel loaded as a plug-in: the sectored stream of a device with a sector array,
// or the flat bitstream of one without.
#pragma once

#include <string>

#include "convert_sof.h"
#include "convert_types.h"

// Loads ostrel for the rest of the process, as the conversions do on first use; from then on its settings are known.
// An ostrel that cannot be loaded is an input error.
void convert_load_generator();

// Writes the file only when all went well. A failure of ostrel is an input error with its text.
CONVERT_SUMMARY convert_to_bitstream(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                     const std::string& output_path);
// The partial bitstream of the region of a PMSF: the frames that hold its bits (in the plain layout, widened to whole
// rows), of the sectors that have any. The summary counts the frames that hold its bits, the sectors that send frames,
// and the bytes of their images. A region whose bits all lie in spare rows is an input error. A device without a sector
// array, and a PMSF that convert_read_region refuses, are input errors.
CONVERT_SUMMARY convert_to_partial_bitstream(const CONVERT_SOF& sof, const std::string& region_path,
                                             const CONVERT_SETTINGS& settings, const std::string& output_path);
