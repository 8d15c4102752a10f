// What the managers of a hard block's DVMM bus share: the packet headers of the sector's array, and the size of a
// frame in bytes, which the block's frame words give. Each makes its block's whole image at once.
#pragma once

#include <cstdint>

#include "frames/common/fbgen_sector.h"
#include "frames/common/fbgen_whole_image_frame_mgr.h"

class FBGEN_DVMM_FRAME_MGR : public FBGEN_WHOLE_IMAGE_FRAME_MGR<> {
 protected:
  bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;

  const FBGEN_PACKET_HEADERS& headers() const { return m_headers; }
  std::uint32_t frame_size() const { return m_frame_size; }

 private:
  FBGEN_PACKET_HEADERS m_headers;
  std::uint32_t m_frame_size = 0;
};
