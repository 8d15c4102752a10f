#include "frames/periphery/fbgen_bram_frame_mgr.h"

#include <algorithm>

#include "cvtl_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_bram_frame_mgr");

namespace {

constexpr std::uint64_t FRAME_BYTES = 0x800;
constexpr std::uint64_t NW_BUFFER_SIZE = 0x3800;  // what the device takes in one chunk
constexpr std::uint64_t MAX_CHUNK_FRAMES = 7;

std::uint64_t frames_for(std::uint64_t bytes) { return cvtl_ceil_div(bytes, FRAME_BYTES); }

}  // namespace

void FBGEN_BRAM_FRAME_MGR::make_chunks(const FBGEN_DBLOCK& block, std::uint32_t first_frame,
                                       std::vector<FBGEN_FRAME>& frames, FBGEN_DBLOCK::CHUNK_FRAMES& chunks) const {
  const std::span<const std::uint8_t> data = verify_user_data(FBGEN_BLOCK_DATA_BRAM, "Mismatch in user data size");
  const std::vector<std::uint32_t>& sizes = block.custom_frame_sizes();
  if (data.empty() || sizes.empty()) {
    return;
  }
  std::uint64_t loc = 0;
  std::uint32_t frame = first_frame;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::uint64_t chunk_bytes = std::uint64_t{4} * sizes[i];
    msg_require(chunk_bytes <= NW_BUFFER_SIZE, "data_size_bytes <= static_cast<DWORD>(NW_BUFFER_SIZE)");
    msg_require(frames_for(chunk_bytes) <= MAX_CHUNK_FRAMES, "total_frames_in_chunk <= get_max_frame_num()");
    const std::uint64_t end = std::min<std::uint64_t>(loc + chunk_bytes, data.size());
    for (std::uint64_t at = loc; at < end; at += FRAME_BYTES) {
      frames.push_back(piece(data, at, std::min(FRAME_BYTES, end - at)));
    }
    const auto made = static_cast<std::uint32_t>(frames_for(end - loc));
    chunks.push_back({.frame_start = frame, .frame_num = made});
    frame += made;
    if (i + 1 < sizes.size()) {
      loc += chunk_bytes;
      msg_require(loc < data.size(), "start_loc < user_data_bytes");
    }
  }
}

// A partial run numbers its frames on from those that the block has.
bool FBGEN_BRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t,
                                                 std::uint32_t) {
  std::vector<FBGEN_FRAME> frames;
  FBGEN_DBLOCK::CHUNK_FRAMES chunks = block.chunk_frames();
  make_chunks(block, block.get_number_of_frames(), frames, chunks);
  block.append_frames(std::move(frames));
  block.set_chunk_frames(std::move(chunks));
  return true;
}

bool FBGEN_BRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  std::vector<FBGEN_FRAME> frames;
  FBGEN_DBLOCK::CHUNK_FRAMES chunks;
  make_chunks(block, 0, frames, chunks);
  block.clear_frames();
  block.append_frames(std::move(frames));
  block.set_chunk_frames(std::move(chunks));
  return true;
}
