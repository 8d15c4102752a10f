#pragma once

#include <memory>

#include "fbgen_imblock_group.h"
#include "fbgen_itop_bitstream.h"

class FBGEN_GEN;

// What the generator needs of this folder. It asks a group for nothing beyond FBGEN_IMBLOCK_GROUP.

// An empty group of a loaded top-level generator, which must outlive it.
std::unique_ptr<FBGEN_IMBLOCK_GROUP> fbgen_make_group(FBGEN_GEN* gen);

// An empty top bitstream.
std::unique_ptr<FBGEN_ITOP_BITSTREAM> fbgen_make_top_bitstream();
