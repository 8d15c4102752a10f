// A group's records and data written as a host writes them: a hashed stream file.
#pragma once

#include "fbgen_itop_bitstream.h"
#include "stream_decoder.h"
#include "test_generator.h"

constexpr std::uint32_t STREAM_BLOCK_BYTES = 4096;

struct ROUTED_PIECE {
  BYTES* m_bytes;
  FBGEN_OV_BLOCK_ROUTING m_route;
};

// Adds each piece in pieces of at most one block, merges them by route with SHA-256 hash blocks, and writes the file
// in the generator's folder. Gives the file's bytes, and in `root` the digest that covers the first block.
BYTES write_hashed_stream(TEST_GENERATOR& gen, const std::vector<ROUTED_PIECE>& pieces, BYTES& root);

// The bytes of the route's blocks of a decoded stream, one after another.
BYTES route_bytes(const std::vector<ROUTED_BLOCK>& blocks, FBGEN_OV_BLOCK_ROUTING route);
