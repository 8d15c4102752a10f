#include "frames/dvmm/fbgen_dvmm_frame_mgr.h"

#include "util/fbgen_util.h"

bool FBGEN_DVMM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& /*config*/) {
  m_headers = fbgen_array_headers(block);
  m_frame_size = FBGEN_DWORD_BYTES * block.frame_info().frame_words;
  return true;
}
