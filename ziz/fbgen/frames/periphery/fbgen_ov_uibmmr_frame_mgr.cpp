#include "frames/periphery/fbgen_ov_uibmmr_frame_mgr.h"

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_uibmmr_frame_mgr");

namespace {

constexpr std::uint64_t FIRST_PAGE = 0x2C000;
constexpr std::uint64_t PAGE_BYTES = 0x1000;
constexpr std::uint32_t PAGES = 8;

}  // namespace

std::vector<FBGEN_FRAME> FBGEN_OV_UIBMMR_FRAME_MGR::make_frames() {
  const std::span<const std::uint8_t> data =
      verify_user_data(FBGEN_BLOCK_DATA_UIBMMR, "User data is not DWORD aligned");
  std::vector<FBGEN_FRAME> frames;
  if (!data.empty()) {
    for (std::uint32_t page = 0; page < PAGES; ++page) {
      frames.push_back(piece(data, FIRST_PAGE + page * PAGE_BYTES, frame_size()));
    }
    m_frame_count += PAGES;
  }
  return frames;
}
