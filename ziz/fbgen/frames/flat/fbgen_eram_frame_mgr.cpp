/*
 * Turns the embedded memory image into bitstream frames, one frame to a row, with the spare rows
 * left out. setup_data() reads the geometry and the two row maps, and the other methods rely on
 * the sizes it leaves in the members. A whole run insists on an image and then goes through the
 * shared frame selection. A partial run checks its range, fetches the image and builds each frame
 * from the image row that the maps give. The last frame of a range may also carry the closing
 * instructions.
 */
#include "frames/flat/fbgen_eram_frame_mgr.h"

#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_eram_frame_mgr");

namespace {

// The memory blocks of a row are this wide.
constexpr std::uint32_t ERAM_BLOCK_WIDTH = 40;

constexpr std::uint32_t FIRST_FRAME_INSTRUCTION = 0x2C907;
constexpr std::uint32_t DEFAULT_FRAME_INSTRUCTION = 0x368C1;
constexpr std::uint32_t LAST_FRAME_INSTRUCTION = 0x3F783;

// The frame that closes a write: its instruction and 20 words of zeros, with no trailer.
constexpr std::uint32_t WRITE_LAST_INSTRUCTION = 0x18A8B;
constexpr std::uint32_t WRITE_LAST_PAD_WORDS = 20;

// The map must be a single row of exactly `width` entries, so a caller can index it below that
// width without a further check. The result is a view of the row and not a copy.
std::span<const std::uint32_t> frame_map(const FBGEN_BLOCK_CONFIG& config, NPCF_ARGUMENT_TYPE type, std::uint32_t width,
                                         const char* text) {
  FBGEN_ASSERT(config.get_arg(type) != nullptr, "arg != NULL");
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(type);
  FBGEN_ASSERT(rows.width() == width && rows.size() == 1, text);
  return rows[0];
}

}  // namespace

bool FBGEN_ERAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const std::uint32_t width = block.get_config_data_width();
  FBGEN_ASSERT(width > 0, "config_data_width > 0");
  m_word_bytes = cvtl_bytes_for_bits(width);
  m_header_words = block.frame_info().header_words;
  m_rows = config.get_param_value(NPCF_PARAMETER_ERAM_ROW_COUNT);
  FBGEN_ASSERT(m_rows > 0, "m_rows > 0");
  m_cols = config.get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT);
  FBGEN_ASSERT(m_cols > 0 && (m_cols % ERAM_BLOCK_WIDTH == 0), "m_cols > 0 && (m_cols % ERAM_BLOCK_WIDTH == 0)");
  // A row is rounded up to whole configuration words: 80 columns at a width of 32 take 3 words, so
  // 12 bytes, of which the row itself fills 10.
  m_core_size = cvtl_ceil_div(m_cols, width) * m_word_bytes;

  const std::uint32_t spare_rows = NPCF_MANAGER::get_total_spare_rows(config.get_arg(NPCF_ARGUMENT_ERAM_SPARE_ROWS));
  FBGEN_ASSERT(spare_rows <= m_rows, "m_spare_rows <= m_rows");
  // Spare rows are part of the image but get no frame. The map by frame therefore has
  // m_total_frames entries, while the reverse map has one for each of the m_rows rows.
  m_total_frames = m_rows - spare_rows;
  m_bs_frame_to_sof_frame_map = frame_map(config, NPCF_ARGUMENT_ERAM_BS_FRAME_TO_SOF_FRAME_MAP, m_total_frames,
                                          "arg_width == m_total_frames && uint_arg_list.size() == 1");
  m_sof_frame_to_bs_frame_map = frame_map(config, NPCF_ARGUMENT_ERAM_SOF_FRAME_TO_BS_FRAME_MAP, m_rows,
                                          "arg_width == m_rows && uint_arg_list.size() == 1");
  return true;
}

const std::uint8_t* FBGEN_ERAM_FRAME_MGR::verify_user_data(bool required) const {
  const FBGEN_USER_DATA& image = parent()->user_data(FBGEN_BLOCK_DATA_ERAM);
  // A null pointer and a length of zero both count as no image. An image of another size is an
  // error even where none is required.
  const bool absent = image.data == nullptr || image.bits == 0;
  if (absent && !required) {
    return nullptr;
  }
  const std::uint64_t expected = std::uint64_t{m_rows} * m_cols;
  msg_require(!absent && image.bits == expected, "Mismatch in user data size:user_eram_size %d != %d: eram_pcf_size",
              image.bits, expected);
  return image.data;
}

std::uint32_t FBGEN_ERAM_FRAME_MGR::sof_row_of(std::uint32_t frame) const {
  const std::uint32_t sof_index = m_bs_frame_to_sof_frame_map[frame];
  // Both maps must agree on this frame, so that two frames can't be made from the same row.
  FBGEN_ASSERT(sof_index < m_rows && m_sof_frame_to_bs_frame_map[sof_index] == frame,
               "sof_index < m_rows && m_sof_frame_to_bs_frame_map[sof_index] == index");
  return sof_index;
}

// The last frame is that of a whole run, whatever range is made.
std::uint32_t FBGEN_ERAM_FRAME_MGR::instruction_of(std::uint32_t frame) const {
  // Frame 0 is tested first, so a run of a single frame carries the first instruction and not the
  // last one.
  if (frame == 0) {
    return FIRST_FRAME_INSTRUCTION;
  }
  return frame == counted_range().last ? LAST_FRAME_INSTRUCTION : DEFAULT_FRAME_INSTRUCTION;
}

FBGEN_FRAME FBGEN_ERAM_FRAME_MGR::create_frame(const std::uint8_t* image, std::uint32_t frame) const {
  FBGEN_FRAME result;
  // The length goes in before the instruction word, which at a width of 8 is cut at the header's end over it.
  result.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, std::size_t{m_header_words} * m_word_bytes});
  result.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, m_core_size / m_word_bytes, m_word_bytes);
  result.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, instruction_of(frame), 0);
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, m_core_size});
  // Image rows lie back to back with no padding between them: with 80 columns, row 3 starts at bit
  // 240.
  FBGEN_UTIL::bit_copy(image, std::uint64_t{sof_row_of(frame)} * m_cols, core.data(), 0, m_cols);
  fbgen_close_frame(result, m_word_bytes, random_filler(), result.get_segment_size(FBGEN_FRAME_SEGMENT_HEADER));
  return result;
}

// The two instructions are attached to the given frame and not added to the list as frames, so
// they take no frame index. CONFIG_DONE has to come after the closing write.
void FBGEN_ERAM_FRAME_MGR::add_closing_frames(FBGEN_FRAME& frame) const {
  FBGEN_FRAME write_last;
  fbgen_add_word_header(write_last, 1, m_word_bytes, {WRITE_LAST_INSTRUCTION});
  write_last.add_frame_segment({FBGEN_FRAME_SEGMENT_PAD, std::size_t{WRITE_LAST_PAD_WORDS} * m_word_bytes});
  frame.add_instruction(std::move(write_last), false);
  frame.add_instruction(fbgen_instruction_frame(*parent(), NPCF_INSTRUCTION_CONFIG_DONE, m_word_bytes, random_filler()),
                        false);
}

bool FBGEN_ERAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                 std::uint32_t last) {
  // The range is checked before the image, so an end past the last frame is an error even for a
  // block without an image.
  msg_require(last < m_total_frames, "End frame %u is past the last ERAM frame %u", last, m_total_frames - 1);
  const std::uint8_t* image = verify_user_data(false);
  if (image == nullptr || last < first) {
    return true;
  }
  const bool write_last = mgr_param().write_last_enable != 0 && mgr_param().eram_write_last_value != 0;
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(image, index));
    // This is the end of the requested range, not of the whole run: for a range of 2 to 5, frame 5
    // gets the closing instructions even where instruction_of() gives it the default word.
    if (index == last && write_last) {
      add_closing_frames(frames.back());
    }
  });
  return true;
}

bool FBGEN_ERAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  // The check is needed here because create_partial_frames() takes a missing image for nothing to
  // do and succeeds.
  verify_user_data(true);
  return create_selected_frames(block, config, NPCF_BLOCK_ERAM);
}
