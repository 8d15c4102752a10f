/*
 * Cuts the ERAM image into frames of 512 rows by 40 bits. setup_data derives the counts that the
 * later steps divide and index by, so it must run first. Both run methods check the image, then
 * build frames through append_frames and create_frame; only the whole run clears the block and
 * reports the count. Frame numbers run over the columns of one group before they move to the next
 * group.
 */
#include "frames/mrc/fbgen_mrc_eram_frame_mgr.h"

#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_mrc_eram_frame_mgr");

namespace {

constexpr std::uint32_t ERAM_BLOCK_WIDTH = 40;
constexpr std::uint32_t ROWS_PER_GROUP = 512;
constexpr std::uint32_t FRAME_DATA_BITS = ROWS_PER_GROUP * ERAM_BLOCK_WIDTH;
constexpr std::uint32_t INSTRUCTION = 0x20010;
constexpr std::uint32_t FRAME_COUNT_KIND = 4;

}  // namespace

bool FBGEN_MRC_ERAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const std::uint32_t width = block.get_config_data_width();
  FBGEN_ASSERT(width > 0, "config_data_width > 0");
  m_word_bytes = cvtl_bytes_for_bits(width);
  m_rows = config.get_param_value(NPCF_PARAMETER_ERAM_ROW_COUNT);
  FBGEN_ASSERT(m_rows > 0, "NPCF_PARAMETER_ERAM_ROW_COUNT must be greater than 0, but found %d", m_rows);
  m_cols = config.get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT);
  FBGEN_ASSERT(m_cols > 0, "NPCF_PARAMETER_ERAM_COL_COUNT must be greater than 0, but found %d", m_cols);
  FBGEN_ASSERT(m_cols % ERAM_BLOCK_WIDTH == 0, "ERAM col count must be multiple of ERAM block width");
  m_blocks_per_row = m_cols / ERAM_BLOCK_WIDTH;
  // The 512 * 40 = 20480 bits of a frame are rounded up to whole words: at a width of 32, 640
  // words or 2560 bytes.
  m_core_size = cvtl_ceil_div(FRAME_DATA_BITS, width) * m_word_bytes;
  // The division comes first, so a partial group counts for nothing: 1300 rows of 80 columns make
  // 2 * 2 = 4 frames, and fewer than 512 rows make none.
  m_frame_count = m_rows / ROWS_PER_GROUP * m_blocks_per_row;
  return true;
}

const std::uint8_t* FBGEN_MRC_ERAM_FRAME_MGR::verify_user_data() const {
  return fbgen_sized_user_data(*parent(), FBGEN_BLOCK_DATA_ERAM, std::uint64_t{m_rows} * m_cols,
                               "Mismatch in user data size:user_eram_size %d != %d: eram_pcf_size");
}

// The end is included here, so it must stay below the count; when the count is 0, no range passes.
void FBGEN_MRC_ERAM_FRAME_MGR::check_range(std::uint32_t first, std::uint32_t last) const {
  msg_require(last >= first, "end frame must be greater than start frame");
  msg_require(last < m_frame_count, "End frame (%d) must be smaller than total frame size (%d)", last, m_frame_count);
}

// The column code counts the upper half of the columns from 0, and the lower half down from h + 3.
FBGEN_FRAME FBGEN_MRC_ERAM_FRAME_MGR::create_frame(const std::uint8_t* image, std::uint32_t frame) const {
  // With 4 blocks per row, frame 6 is group 1, column 2.
  const std::uint32_t group = frame / m_blocks_per_row;
  const std::uint32_t column = frame % m_blocks_per_row;
  const std::uint32_t half = m_blocks_per_row / 2;
  // For 4 blocks per row, columns 0 to 3 get the codes 5, 4, 0 and 1. A single block has no
  // halves; the test of half sends it to the second branch, with code 3.
  const std::uint32_t code = half > 0 && column >= half ? column - half : half + 3 - column;
  FBGEN_FRAME result;
  const FBGEN_BLOCK_FRAME_INFO& info = parent()->frame_info();
  // Groups are numbered from 1, from bit 18 up: group 1 with code 0 gives 0x80000 | 0x20010 =
  // 0xA0010.
  fbgen_add_word_header(result, info.header_words, m_word_bytes, {(group + 1) << 18 | code | INSTRUCTION});
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, m_core_size});
  const std::uint64_t first_row = std::uint64_t{group} * ROWS_PER_GROUP;
  for (std::uint32_t k = 0; k < ROWS_PER_GROUP; ++k) {
    // Group 0 starts with row 511 and ends with row 0; in the core the 40-bit pieces follow one
    // another without a gap.
    const std::uint64_t row = first_row + ROWS_PER_GROUP - 1 - k;
    FBGEN_UTIL::bit_copy(image, row * m_cols + std::uint64_t{column} * ERAM_BLOCK_WIDTH, core.data(),
                         std::size_t{k} * ERAM_BLOCK_WIDTH, ERAM_BLOCK_WIDTH);
  }
  fbgen_close_frame(result, m_word_bytes, 0,
                    info.crc_covers_header ? result.get_segment_size(FBGEN_FRAME_SEGMENT_HEADER) : 0);
  return result;
}

void FBGEN_MRC_ERAM_FRAME_MGR::append_frames(FBGEN_DBLOCK& block, const std::uint8_t* image, std::uint32_t first,
                                             std::uint32_t last) const {
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t frame, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(image, frame));
  });
}

bool FBGEN_MRC_ERAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                     std::uint32_t first, std::uint32_t last) {
  // The range is checked even when there is no image, in which case the call succeeds and adds
  // nothing.
  check_range(first, last);
  if (const std::uint8_t* image = verify_user_data()) {
    append_frames(block, image, first, last);
  }
  return true;
}

bool FBGEN_MRC_ERAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const std::uint8_t* image = verify_user_data();
  // Clearing comes before the null test, so a whole run without an image still drops the frames of
  // an earlier run.
  block.clear_frames();
  if (image == nullptr) {
    return true;
  }
  // A device without a whole group of rows has no frame to make.
  FBGEN_ASSERT(m_frame_count > 0, "End frame (%d) must be smaller than total frame size (%d)", -1, m_frame_count);
  append_frames(block, image, 0, m_frame_count - 1);
  generator().get_mgr_relvox()->frame_count_by_kind[FRAME_COUNT_KIND] = m_frame_count;
  return true;
}
