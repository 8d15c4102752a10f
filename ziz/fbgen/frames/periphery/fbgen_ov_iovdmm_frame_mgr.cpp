#include "frames/periphery/fbgen_ov_iovdmm_frame_mgr.h"

#include <initializer_list>

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_iovdmm_frame_mgr");

namespace {

// The first frame of a range, where its pieces go on the bus and where they lie in the data.
struct RANGE {
  std::uint32_t first;
  std::uint32_t base_address;
  std::uint32_t data_offset;
};
constexpr RANGE CONTROL{0, 0, 0};
constexpr RANGE REGISTERS{1, 0x400000, 0x400};
constexpr RANGE CALIBRATION{255, 0x47F000, 0x80400};
constexpr std::uint32_t CONTROL_BYTES = 0x400;

struct WHOLE_RUN_RANGE {
  std::uint32_t first;
  std::uint32_t last;
};
constexpr std::initializer_list<WHOLE_RUN_RANGE> WHOLE_RUN{{0, 0}, {1, 246}, {255, 256}};

}  // namespace

void FBGEN_OV_IOVDMM_FRAME_MGR::make_range(std::span<const std::uint8_t> data, std::uint32_t first, std::uint32_t last,
                                           std::vector<FBGEN_FRAME>& frames) const {
  msg_require(last >= first, "end_frame >= start_frame");
  msg_require(first == CONTROL.first || first == REGISTERS.first || first == CALIBRATION.first, "false");
  const RANGE range = first == CONTROL.first ? CONTROL : first == REGISTERS.first ? REGISTERS : CALIBRATION;
  const std::uint64_t size = first == CONTROL.first ? CONTROL_BYTES : frame_size();
  for (std::uint64_t j = 0; j <= last - first; ++j) {
    frames.push_back(addressed_piece(data, static_cast<std::uint32_t>(range.base_address + j * size),
                                     range.data_offset + j * size, size));
  }
}

bool FBGEN_OV_IOVDMM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                      std::uint32_t first, std::uint32_t last) {
  const std::span<const std::uint8_t> data =
      verify_user_data(FBGEN_BLOCK_DATA_IOVDMM, "User data is not DWORD aligned");
  if (!data.empty()) {
    std::vector<FBGEN_FRAME> frames;
    make_range(data, first, last, frames);
    m_frame_count += static_cast<std::uint32_t>(frames.size());
    block.append_frames(std::move(frames));
  }
  return true;
}

bool FBGEN_OV_IOVDMM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const std::span<const std::uint8_t> data =
      verify_user_data(FBGEN_BLOCK_DATA_IOVDMM, "User data is not DWORD aligned");
  std::vector<FBGEN_FRAME> frames;
  if (!data.empty()) {
    for (const auto [first, last] : WHOLE_RUN) {
      make_range(data, first, last, frames);
    }
  }
  m_frame_count += static_cast<std::uint32_t>(frames.size());
  block.clear_frames();
  block.append_frames(std::move(frames));
  return true;
}
