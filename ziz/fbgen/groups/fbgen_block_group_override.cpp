// The stream of an SE block. The tile takes its data in chunks, into two buffers by turns, and needs time to empty one
// before the next chunk comes.
#include <algorithm>

#include "groups/fbgen_block_group_stream.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr FBGEN_CHANNEL COMMAND_CHANNEL{0, 0};
constexpr FBGEN_CHANNEL FRAME_CHANNEL{2, 0};
constexpr FBGEN_CHANNEL LAST_FRAME_CHANNEL{3, 0};

constexpr std::array<std::uint32_t, 2> BUFFER_ADDRESSES{0, 0x3800};
constexpr std::uint32_t FRAME_STRIDE = 0x800;

// In cycles.
constexpr std::uint32_t PREAMBLE_DELAY = 200;
constexpr std::uint32_t LOAD_DELAY = 4096;
constexpr std::uint32_t CLOSING_WAIT = 2;
constexpr std::uint32_t LONGEST_WAIT = 16383;

constexpr std::uint32_t NONE = 0;

struct SE_MEMORY {
  std::uint32_t type;
  const char* name;  // in the names of its settings
  std::uint32_t preamble_command;
  std::uint32_t load_command;
  std::uint32_t chunk_delay;  // NONE: it takes a single chunk
};

constexpr std::array SE_MEMORIES{
    SE_MEMORY{NPCF_BLOCK_BRAM, "bram", 0xA014, 0xA012, 10000},
    SE_MEMORY{NPCF_BLOCK_XCVR, "xcvr", 0xA018, 0xA016, 12000},
    SE_MEMORY{NPCF_BLOCK_XCVR32P, "xcvr32p", NONE, 0xA023, 35000},
    SE_MEMORY{NPCF_BLOCK_XCVR56, "xcvr56", NONE, 0xA01E, NONE},
    SE_MEMORY{NPCF_BLOCK_PCIE, "pcie", NONE, 0xA01C, 10000},
    SE_MEMORY{NPCF_BLOCK_ETH, "eth", NONE, 0xA021, 10000},
};

struct DEVICE_CHUNK_DELAY {
  std::uint32_t type;
  std::string_view device;
  std::uint32_t chunk_delay;
};

constexpr std::array DEVICE_CHUNK_DELAYS{
    DEVICE_CHUNK_DELAY{NPCF_BLOCK_BRAM, "rlx8", 15000},
    DEVICE_CHUNK_DELAY{NPCF_BLOCK_XCVR, "hjk1", 26000},
    DEVICE_CHUNK_DELAY{NPCF_BLOCK_XCVR, "hjk6", 26000},
    DEVICE_CHUNK_DELAY{NPCF_BLOCK_XCVR, "rlx8", 35000},
};

// Reads a setting such as fbgen_usr_bram_load_dly.
std::uint32_t get_delay(const SE_MEMORY& memory, const std::string& purpose, std::uint32_t default_value) {
  return get_word_setting(std::string("fbgen_usr_") + memory.name + "_" + purpose + "_dly", default_value);
}

std::uint32_t get_chunk_delay(const SE_MEMORY& memory, const std::string& device) {
  msg_require(memory.chunk_delay != NONE, "Unsupported SE NPCF Block Type");
  const auto own = std::ranges::find_if(DEVICE_CHUNK_DELAYS, [&](const DEVICE_CHUNK_DELAY& row) {
    return row.type == memory.type && row.device == device;
  });
  return get_delay(memory, "chunk", own != DEVICE_CHUNK_DELAYS.end() ? own->chunk_delay : memory.chunk_delay);
}

void get_override_commands(FBGEN_STREAM_WRITER& out, const SE_MEMORY& memory, std::uint32_t chunk_count) {
  if (memory.preamble_command != NONE) {
    out.message(COMMAND_CHANNEL, {memory.preamble_command});
    out.wait(FBGEN_PLAIN_WAIT, get_delay(memory, "preamble", PREAMBLE_DELAY));
    out.wait(FBGEN_MAIN_WAIT, CLOSING_WAIT);
  }
  out.message(COMMAND_CHANNEL, {memory.load_command, chunk_count});
  out.wait(FBGEN_PLAIN_WAIT, get_delay(memory, "load", LOAD_DELAY));
}

// Each frame follows the address that it is loaded to.
void write_chunk(FBGEN_STREAM_WRITER& out, const FBGEN_DBLOCK& block, const FBGEN_DBLOCK::CHUNK_INFO& chunk,
                 std::uint32_t address, FBGEN_ITEM_TYPE type) {
  for (std::uint32_t i = 0; i < chunk.frame_num; ++i) {
    const std::uint32_t frame = chunk.frame_start + i;
    const FBGEN_CHANNEL channel = i + 1 == chunk.frame_num ? LAST_FRAME_CHANNEL : FRAME_CHANNEL;
    std::uint8_t* const payload =
        out.item({.channel = channel, .type = type}, std::uint32_t{sizeof address} + block.get_frame_size(frame));
    cvtl_store<std::uint32_t>(payload, address + i * FRAME_STRIDE);
    block.get_frame_data(frame, payload + sizeof address);
  }
}

void write_long_wait(FBGEN_STREAM_WRITER& out, std::uint32_t cycles) {
  while (cycles > 0) {
    const std::uint32_t part = std::min(cycles, LONGEST_WAIT);
    out.wait(FBGEN_PLAIN_WAIT, part);
    cycles -= part;
  }
}

}  // namespace

void get_override_compressed_data(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group,
                                  const FBGEN_DC_THREAD& thread) {
  msg_require(thread.block_count() == 1, "blk_count == 1");
  const FBGEN_DBLOCK& block = *thread.m_DBlocksArray[0];
  const auto memory = std::ranges::find(SE_MEMORIES, block.block_type(), &SE_MEMORY::type);
  FBGEN_ASSERT(memory != SE_MEMORIES.end(), "is_se_related_block(block_type)");
  msg_require(thread.m_DcThreadFrames > 0, "m_DcThreadFrames > 0");
  const auto& chunks = block.chunk_frames();
  msg_require(!chunks.empty(), "chunks.size() > 0");
  const std::uint32_t chunk_delay = chunks.size() > 1 ? get_chunk_delay(*memory, group.m_Gen->get_device_name()) : 0;

  get_override_commands(out, *memory, static_cast<std::uint32_t>(chunks.size()));
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    FBGEN_ASSERT(std::uint64_t{chunks[i].frame_start} + chunks[i].frame_num <= thread.m_DcThreadFrames,
                 "(chunk->frame_start + chunk->frame_num) <= m_DcThreadFrames");
    if (i > 0) {
      write_long_wait(out, chunk_delay);
    }
    write_chunk(out, block, chunks[i], BUFFER_ADDRESSES[i % BUFFER_ADDRESSES.size()], item_type_of(group.kind()));
  }
  out.wait(FBGEN_MAIN_WAIT, CLOSING_WAIT);
}

bool has_multi_frame_chunk(const FBGEN_DBLOCK& block) {
  return std::ranges::any_of(block.chunk_frames(),
                             [](const FBGEN_DBLOCK::CHUNK_INFO& chunk) { return chunk.frame_num > 1; });
}
