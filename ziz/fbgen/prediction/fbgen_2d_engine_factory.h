#pragma once

#include <memory>

#include "blocks/fbgen_i2d_engine.h"

class FBGEN_DBLOCK;

// An FBGEN_OV_2D_ENGINE in the cram form or the ERAM form, for a frame manager to give to `block`. It takes its
// geometry from the block's arguments and the switches of the block's generator.
std::unique_ptr<FBGEN_I2D_ENGINE> fbgen_make_2d_engine(FBGEN_DBLOCK& block, bool cram);
