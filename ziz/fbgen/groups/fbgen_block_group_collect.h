// From the blocks and ranges that a host has given a group to threads that are ready to be written. All of it throws
// MSG_USER_ERROR for a request that the device cannot carry out.
#pragma once

#include <cstdint>
#include <string>

#include "groups/fbgen_block_group_state.h"

// Finds the data block of every sector, and chooses its bus. `multithread` is only reported.
void route_sectors(FBGEN_GROUP_STATE& group, bool multithread);

// Plans what is sent of a routed thread's blocks, and counts its slots and bytes.
void plan_thread(FBGEN_GROUP_STATE& group, std::uint32_t thread_index);
