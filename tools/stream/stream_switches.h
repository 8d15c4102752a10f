// How the sectored bitstream's road is set: the generator's switches from what a user chooses, from the layout of the
// device, and from whether the bitstream is partial.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fbgen_itop_bitstream.h"
#include "fbgen_mgr_param.h"

enum class STREAM_PREDICTION { NONE, ROWS, TARGETED };

// What a user chooses of the stream.
struct STREAM_SETTINGS {
  STREAM_PREDICTION m_prediction = STREAM_PREDICTION::ROWS;
  bool m_codebook = true;
  FBGEN_SHA_MODE m_digest = FBGEN_SHA_256;
};

// The layout of a device's sector array, from the CNOC buses that the part catalogue gives its family. A device that
// the catalogue lacks, and a bus count of neither layout, are input errors.
FBGEN_LAYOUT stream_layout(std::string_view device_name);

// Sets the switches of the road in `params`; those that it does not name stay.
void stream_set_switches(FBGEN_MGR_PARAM& params, const STREAM_SETTINGS& settings, FBGEN_LAYOUT layout, bool partial);
