// The stream of an SE block. The tile takes its data in chunks, into two buffers by turns, and needs time to empty one
// before the next chunk comes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cfg_setting.h"
#include "groups/fbgen_block_group_stream.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr FBGEN_CHANNEL COMMAND_CHANNEL{0, 0};
constexpr FBGEN_CHANNEL FRAME_CHANNEL{2, 0};
constexpr FBGEN_CHANNEL LAST_FRAME_CHANNEL{3, 0};

// The buffers lie 7 * 0x800 = 0x3800 apart, so a chunk in the first one has room for seven frames
// before it reaches the second.
constexpr std::array<std::uint32_t, 2> BUFFER_ADDRESSES{0, 0x3800};
constexpr std::uint32_t FRAME_STRIDE = 0x800;

// In cycles.
constexpr std::uint32_t PREAMBLE_DELAY = 200;
constexpr std::uint32_t LOAD_DELAY = 4096;
constexpr std::uint32_t CLOSING_WAIT = 2;
constexpr std::uint32_t LONGEST_WAIT = 16383;

// Marks both a missing command and a missing delay, so neither can be given as a real zero in the
// table.
constexpr std::uint32_t NONE = 0;

// The waits are found by the address of the entry, so code must pass on a reference into
// SE_MEMORIES and never a copy.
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

// Takes the place of the memory's own `chunk_delay` on that device.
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

// The waits of an override that a user may set, one for each memory and purpose: fbgen_usr_bram_load_dly. A memory
// without a preamble, or that takes a single chunk, has no such wait.
enum class PURPOSE : std::uint8_t { PREAMBLE, LOAD, CHUNK };

// Indexed by the value of PURPOSE, so the two must keep the same order.
constexpr std::array<std::string_view, 3> PURPOSE_NAMES{"preamble", "load", "chunk"};

std::string setting_name(const SE_MEMORY& memory, PURPOSE purpose) {
  return "fbgen_usr_" + std::string(memory.name) + "_" + std::string(PURPOSE_NAMES[static_cast<int>(purpose)]) + "_dly";
}

// "12000; 26000 on `hjk1`, 35000 on `rlx8`".
std::string chunk_delay_text(const SE_MEMORY& memory) {
  // Built from the same tables that get_chunk_delay() reads, so a changed delay or a new row shows
  // up in the setting's text without further work.
  std::string text = std::to_string(memory.chunk_delay);
  std::string_view separator = "; ";
  for (const DEVICE_CHUNK_DELAY& row : DEVICE_CHUNK_DELAYS) {
    if (row.type == memory.type) {
      text += std::string(separator) + std::to_string(row.chunk_delay) + " on `" + std::string(row.device) + '`';
      separator = ", ";
    }
  }
  return text;
}

struct SE_WAIT {
  const SE_MEMORY* memory;
  PURPOSE purpose;
  std::unique_ptr<CFG_WAIT> setting;
};

// Makes 13 settings from the table: a load wait for each of the six memories, a chunk wait for all
// but `xcvr56`, and a preamble wait for `bram` and `xcvr`. Each is held by pointer, so it stays
// where it is when the vector grows.
std::vector<SE_WAIT> declare_waits() {
  std::vector<SE_WAIT> waits;
  for (const SE_MEMORY& memory : SE_MEMORIES) {
    if (memory.preamble_command != NONE) {
      waits.push_back({&memory, PURPOSE::PREAMBLE,
                       std::make_unique<CFG_WAIT>(setting_name(memory, PURPOSE::PREAMBLE), PREAMBLE_DELAY,
                                                  "The wait after the preamble of a block-memory override, which only "
                                                  "these two memories have.")});
    }
    waits.push_back({&memory, PURPOSE::LOAD,
                     std::make_unique<CFG_WAIT>(setting_name(memory, PURPOSE::LOAD), LOAD_DELAY,
                                                "The wait after the command that loads an override of that memory.")});
    // The default is given in words because it depends on the device, which is not known here;
    // get_chunk_delay() supplies the number.
    if (memory.chunk_delay != NONE) {
      waits.push_back({&memory, PURPOSE::CHUNK,
                       std::make_unique<CFG_WAIT>(setting_name(memory, PURPOSE::CHUNK),
                                                  CFG_DEFAULT_IN_WORDS{chunk_delay_text(memory)},
                                                  "The wait between two chunks of an override of that memory. `xcvr56` "
                                                  "takes a single chunk and has no such wait: a second one is an input "
                                                  "error.")});
    }
  }
  return waits;
}

// Built during static initialization, so the settings exist before main() runs. The tables it
// reads are constexpr and therefore ready by then.
const std::vector<SE_WAIT> SE_WAITS = declare_waits();

const CFG_WAIT& wait_setting(const SE_MEMORY& memory, PURPOSE purpose) {
  const auto found = std::ranges::find_if(
      SE_WAITS, [&](const SE_WAIT& wait) { return wait.memory == &memory && wait.purpose == purpose; });
  FBGEN_ASSERT(found != SE_WAITS.end(), "an override's wait is declared");
  return *found->setting;
}

// A value set by the user wins, then the row for the device, then the memory's default: `xcvr`
// waits 26000 cycles on `hjk1` and 12000 on a device without a row.
std::uint32_t get_chunk_delay(const SE_MEMORY& memory, const std::string& device) {
  msg_require(memory.chunk_delay != NONE, "Unsupported SE NPCF Block Type");
  const auto own = std::ranges::find_if(DEVICE_CHUNK_DELAYS, [&](const DEVICE_CHUNK_DELAY& row) {
    return row.type == memory.type && row.device == device;
  });
  return wait_setting(memory, PURPOSE::CHUNK)
      .get_or(own != DEVICE_CHUNK_DELAYS.end() ? own->chunk_delay : memory.chunk_delay);
}

// The order is fixed: preamble and its waits where the memory has one, then the load command with
// the number of chunks, then the wait that the first chunk relies on.
void get_override_commands(FBGEN_STREAM_WRITER& out, const SE_MEMORY& memory, std::uint32_t chunk_count) {
  if (memory.preamble_command != NONE) {
    out.message(COMMAND_CHANNEL, {memory.preamble_command});
    out.wait(FBGEN_PLAIN_WAIT, wait_setting(memory, PURPOSE::PREAMBLE).get());
    out.wait(FBGEN_MAIN_WAIT, CLOSING_WAIT);
  }
  out.message(COMMAND_CHANNEL, {memory.load_command, chunk_count});
  out.wait(FBGEN_PLAIN_WAIT, wait_setting(memory, PURPOSE::LOAD).get());
}

// Each frame follows the address that it is loaded to.
void write_chunk(FBGEN_STREAM_WRITER& out, const FBGEN_DBLOCK& block, const FBGEN_DBLOCK::CHUNK_INFO& chunk,
                 std::uint32_t address, FBGEN_ITEM_TYPE type) {
  for (std::uint32_t i = 0; i < chunk.frame_num; ++i) {
    const std::uint32_t frame = chunk.frame_start + i;
    // The last frame of a chunk goes out on a channel of its own. A chunk of one frame therefore
    // uses just that channel, and an empty chunk writes nothing.
    const FBGEN_CHANNEL channel = i + 1 == chunk.frame_num ? LAST_FRAME_CHANNEL : FRAME_CHANNEL;
    std::uint8_t* const payload =
        out.item({.channel = channel, .type = type}, std::uint32_t{sizeof address} + block.get_frame_size(frame));
    // The address counts from the start of the chunk, not of the block: the third frame of a chunk
    // in the second buffer goes to 0x3800 + 2 * 0x800 = 0x4800.
    cvtl_store<std::uint32_t>(payload, address + i * FRAME_STRIDE);
    block.get_frame_data(frame, payload + sizeof address);
  }
}

// One wait holds at most 16383 cycles, so a delay of 35000 becomes 16383, 16383 and 2234. Zero
// writes no wait.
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
  // Keeps pointing into SE_MEMORIES, as wait_setting() requires.
  const auto memory = std::ranges::find(SE_MEMORIES, block.block_type(), &SE_MEMORY::type);
  FBGEN_ASSERT(memory != SE_MEMORIES.end(), "is_se_related_block(block_type)");
  msg_require(thread.m_DcThreadFrames > 0, "m_DcThreadFrames > 0");
  const auto& chunks = block.chunk_frames();
  msg_require(!chunks.empty(), "chunks.size() > 0");
  // Settled before anything is written, so a memory that cannot take a second chunk fails with the
  // stream untouched. With a single chunk the delay is not asked for, which is how `xcvr56` gets
  // through.
  const std::uint32_t chunk_delay = chunks.size() > 1 ? get_chunk_delay(*memory, group.m_Gen->get_device_name()) : 0;

  get_override_commands(out, *memory, static_cast<std::uint32_t>(chunks.size()));
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // Added in 64 bits, so a large start cannot wrap around and pass the check.
    FBGEN_ASSERT(std::uint64_t{chunks[i].frame_start} + chunks[i].frame_num <= thread.m_DcThreadFrames,
                 "(chunk->frame_start + chunk->frame_num) <= m_DcThreadFrames");
    // The wait lies between chunks; before the first one, the wait after the load command has
    // already passed.
    if (i > 0) {
      write_long_wait(out, chunk_delay);
    }
    write_chunk(out, block, chunks[i], BUFFER_ADDRESSES[i % BUFFER_ADDRESSES.size()], item_type_of(group.kind()));
  }
  out.wait(FBGEN_MAIN_WAIT, CLOSING_WAIT);
}

// False for a block without chunks.
bool has_multi_frame_chunk(const FBGEN_DBLOCK& block) {
  return std::ranges::any_of(block.chunk_frames(),
                             [](const FBGEN_DBLOCK::CHUNK_INFO& chunk) { return chunk.frame_num > 1; });
}
