#include "frames/periphery/fbgen_ov_ioahb_frame_mgr.h"

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_ioahb_frame_mgr");

namespace {

constexpr std::uint32_t FIRST_ADDRESS = 0x47B000;

}  // namespace

// Each run counts the pieces of the data it has.
std::vector<FBGEN_FRAME> FBGEN_OV_IOAHB_FRAME_MGR::make_frames() {
  const std::span<const std::uint8_t> data = verify_user_data(FBGEN_BLOCK_DATA_IOAHB, "User data is not DWORD aligned");
  std::vector<FBGEN_FRAME> frames;
  if (data.empty()) {
    m_frame_count = 0;
    return frames;
  }
  const std::uint32_t size = frame_size();
  const auto count = static_cast<std::uint32_t>(data.size() / size);
  for (std::uint32_t i = 0; i < count; ++i) {
    frames.push_back(addressed_piece(data, FIRST_ADDRESS + i * size, std::uint64_t{i} * size, size));
  }
  m_frame_count = count;
  return frames;
}
