#pragma once

#include <cstdint>
#include <span>

// A place where a data register is wired out of order, so that a frame is read back other than it was written.
struct FBGEN_OV_BIT_SWAP {
  std::uint32_t position = 0;
  std::uint32_t kind = 0;  // one that has no pattern changes nothing
};

// Rearranges the `size` bits of a frame. Each swap runs backward unless `forward`; they are taken in order either way.
// One that passes the end of the frame is an internal error.
void swap_dr_bits(std::uint8_t* bytes, std::uint32_t size, std::span<const FBGEN_OV_BIT_SWAP> table, bool forward);
