/*
 * Looks memories up in STREAM_MEMORIES, by block type alone or by array and block type together. A
 * type that the table lacks fails an assertion in the first case and answers null in the second.
 */
#include "stream_memories.h"

#include <algorithm>

#include "msg_check.h"

namespace {

constexpr MSG_MODULE MODULE{"STREAM", "tools/stream/stream_memories"};

}  // namespace

std::size_t stream_memory_position(std::uint32_t block_type) {
  const auto* const memory = std::ranges::find(STREAM_MEMORIES, block_type, &STREAM_MEMORY::m_block_type);
  // The end of the table would otherwise pass for position 10, and stream_memory would index past
  // the last entry.
  MSG_ASSERT(MODULE, memory != STREAM_MEMORIES.end(), "block type %u is no memory of the stream", block_type);
  return static_cast<std::size_t>(memory - STREAM_MEMORIES.begin());
}

const STREAM_MEMORY& stream_memory(std::uint32_t block_type) {
  return STREAM_MEMORIES[stream_memory_position(block_type)];
}

const STREAM_MEMORY* stream_find_memory(std::string_view array, std::uint32_t block_type) {
  const auto* const memory = std::ranges::find_if(STREAM_MEMORIES, [&](const STREAM_MEMORY& candidate) {
    return candidate.m_array == array && candidate.m_block_type == block_type;
  });
  return memory != STREAM_MEMORIES.end() ? memory : nullptr;
}
