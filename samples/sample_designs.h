#pragma once

// Designs that are made from a device's description. Write one with pb_write_file(); design.pb.h declares it.

#include <cstddef>
#include <cstdint>

#include "sample_device.h"

namespace PB {
class DESIGN;
}

// A design for the device's first part that sets every attribute of the first blocks of each sector, leaving out the
// types without an intent. About one bit in ten is 1, and the same arguments always give the same design.
PB::DESIGN sample_random_design(const SAMPLE_DEVICE& device, std::size_t blocks_per_sector = SIZE_MAX);

// Such a design for sample_large_orvik(), of any grid size. It places half of each sector's bits.
PB::DESIGN sample_large_design(const SAMPLE_DEVICE& device);

inline constexpr std::size_t SAMPLE_LARGE_DESIGN_BITS_PER_SECTOR = std::size_t{1} << 20;
