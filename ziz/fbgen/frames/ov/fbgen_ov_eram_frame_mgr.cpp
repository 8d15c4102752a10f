#include "frames/ov/fbgen_ov_eram_frame_mgr.h"

#include "frames/common/fbgen_user_data.h"
#include "prediction/fbgen_2d_engine_factory.h"
#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_eram_frame_mgr");

namespace {

constexpr std::uint32_t ERAM_OFFSET = 0x26000;
constexpr std::uint32_t WRITE_BLOCK = 4;
constexpr std::uint32_t WRITE_LAST_BLOCK_OF_ROW = 6;

// With headers, the last frame of a row ends in this many zero bytes for each memory block of the row.
constexpr std::size_t ROW_END_BYTES_PER_BLOCK = 40;

// In the four-CNOC layout, the addresses of a row's memory blocks end just below this one.
constexpr std::uint32_t FOUR_CNOC_ADDRESS_END = 5;

}  // namespace

bool FBGEN_OV_ERAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  m_rows = config.get_param_value(NPCF_PARAMETER_ERAM_ROW_COUNT);
  FBGEN_ASSERT(m_rows > 0, "m_rows > 0");
  m_cols = config.get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT);
  FBGEN_ASSERT(m_cols > 0, "m_cols > 0");
  m_dras_eram = config.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 1);
  m_rows_per_block = config.get_param_value(NPCF_PARAMETER_ERAM_ROWS_PER_BLOCK);
  FBGEN_ASSERT(m_rows_per_block > 0, "m_rows_per_block > 0");
  m_cols_per_block = config.get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK);
  FBGEN_ASSERT(m_cols_per_block > 0, "m_cols_per_block > 0");

  read_spare_rows(block);
  m_num_frames = blocks_per_row() * ((m_rows - m_spare_rows) / m_rows_per_block);

  m_headers = FBGEN_PACKET_HEADERS(generator());
  m_eram_hdr_blk = generator().find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_ERAM_HEADER);
  FBGEN_ASSERT(m_eram_hdr_blk != nullptr && m_headers.found(),
               "m_eram_hdr_blk != NULL && m_cnt_blk != NULL && m_cnoc_blk != NULL");
  return true;
}

void FBGEN_OV_ERAM_FRAME_MGR::read_spare_rows(const FBGEN_DBLOCK& block) {
  constexpr NPCF_ARGUMENT_TYPE SPARE_ROWS = NPCF_ARGUMENT_ERAM_SPARE_ROWS;
  m_spare_rows = NPCF_MANAGER::get_total_spare_rows(block.config().get_arg(SPARE_ROWS));
  FBGEN_ASSERT(m_spare_rows <= m_rows, "m_spare_rows <= m_rows");
  FBGEN_ASSERT(block.get_arg_width(SPARE_ROWS) > 0, "NPCF_ARGUMENT_ERAM_SPARE_ROWS width must be larger than 0");
  for (std::uint32_t i = 0; i < block.config().get_rows(SPARE_ROWS).size(); ++i) {
    m_spare_map[block.get_arg_value(SPARE_ROWS, i, 0)] = block.get_arg_value(SPARE_ROWS, i, 1);
  }
}

const std::uint8_t* FBGEN_OV_ERAM_FRAME_MGR::verify_user_data() const {
  return fbgen_checked_user_data(*parent(), FBGEN_BLOCK_DATA_ERAM, std::uint64_t{m_rows} * m_cols,
                                 "Mismatch in user data size:user_eram_size %d != %d: eram_pcf_size")
      .data;
}

// In the plain layout all spare rows start the image. In the four-CNOC layout they lie anywhere, and a frame that would
// start on a run of them skips that run, as do all frames after it.
std::vector<std::uint64_t> FBGEN_OV_ERAM_FRAME_MGR::first_rows(std::uint32_t last) const {
  const bool scattered = scattered_eram();
  std::uint64_t row_shift = scattered ? 0 : m_spare_rows;
  std::vector<std::uint64_t> rows;
  for (std::uint64_t frame = 0; frame <= last; ++frame) {
    const std::uint64_t row = frame / blocks_per_row() * m_rows_per_block;
    if (const auto spare = m_spare_map.find(row + row_shift); scattered && spare != m_spare_map.end()) {
      row_shift += spare->second - spare->first + 1;
    }
    rows.push_back(row + row_shift);
  }
  return rows;
}

void FBGEN_OV_ERAM_FRAME_MGR::write_headers(std::uint32_t frame, std::span<std::uint8_t> core) const {
  const FBGEN_CNT_WRITE packet{.cnoc_length = static_cast<std::uint32_t>(core.size() / sizeof(std::uint32_t)),
                               .operation = ends_row(frame) ? WRITE_LAST_BLOCK_OF_ROW : WRITE_BLOCK,
                               .offset = ERAM_OFFSET};
  m_headers.write(fbgen_sector_of(*parent()), packet, core.data());

  // The fields go into the block itself, so that the header also has the family's defaults for the others.
  const auto write_field = [&](NPCF_OB_DATA_TYPE field, std::uint32_t value, const char* missing_text) {
    const FBGEN_OPTION_STATUS status = m_eram_hdr_blk->write_field(field, NPCF_DYN_DATA_ERAM_HEADER, value, nullptr);
    FBGEN_ASSERT(status == FBGEN_NO_ERROR, missing_text);
  };
  const std::uint32_t first_address = scattered_eram() ? FOUR_CNOC_ADDRESS_END - m_dras_eram / m_cols_per_block : 0;
  write_field(NPCF_OB_DATA_ERAM_HDR_ADDR, first_address + frame % blocks_per_row(), "eram_addr_size > 0");
  write_field(NPCF_OB_DATA_ERAM_HDR_SIZE, m_rows_per_block, "eram_blk_size > 0");
  m_eram_hdr_blk->read_block_data(core.data() + m_headers.size());
}

FBGEN_FRAME FBGEN_OV_ERAM_FRAME_MGR::create_frame(const std::uint8_t* image, std::uint32_t frame,
                                                  std::uint64_t first_row) const {
  FBGEN_ASSERT(first_row + m_rows_per_block <= m_rows, "first_row + m_rows_per_block <= m_rows");
  const bool headers = mgr_param().skip_sector_headers == 0;
  const std::size_t hdr_size = headers ? m_headers.size() + m_eram_hdr_blk->get_block_size() : 0;
  const std::size_t block_bytes = cvtl_bytes_for_bits(std::size_t{m_rows_per_block} * m_cols_per_block);
  const std::size_t row_end = headers && ends_row(frame) ? ROW_END_BYTES_PER_BLOCK * blocks_per_row() : 0;

  FBGEN_FRAME result;
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, hdr_size + block_bytes + row_end});
  if (headers) {
    write_headers(frame, core);
  }
  const std::size_t first_col = std::size_t{frame % blocks_per_row()} * m_cols_per_block;
  std::uint8_t* out = core.data() + hdr_size;
  for (std::uint64_t row = first_row + m_rows_per_block; row-- > first_row; out += m_cols_per_block / 8) {
    FBGEN_UTIL::bit_copy(image, row * m_cols + first_col, out, 0, m_cols_per_block);
  }
  return result;
}

// A frame sends the columns of its memory block in each of the rows from its first on.
std::optional<std::vector<bool>> FBGEN_OV_ERAM_FRAME_MGR::frames_of_bits(const std::uint8_t* mask,
                                                                         std::uint64_t bits) const {
  msg_require(bits == std::uint64_t{m_rows} * m_cols, "An ERAM mask of %u bits where the ERAM has %u", bits,
              std::uint64_t{m_rows} * m_cols);
  std::vector<bool> sent(m_num_frames);
  if (m_num_frames == 0) {
    return sent;
  }
  const std::vector<std::uint64_t> rows = first_rows(m_num_frames - 1);
  for (std::uint32_t frame = 0; frame < m_num_frames; ++frame) {
    const std::uint64_t first_col = std::uint64_t{frame % blocks_per_row()} * m_cols_per_block;
    for (std::uint64_t row = rows[frame]; row < rows[frame] + m_rows_per_block && !sent[frame]; ++row) {
      sent[frame] = fbgen_any_bit(mask, row * m_cols + first_col, m_cols_per_block);
    }
  }
  return sent;
}

bool FBGEN_OV_ERAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                    std::uint32_t last) {
  const std::uint8_t* image = verify_user_data();
  if (image == nullptr) {
    return true;
  }
  if (last >= m_num_frames) {
    return false;
  }
  const std::vector<std::uint64_t> rows = first_rows(last);
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t frame, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(image, frame, rows[frame]));
  });
  return true;
}

bool FBGEN_OV_ERAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data();
  const bool made = create_selected_frames(block, config, NPCF_BLOCK_ERAM);
  msg_vdebug(MSG_D_MED, "Generated %u frames", block.get_number_of_frames());
  const bool predicted = (mgr_param().two_d_enables & FBGEN_2D_ERAM) != 0 && block.get_number_of_frames() > 0;
  if (predicted && block.get_2d_engine() == nullptr) {
    block.set_2d_engine(fbgen_make_2d_engine(block, false));
  }
  return made;
}

void FBGEN_OV_ERAM_FRAME_MGR::dump_expected_data(const std::string& path) {
  msg_require(!path.empty(), "!path.empty()");
  if (const std::uint8_t* image = verify_user_data()) {
    fbgen_write_expected_data(path, [&](std::ostream& out) { fbgen_dump_image_rows(out, image, m_rows, m_cols); });
  }
}
