// Which sectors of a memory the stream sends together: the groups, their threads and their order. ostrel takes any
// group that it can encode; which ones a bitstream is made of is the host's to choose, and this chooses it for every
// road that makes one.
#pragma once

#include <cstdint>
#include <vector>

#include "fbgen_mgr_param.h"
#include "stream_sector.h"

using STREAM_THREAD = std::vector<STREAM_SECTOR>;
using STREAM_GROUP = std::vector<STREAM_THREAD>;  // one or two threads

// The groups of the sectors of a memory of `block_type`, in the order of the stream, under the generator's switches.
// Threads follow the CNOC addresses and take as many sectors as ostrel's limits of a thread allow
// (fbgen_imblock_group.h): in the plain layout those of one bus, in the four-CNOC layout those of a column, one below
// the other, and the two threads of a group lie in different columns. The CRAM sector that is not predicted is a group
// alone.
std::vector<STREAM_GROUP> stream_plan_groups(std::vector<STREAM_SECTOR> sectors, std::uint32_t block_type,
                                             const FBGEN_MGR_PARAM& params);
