#include "frames/firmware/fbgen_ov_fw_xcvr_phy_frame_mgr.h"

#include <algorithm>
#include <limits>

#include "frames/firmware/fbgen_hex_block.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_fw_xcvr_phy_frame_mgr");

namespace {

constexpr std::uint32_t CHUNK_BYTES = 2020;
constexpr std::uint32_t FRAME_HEADER_BYTES = 8;
constexpr std::uint32_t CHUNK_HEADER_BYTES = 16;
constexpr std::uint32_t FRAME_COMMAND = 0x40006;
constexpr std::uint32_t CHUNK_COMMAND = 1;

// What all frames of an image of that size take together.
constexpr std::uint64_t frames_bytes(std::uint64_t image_bytes) {
  const std::uint64_t chunks = cvtl_ceil_div(image_bytes, CHUNK_BYTES);
  const std::uint64_t full = image_bytes / CHUNK_BYTES;
  return chunks * (FRAME_HEADER_BYTES + CHUNK_HEADER_BYTES) + full * CHUNK_BYTES +
         cvtl_round_up(image_bytes % CHUNK_BYTES, FBGEN_DWORD_BYTES);
}

}  // namespace

std::uint32_t FBGEN_OV_FW_XCVR_PHY_FRAME_MGR::chunk_count() const {
  return static_cast<std::uint32_t>(cvtl_ceil_div(m_fw_image.size(), CHUNK_BYTES));
}

FBGEN_FRAME FBGEN_OV_FW_XCVR_PHY_FRAME_MGR::create_frame(std::uint32_t chunk) const {
  const std::uint64_t offset = std::uint64_t{chunk} * CHUNK_BYTES;
  const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(CHUNK_BYTES, m_fw_image.size() - offset));
  const auto padded_bytes = cvtl_round_up(bytes, FBGEN_DWORD_BYTES);

  FBGEN_FRAME frame;
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, FRAME_HEADER_BYTES});
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, FRAME_COMMAND, 0);
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, CHUNK_HEADER_BYTES + padded_bytes});
  std::uint8_t* at = core.data();
  for (const std::uint32_t word : {CHUNK_COMMAND, CHUNK_HEADER_BYTES + padded_bytes,
                                   m_fw_base + static_cast<std::uint32_t>(offset), padded_bytes}) {
    at = FBGEN_UTIL::write_dword_safely(word, at);
  }
  std::copy_n(m_fw_image.begin() + static_cast<std::ptrdiff_t>(offset), bytes, at);
  return frame;
}

bool FBGEN_OV_FW_XCVR_PHY_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const std::vector<std::string>& files = block.files();
  if (files.empty()) {
    return true;
  }
  if (files.size() > 1) {
    FBGEN_UTIL::print_warning_msg("There are more than 1 FW HEX file, will just use the first one");
  }
  m_fw_base = mgr_param().xcvr_phy_fw_base;
  FBGEN_FIRMWARE_PIECES pieces = fbgen_read_firmware_file(files.front(), false);
  const std::uint64_t end = pieces.end();
  msg_require(frames_bytes(end) <= std::numeric_limits<std::uint32_t>::max(),
              "The firmware image of %s, of %d bytes, is too large for a block", files.front(), end);
  m_fw_image = fbgen_merge_hex_blocks(pieces.blocks, end);
  block.clear_frames();
  return create_partial_frames(block, config, 0, 0);
}

bool FBGEN_OV_FW_XCVR_PHY_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                           std::uint32_t, std::uint32_t) {
  if (m_fw_image.empty()) {
    return true;
  }
  fbgen_append_frames(block, {0, chunk_count() - 1}, [&](std::uint32_t chunk, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(chunk));
  });
  msg_vdebug(MSG_D_MED, "Total number of XCVR_PHY frames generated : %d", chunk_count());
  return true;
}
