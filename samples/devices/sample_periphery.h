#pragma once

// The sectors around the core of a second-generation sample. Each function adds its block types too, so it is called
// once for a device.

#include "sample_device.h"

// IO (0, 0) with three tiles in each chain, and PIO (0, 1) with two.
void sample_add_io_sectors(SAMPLE_DEVICE& device);

// HSSI (0, 0) in the variants "serdes_a" and "serdes_b", HSSI (0, 1) as "serdes_a", and AIB (0, 0).
void sample_add_transceiver_sectors(SAMPLE_DEVICE& device);

// UIB (1, 0).
void sample_add_uib_sector(SAMPLE_DEVICE& device);

// HNOC (0, 0) at the bottom edge and HNOC (1, 0) at the top.
void sample_add_noc_sectors(SAMPLE_DEVICE& device);

// PCTRL (0, 0).
void sample_add_pctrl_sector(SAMPLE_DEVICE& device);
