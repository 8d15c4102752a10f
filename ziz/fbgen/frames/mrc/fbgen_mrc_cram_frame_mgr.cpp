/*
 * Turns a flat CRAM image into framed rows and sums it up for the host. setup_data reads and
 * checks the geometry and the bit locations; both run methods then call verify_user_data, which
 * stores the image pointer that create_frame and calculate_edcrc read. The row is not passed to
 * create_frame but taken from m_current_row, which the whole run steps and then puts back to 0.
 * The CRC-32 is taken from a patched copy of the image, not from the frames sent.
 */
#include "frames/mrc/fbgen_mrc_cram_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_mrc_cram_frame_mgr");

namespace {

constexpr std::uint32_t WIDTH = 32;
constexpr std::uint32_t FRAME_COUNT_KIND = 3;
// Each MLAB location forces this many bits, in every frame of its row.
constexpr std::uint32_t MLAB_BITS = 4;

// Rows are numbered from 1 in the six bits from bit 12 up, and the frame takes the low nine bits.
// Row 0, frame 5 gives 0x1000 | 0x200 | 5 = 0x1205.
std::uint32_t instruction_of(std::uint32_t row, std::uint32_t frame) {
  return ((row + 1) & 0x3F) << 12 | 1U << 9 | (frame & 0x1FF);
}

}  // namespace

bool FBGEN_MRC_CRAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  FBGEN_CRAM_MEMBER& m = m_member;
  m.config_data_width = block.get_config_data_width();
  FBGEN_ASSERT(m.config_data_width == WIDTH, "Invalid configuration data width(%d bit), expected 32 bit",
               m.config_data_width);
  m.config_data_bytes = FBGEN_DWORD_BYTES;
  m.algo = config.get_param_value(NPCF_PARAMETER_CRAM_ALGO);
  FBGEN_ASSERT(m.algo == FBGEN_CRAM_MRC_FLOW, "The FBGEN CRAM flow set in NPCF is not supported by MRC flow.");
  m.bs_frame_count = config.get_param_value(NPCF_PARAMETER_CRAM_FRAME_COUNT);
  FBGEN_ASSERT(m.bs_frame_count != 0, "CRAM frame count in NPCF is empty.");
  m.frame_bits = config.get_param_value(NPCF_PARAMETER_CRAM_BIT_COUNT);
  FBGEN_ASSERT(m.frame_bits != 0, "CRAM frame size in NPCF is empty.");
  // create_frame moves whole 32-bit words, so a leftover part of a word would not be copied.
  FBGEN_ASSERT(m.frame_bits % WIDTH == 0, "frame_bits % 32 == 0");
  m.row_count = config.get_param_value(NPCF_PARAMETER_ROW_COUNT);
  FBGEN_ASSERT(m.row_count != 0, "CRAM row size in NPCF is empty.");
  // The parameter holds the count less one, so only a value of 0xFFFFFFFF wraps to the 0 refused
  // below.
  m.frames_per_row = config.get_param_value(NPCF_PARAMETER_FRAME_COUNT) + 1;
  FBGEN_ASSERT(m.frames_per_row != 0, "CRAM frame per row size in NPCF is empty.");
  FBGEN_ASSERT(
      m.frames_per_row == m.bs_frame_count / m.row_count,
      "CRAM frame per row count(%d) does not match the number of total CRAM frame(%d) and total row count(%d).",
      m.frames_per_row, m.bs_frame_count, m.row_count);
  // The division above drops a remainder: 10 frames in 3 rows pass it with 3 per row, but 3 * 3 is
  // not 10 and stops here.
  FBGEN_ASSERT(std::uint64_t{m.frames_per_row} * m.row_count == m.bs_frame_count,
               "frames_per_row * row_count == bs_frame_count");

  // Both lengths are given in 32-bit words less one: 1 means 64 bits. They are thus whole bytes,
  // which calculate_edcrc relies on when it divides by 8.
  m_drl_bits = (config.get_param_value(NPCF_PARAMETER_DRL_LENGTH) + 1) * WIDTH;
  FBGEN_ASSERT(m_drl_bits != 0, "NPCF_PARAMETER_DRL_LENGTH is empty");
  m_drr_bits = (config.get_param_value(NPCF_PARAMETER_DRR_LENGTH) + 1) * WIDTH;
  FBGEN_ASSERT(m_drr_bits != 0, "NPCF_PARAMETER_DRR_LENGTH is empty");
  // calculate_edcrc reads the two parts as neighbours from the frame's start, so their sum must
  // not pass its end.
  FBGEN_ASSERT(std::uint64_t{m_drl_bits} + m_drr_bits <= m.frame_bits, "m_drl_bits + m_drr_bits <= frame_bits");
  read_locations(config);
  return true;
}

// Needs the geometry that setup_data has stored by now. The locations are checked here because
// calculate_edcrc indexes the image with them unchecked.
void FBGEN_MRC_CRAM_FRAME_MGR::read_locations(const FBGEN_BLOCK_CONFIG& config) {
  const FBGEN_CRAM_MEMBER& m = m_member;
  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_R_NRAM_LOCATION) != nullptr, "NPCF_ARGUMENT_R_NRAM_LOCATION not found");
  const NPCF_ROWS<std::uint32_t> nram = config.get_rows(NPCF_ARGUMENT_R_NRAM_LOCATION);
  FBGEN_ASSERT(nram.width() == 2, "NPCF_ARGUMENT_R_NRAM_LOCATION argument width is expected to be 2 but found %d",
               nram.width());
  FBGEN_ASSERT(nram.size() == 1, "NPCF_ARGUMENT_R_NRAM_LOCATION is expected to have 1 entry, but found %ld",
               nram.size());
  m_r_nram_location = {nram[0][0], nram[0][1]};

  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_MLAB_LOCATION) != nullptr, "NPCF_ARGUMENT_MLAB_LOCATION not found");
  const NPCF_ROWS<std::uint32_t> mlabs = config.get_rows(NPCF_ARGUMENT_MLAB_LOCATION);
  FBGEN_ASSERT(mlabs.width() == 2, "NPCF_ARGUMENT_MLAB_LOCATION argument width is expected to be 2 but found %d",
               mlabs.width());
  // The enable bit and the forced bits of every location must lie in the image.
  const auto [rf, rb] = m_r_nram_location;
  for (std::size_t i = 0; i < mlabs.size(); ++i) {
    const auto [a, b] = std::pair{mlabs[i][0], mlabs[i][1]};
    // The enable bit lies at the NRAM position shifted by the location. With 64-bit frames, NRAM
    // (2, 3) and MLAB (3, 8), it is bit 11 of frame 5: byte 5 * 8 + 1 = 41, bit 3.
    const std::uint64_t enable = (std::uint64_t{rf} + a) * (m.frame_bits / 8) + (std::uint64_t{rb} + b) / 8;
    FBGEN_ASSERT(enable < std::uint64_t{m.bs_frame_count} * (m.frame_bits / 8),
                 "r_nram_offset 0x%x is exceeding CRAM size 0x%x", enable,
                 std::uint64_t{m.bs_frame_count} * (m.frame_bits / 8));
    // The forced area is a rectangle: frames a to a + frames_per_row - 1, bits b to b + 3.
    FBGEN_ASSERT(
        std::uint64_t{a} + m.frames_per_row <= m.bs_frame_count && std::uint64_t{b} + MLAB_BITS <= m.frame_bits,
        "mlab_location + frames_per_row <= bs_frame_count && mlab_bit + 4 <= frame_bits");
    m_mlab_locations.emplace_back(a, b);
  }
}

// Keeps the host's pointer without a copy, so the image must stay in place until the run ends. Its
// size must match to the bit, and the product is taken in 64 bits so that it cannot wrap.
void FBGEN_MRC_CRAM_FRAME_MGR::verify_user_data() {
  FBGEN_CRAM_MEMBER& m = m_member;
  const FBGEN_USER_DATA& image = parent()->user_data(FBGEN_BLOCK_DATA_CRAM);
  const std::uint64_t expected = std::uint64_t{m.bs_frame_count} * m.frame_bits;
  msg_require(image.data != nullptr && image.bits == expected,
              "Mismatch in user CRAM data size(%d) with NPCF CRAM data size(%d frame * %d frame size).", image.bits,
              m.bs_frame_count, m.frame_bits);
  m.image_bits = image.bits;
  m.image_data = image.data;
}

FBGEN_FRAME FBGEN_MRC_CRAM_FRAME_MGR::create_frame(std::uint32_t frame) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const FBGEN_BLOCK_FRAME_INFO& info = parent()->frame_info();
  FBGEN_FRAME result;
  fbgen_add_word_header(result, info.header_words, FBGEN_DWORD_BYTES, {instruction_of(m_current_row, frame)});
  const std::uint32_t frame_bytes = m.frame_bits / 8;
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, frame_bytes});
  // The index counts frames over the whole image: row 2, frame 3 with 10 frames per row is frame
  // 23.
  const std::uint8_t* source = m.image_data + (std::size_t{m_current_row} * m.frames_per_row + frame) * frame_bytes;
  for (std::uint32_t k = 0; k < frame_bytes / FBGEN_DWORD_BYTES; ++k) {
    // The last word goes first, but the bytes within a word keep their order.
    std::copy_n(source + frame_bytes - FBGEN_DWORD_BYTES * (k + 1), FBGEN_DWORD_BYTES,
                core.data() + FBGEN_DWORD_BYTES * k);
  }
  // The frame is closed only once its core is filled. The last argument is the header's size if
  // the CRC covers the header, else 0.
  fbgen_close_frame(result, FBGEN_DWORD_BYTES, 0,
                    info.crc_covers_header ? result.get_segment_size(FBGEN_FRAME_SEGMENT_HEADER) : 0);
  return result;
}

void FBGEN_MRC_CRAM_FRAME_MGR::append_row(FBGEN_DBLOCK& block, std::uint32_t first, std::uint32_t end) const {
  // fbgen_append_frames takes an inclusive range, so an empty one must be caught first: end - 1
  // would wrap for an end of 0.
  if (end > first) {
    fbgen_append_frames(block, {first, end - 1}, [&](std::uint32_t frame, std::vector<FBGEN_FRAME>& frames) {
      frames.push_back(create_frame(frame));
    });
  }
}

bool FBGEN_MRC_CRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                     std::uint32_t first, std::uint32_t end) {
  // As end is excluded, first == end is valid and adds nothing, and frames_per_row is the highest
  // end allowed.
  msg_require(end >= first, "End frame (%d) must be greater than or equal to start frame (%d)", end, first);
  msg_require(end <= m_member.frames_per_row, "End frame (%d) must not be past the frames of a row (%d)", end,
              m_member.frames_per_row);
  verify_user_data();
  append_row(block, first, end);
  return true;
}

bool FBGEN_MRC_CRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  verify_user_data();
  block.clear_frames();
  std::vector<FBGEN_FRAME> frames;
  // The counter is the member itself, since create_frame reads the row from it.
  for (m_current_row = 0; m_current_row < m_member.row_count; ++m_current_row) {
    for (std::uint32_t frame = 0; frame < m_member.frames_per_row; ++frame) {
      frames.push_back(create_frame(frame));
    }
  }
  // Later partial runs count on the first row being current again.
  m_current_row = 0;
  block.append_frames(std::move(frames));
  FBGEN_MGR_RELVOX& relvox = *generator().get_mgr_relvox();
  relvox.cram_image_crc = calculate_edcrc();
  relvox.frame_count_by_kind[FRAME_COUNT_KIND] = m_member.row_count * m_member.frames_per_row;
  return true;
}

// The CRC-32 of the frames, each from its DRL bits on and then its DRR bits, with the MLAB bits of the rows whose
// NRAM enable bit is clear taken as ones. The enable bits are read from the image.
std::uint32_t FBGEN_MRC_CRAM_FRAME_MGR::calculate_edcrc() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::size_t frame_bytes = m.frame_bits / 8;
  // The ones are written into a copy, which leaves the host's image as it was.
  std::vector<std::uint8_t> copy(m.image_data, m.image_data + m.image_bits / 8);
  const auto [rf, rb] = m_r_nram_location;
  for (const auto& [a, b] : m_mlab_locations) {
    const std::size_t enable = (std::size_t{rf} + a) * frame_bytes + (std::size_t{rb} + b) / 8;
    // The test reads the image and not the copy: ones forced for an earlier location could cover
    // this enable bit and change the outcome.
    if ((m.image_data[enable] >> ((rb + b) % 8) & 1) != 0) {
      continue;
    }
    for (std::uint32_t i = 0; i < m.frames_per_row; ++i) {
      for (std::uint32_t bit = b; bit < b + MLAB_BITS; ++bit) {
        cvtl_set_bit(copy.data() + (std::size_t{a} + i) * frame_bytes, bit);
      }
    }
  }
  // Each result seeds the next call, so the CRC depends on the order of the frames and of the two
  // parts in them.
  std::uint32_t crc = FBGEN_INVALID_DWORD;
  for (std::size_t j = 0; j < m.bs_frame_count; ++j) {
    const std::uint8_t* frame = copy.data() + j * frame_bytes;
    // The DRR bits lie at the frame's start. With 64 DRR and 96 DRL bits, bytes 8 to 19 go in
    // first, then bytes 0 to 7; bytes from 20 on are left out.
    crc = fbgen_image_crc32(crc, frame + m_drr_bits / 8, m_drl_bits);
    crc = fbgen_image_crc32(crc, frame, m_drr_bits);
  }
  return crc;
}
