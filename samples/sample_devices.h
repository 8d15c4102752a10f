#pragma once

// The sample devices. docs/devices.md lists their parts, sectors and blocks.

#include <vector>

#include "sample_device.h"

// "ov7", second generation: 2 x 2 CORE sectors with a hole, and IO, PIO, UIB, HSSI, AIB and HNOC sectors.
SAMPLE_DEVICE sample_orvik();

// "ov3": the CORE and IO sectors of "ov7" with a CRAM that ends within a byte. Its frames do not fill whole data
// registers, so it has SOFs and masks but no bitstream.
SAMPLE_DEVICE sample_ragged_orvik();

// "ov_large": columns x rows CORE sectors of 2 Mbit, filled with "fabric" blocks of 1,024 bits.
SAMPLE_DEVICE sample_large_orvik(int columns = 8, int rows = 8);

// "bk6", second generation: 2 x 2 CORE sectors, and IO, PIO, HSSI, AIB and PCTRL sectors.
SAMPLE_DEVICE sample_brismark();

// "md2": one CORE sector with CRAM, ERAM and a bead bus.
SAMPLE_DEVICE sample_maudric();

// "vs4", first generation: one CORE sector.
SAMPLE_DEVICE sample_velshar();

// "kg1": a part that the catalogue lists, without any files.
SAMPLE_DEVICE sample_korrigan();

// What the build writes out: all of the above but the large one.
std::vector<SAMPLE_DEVICE> sample_devices();
