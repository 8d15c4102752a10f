#include "frames/periphery/fbgen_addr_data_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_sector.h"
#include "frames/common/fbgen_user_data.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_addr_data_frame_mgr");

bool FBGEN_ADDR_DATA_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  fbgen_array_headers(block);
  m_frame_size = 4 * block.frame_info().frame_words;
  return true;
}

std::span<const std::uint8_t> FBGEN_ADDR_DATA_FRAME_MGR::verify_user_data(FBGEN_BLOCK_DATA_TYPE kind,
                                                                          const char* misaligned_text) const {
  return fbgen_word_user_data(*parent(), kind, misaligned_text);
}

std::uint32_t FBGEN_ADDR_DATA_FRAME_MGR::frame_size() const {
  FBGEN_ASSERT(m_frame_size > 0, "frame_data != NULL");
  return m_frame_size;
}

FBGEN_FRAME FBGEN_ADDR_DATA_FRAME_MGR::piece(std::span<const std::uint8_t> data, std::uint64_t offset,
                                             std::uint64_t bytes) {
  msg_require(offset + bytes <= data.size(), "Mismatch in user data size");
  FBGEN_FRAME frame;
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, bytes});
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), bytes, core.begin());
  return frame;
}

FBGEN_FRAME FBGEN_ADDR_DATA_FRAME_MGR::addressed_piece(std::span<const std::uint8_t> data, std::uint32_t address,
                                                       std::uint64_t offset, std::uint64_t bytes) {
  msg_require(offset + bytes <= data.size(), "Mismatch in user data size");
  FBGEN_FRAME frame;
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, sizeof address});
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, address, 0);
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, bytes});
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), bytes, core.begin());
  return frame;
}
