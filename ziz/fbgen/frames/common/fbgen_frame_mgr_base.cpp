#include "frames/common/fbgen_frame_mgr_base.h"

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_frame_mgr");

bool FBGEN_FRAME_MGR_BASE::init() {
  FBGEN_ASSERT(m_parent != nullptr, "block != nullptr");
  return setup_data(*m_parent, m_parent->config());
}

FBGEN_FRAME_RANGE FBGEN_FRAME_MGR_BASE::counted_range() const {
  const bool imposed = m_user_frame_count != 0 && m_user_frame_count < potential_frames();
  return {.first = 0, .last = (imposed ? m_user_frame_count : potential_frames()) - 1};
}

FBGEN_FRAME_RANGE FBGEN_FRAME_MGR_BASE::selected_range(NPCF_BLOCK_TYPE type) const {
  // FBGEN_INVALID_DWORD, which means "not set", is before no frame.
  const std::uint32_t start = mgr_param().block_start_frame[type];
  const std::uint32_t end = mgr_param().block_end_frame[type];
  FBGEN_FRAME_RANGE range = counted_range();
  if (start < range.last) {
    range.first = start;
  }
  if (end < range.last && end >= range.first) {
    range.last = end;
  }
  return range;
}

bool FBGEN_FRAME_MGR_BASE::create_selected_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config,
                                                  NPCF_BLOCK_TYPE type) {
  block.clear_frames();
  const FBGEN_FRAME_RANGE range = selected_range(type);
  return create_partial_frames(block, config, range.first, range.last);
}
