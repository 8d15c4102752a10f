// The descriptor, which the decompression engine reads before a group's data. It is a list of actions:
//
//   pre actions
//   sector-group action:  FBGEN_SECTOR_GROUP_ACTION
//                         for each thread: FBGEN_SECTOR_GROUP_HALF, parameter records, templates
//                         page map
//   post actions
//
// The writers throw MSG_USER_ERROR for a group that no descriptor can describe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "groups/fbgen_block_group_headers.h"
#include "groups/fbgen_block_group_state.h"
#include "groups/fbgen_byte_writer.h"

enum class FBGEN_ACTION : std::uint32_t { CNOC_SEND = 22, SECTOR_GROUP = 23, CNOC_DELAY = 24, INTERRUPT_WAIT = 29 };

struct FBGEN_ACTION_HEADER {
  FBGEN_ACTION action;
  std::uint32_t size;  // in bytes, with this header
};

struct FBGEN_SECTOR_GROUP_ACTION {
  std::uint32_t pages;
  std::uint32_t flags;
  FBGEN_GROUP_KIND kind;
  std::uint32_t reserved = 0;
};

struct FBGEN_SECTOR_GROUP_HALF {
  std::uint32_t sector_threads;  // the number of parameter records
  std::uint32_t buses;           // by byte: the templates of each bus, how the buses are shared, pair mode
  std::uint32_t grid;            // the rows, above the frames of a row in the low byte
};

// For a group whose threads are complete.
std::vector<std::uint8_t> create_descriptor(const FBGEN_GROUP_STATE& group);

// The actions that put the sectors into the right mode, and those that finish their CRAM.
void write_pre_actions(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers);
void write_post_actions(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers);

// The rows from `start` up to, but without, `end`.
struct FBGEN_ROW_RANGE {
  std::uint32_t start;
  std::uint32_t end;
};

// The rows that the pre actions open in a block for partial reconfiguration. None unless the group has such actions.
std::optional<FBGEN_ROW_RANGE> get_pr_row_range(const FBGEN_GROUP_STATE& group, const FBGEN_PR_PLAN& plan);

// The number of a thread's parameter records; and the records, written over that many zeroed ones.
std::uint32_t get_num_sector_threads(const FBGEN_DC_THREAD& thread);
void fill_dc_params(std::span<std::uint8_t> records, std::uint32_t record_size, const FBGEN_GROUP_STATE& group,
                    const FBGEN_DC_THREAD& thread);
