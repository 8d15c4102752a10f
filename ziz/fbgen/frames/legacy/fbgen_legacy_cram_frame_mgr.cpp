#include "frames/legacy/fbgen_legacy_cram_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_legacy_cram_frame_mgr");

namespace {

constexpr std::uint32_t NO_PLACE = 0xFFFFFFFE;
constexpr std::uint8_t NO_LUTRAM = 255;
constexpr std::uint32_t EDCRC_POLY = 0xF4ACFB13;
constexpr std::uint32_t EDCRC_START = 1;

}  // namespace

bool FBGEN_LEGACY_CRAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const NPCF_DEVICE_INFO* device = generator().get_device_info();
  FBGEN_ASSERT(device != nullptr, "device_pcf != NULL");
  setup_cram_member(m_member, *device, config);
  check_member(block);
  m_lutram_simplified_col = device->lutram_simplified_col;
  m_lutram_simplified_row = device->lutram_simplified_row;
  FBGEN_ASSERT(m_lutram_simplified_col.size() < NO_LUTRAM, "m_lutram_simplified_col.size() < 255");
  setup_instruction(m_member, block);
  m_sof_row_bytes = cvtl_bytes_for_bits(std::size_t{m_member.image_frame_bits});
  return true;
}

void FBGEN_LEGACY_CRAM_FRAME_MGR::check_member(const FBGEN_DBLOCK& block) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const auto unset = [](std::uint32_t value) { return value == FBGEN_INVALID_DWORD; };
  FBGEN_ASSERT(m.algo == FBGEN_CRAM_LEGACY_FLOW, "m_member.algo == FBGEN_CRAM_LEGACY_FLOW");
  FBGEN_ASSERT(!m.sof_to_rbf_map.empty(), "m_member.sof_to_rbf_map != NULL");
  FBGEN_ASSERT(!m.s4_sof_to_rbf_map.empty() && !unset(m.image_s4_frame_bits),
               "m_member.s4_sof_to_rbf_map != NULL && m_member.image_s4_frame_bits != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!m.dras.empty(), "m_member.dras != NULL");
  FBGEN_ASSERT(m.dras_order.empty(), "m_member.dras_order == NULL");
  FBGEN_ASSERT(unset(m.dra_bits), "m_member.dra_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(m.dra_bit_info.empty(), "m_member.dra_bit_info == NULL");
  FBGEN_ASSERT(!m.dra_s4_info.empty(), "m_member.dra_s4_info != NULL");
  FBGEN_ASSERT(m.lutram_datalines.empty(), "m_member.lutram_datalines == NULL");
  FBGEN_ASSERT(m.lutram_remap_addrlines.empty(), "m_member.lutram_remap_addrlines == NULL");
  FBGEN_ASSERT(m.sof_to_edcrc_map.empty(), "m_member.sof_to_edcrc_map == NULL");
  FBGEN_ASSERT(m.edcrc_to_sof_map.empty(), "m_member.edcrc_to_sof_map == NULL");
  FBGEN_ASSERT(m.phantomless_map.empty(), "m_member.phantomless_map.size() == 0");
  FBGEN_ASSERT(!unset(m.sof_include_edcrc_bits), "m_member.sof_include_edcrc_bits != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.parallel_frame_size), "m_member.parallel_frame_size != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!m.lutram_info.empty(), "m_member.lutram_info != NULL");
  FBGEN_ASSERT(!unset(m.lutram_block_count), "m_member.lutram_block_count != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.lutram_block_bits), "m_member.lutram_block_bits != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.lutram_block_bits_offset), "m_member.lutram_block_bits_offset != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.lutram_row_size), "m_member.lutram_row_size != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.rscnt26_bit_col_offset), "m_member.rscnt26_bit_col_offset != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!unset(m.rscnt26_bit_row_offset), "m_member.rscnt26_bit_row_offset != FBGEN_INVALID_DWORD");

  // What the frames and the EDCRC reach, checked once.
  const FBGEN_BLOCK_FRAME_INFO& info = block.frame_info();
  FBGEN_ASSERT(info.header_words > 0, "header_words > 0");
  FBGEN_ASSERT(info.edcrc_words == 0 || !m.mram_info.empty(), "edcrc_words == 0 || m_member.mram_info != NULL");
  for (const std::uint32_t target : m.sof_to_rbf_map) {
    FBGEN_ASSERT(target == NO_PLACE || target < m.bs_frame_bits, "dest < core_data_bit_size");
  }
  for (const std::uint32_t target : m.s4_sof_to_rbf_map) {
    FBGEN_ASSERT(target < m.bs_s4_frame_bits, "dest < core_data_bit_size");
  }
  const std::uint64_t pairs = m.image_frame_bits > m.sof_include_edcrc_bits
                                  ? cvtl_ceil_div(std::uint64_t{m.image_frame_bits} - m.sof_include_edcrc_bits, 2)
                                  : 0;
  FBGEN_ASSERT(std::uint64_t{m.sof_include_edcrc_bits} + 4 * pairs <= m.s4_sof_to_rbf_map.size(),
               "s4 cursor + 4 <= m_member.image_s4_frame_bits");
  std::uint64_t offset = m.sof_include_edcrc_bits;
  for (const std::uint32_t zeros : m.dras) {
    FBGEN_ASSERT(zeros <= m.parallel_frame_size, "m_member.dras[dra] <= m_member.parallel_frame_size");
    offset += m.parallel_frame_size - zeros;
  }
  FBGEN_ASSERT(offset == m.image_frame_bits,
               "offset == m_member.image_frame_bits && (calculated_size == (m_member.parallel_frame_size * "
               "m_member.config_data_width))");
}

void FBGEN_LEGACY_CRAM_FRAME_MGR::verify_user_data(const FBGEN_DBLOCK& block) {
  FBGEN_CRAM_MEMBER& m = m_member;
  m_prepared = false;
  verify_cram_user_data(m, block);
  FBGEN_ASSERT((m.bs_frame_bits % m.config_data_width) == 0,
               "(m_member.bs_frame_bits % m_member.config_data_width) == 0");
  FBGEN_ASSERT((m.bs_s4_frame_bits % m.config_data_width) == 0,
               "(m_member.bs_s4_frame_bits % m_member.config_data_width) == 0");
  FBGEN_ASSERT(m.dras.size() == m.config_data_width, "m_member.dras_count == m_member.config_data_width");
  fill_sof_rows();
  m_prepared = true;
}

// The image's bits in rows by SOF frame. The order flags say how the image is laid out.
void FBGEN_LEGACY_CRAM_FRAME_MGR::fill_sof_rows() {
  const FBGEN_CRAM_MEMBER& m = m_member;
  m_user_sof_data.assign(m_sof_row_bytes * m.image_frame_count, 0);
  for_each_sof_bit(
      m, [&](std::uint64_t f, std::uint64_t j) { cvtl_set_bit(m_user_sof_data.data() + f * m_sof_row_bytes, j); });
}

const S4_BIT_LIST* FBGEN_LEGACY_CRAM_FRAME_MGR::s4_bits_of(std::uint32_t sof) const {
  const S4_SII_LIST* list = m_member.sii_list;
  if (list == nullptr || sof >= list->size() || !(*list)[sof].has_value()) {
    return nullptr;
  }
  const auto& lists = (*list)[sof]->get_data_list();
  FBGEN_ASSERT(!lists.empty() && lists.front().has_value(), "s2_bit_list != NULL");
  return &*lists.front();
}

std::vector<std::uint8_t> FBGEN_LEGACY_CRAM_FRAME_MGR::normal_core(std::uint32_t sof) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  std::vector<std::uint8_t> core(m.bs_frame_bits / 8);
  fbgen_for_each_set_bit(row(sof), m.image_frame_bits, [&](std::uint64_t j) {
    if (m.sof_to_rbf_map[j] != NO_PLACE) {
      cvtl_set_bit(core.data(), m.sof_to_rbf_map[j]);
    }
  });
  return core;
}

// Each pair of bits becomes a code of four; a pair with one bit set takes the device's code for that bit when one of
// its records names a set bit of the rows. A pair's bit past the row is 0.
std::vector<std::uint8_t> FBGEN_LEGACY_CRAM_FRAME_MGR::s4_core(std::uint32_t sof, const S4_BIT_LIST& s4) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  std::vector<std::uint8_t> core(m.bs_s4_frame_bits / 8);
  const std::uint8_t* bits = row(sof);
  const auto bit_at = [&](std::uint64_t p) { return p < m.image_frame_bits && cvtl_get_bit(bits, p); };
  std::size_t cursor = 0;
  std::uint64_t x = m.sof_include_edcrc_bits;
  for (std::uint64_t p = m.sof_include_edcrc_bits; p < m.image_frame_bits; p += 2, x += 4) {
    const std::uint32_t v = (bit_at(p) ? 1 : 0) + (bit_at(p + 1) ? 2 : 0);
    std::uint32_t code = v == 0 ? 0 : v == 3 ? 0xC : v == 1 ? 8 : 4;
    if (v == 1 || v == 2) {
      const std::uint64_t t = v == 1 ? p : p + 1;
      while (cursor < s4.size() && s4[cursor].m_index < t) {
        ++cursor;
      }
      if (cursor < s4.size() && s4[cursor].m_index == t) {
        for (const S4_SI& record : s4[cursor].m_records) {
          std::uint32_t user_row = 0;
          std::uint32_t user_bit = 0;
          std::uint32_t flag = 0;
          const std::uint32_t w = record.get_data(user_row, user_bit, flag);
          FBGEN_ASSERT(user_row < m.image_frame_count && user_bit < m.image_frame_bits,
                       "S4_SI row < image_frame_count && bit < image_frame_bits");
          if (cvtl_get_bit(row(user_row), user_bit)) {
            code = ((w * 4) & 0xC) | (1U << flag) | 1;
            break;
          }
        }
      }
    }
    for (std::uint32_t k = 0; k < 4; ++k) {
      if ((code >> k & 1) != 0) {
        cvtl_set_bit(core.data(), m.s4_sof_to_rbf_map[x + k]);
      }
    }
  }
  return core;
}

// The LUTRAM bits of the frame that its control bits enable, or (with the odd-bit flip) the middle two of every four,
// read as zeros.
void FBGEN_LEGACY_CRAM_FRAME_MGR::clear_lutram(std::uint32_t sof, std::vector<std::uint8_t>& copy) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  FBGEN_ASSERT(!m_lutram_simplified_col.empty() && !m_lutram_simplified_row.empty(),
               "m_lutram_simplified_col.size() > 0 && m_lutram_simplified_row.size() > 0");
  FBGEN_ASSERT(m.lutram_info[sof] < m_lutram_simplified_col.size(),
               "m_member.lutram_info[sof_frame_no] < BYTE(m_lutram_simplified_col.size())");
  const std::uint64_t control_row =
      std::uint64_t{m.rscnt26_bit_col_offset} + m_lutram_simplified_col[m.lutram_info[sof]];
  FBGEN_ASSERT(control_row < m.image_frame_count, "control_row < m_member.image_frame_count");
  const std::uint64_t blocks = m.lutram_block_count;
  const std::uint64_t span =
      blocks * m.lutram_block_bits + (blocks > 0 ? (blocks - 1) * m.lutram_block_bits_offset : 0);
  FBGEN_ASSERT(span == m.lutram_row_size, "total_lutram_row == m_member.lutram_row_size");
  for (const std::uint32_t r : m_lutram_simplified_row) {
    const std::uint64_t control_bit = std::uint64_t{m.rscnt26_bit_row_offset} + r;
    FBGEN_ASSERT(control_bit < m.image_frame_bits && r + span <= m.image_frame_bits,
                 "lutram bits < m_member.image_frame_bits");
    const bool enabled = cvtl_get_bit(row(static_cast<std::uint32_t>(control_row)), control_bit);
    std::uint64_t at = r;
    for (std::uint64_t block = 0; block < blocks; ++block) {
      for (std::uint32_t k = 0; k < m.lutram_block_bits; ++k) {
        if (enabled || (m.lutram_odd_bit_flip && (k % 4 == 1 || k % 4 == 2))) {
          cvtl_set_bit(copy.data(), at + k, false);
        }
      }
      at += m.lutram_block_bits + m.lutram_block_bits_offset;
    }
  }
}

// Data register by data register from the last: its leading zeros, then its share of the frame.
std::uint32_t FBGEN_LEGACY_CRAM_FRAME_MGR::calculate_edcrc(std::uint32_t sof) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  std::vector<std::uint8_t> input(row(sof), row(sof) + m_sof_row_bytes);
  if (m.lutram_info[sof] != NO_LUTRAM) {
    clear_lutram(sof, input);
  }
  std::uint32_t crc = EDCRC_START;
  std::uint64_t offset = m.sof_include_edcrc_bits;
  for (std::size_t i = m.dras.size(); i-- > 0;) {
    const std::uint32_t zeros = m.dras[i];
    if (zeros > 0) {
      crc = FBGEN_UTIL::msb_calculate_crc32(nullptr, 0, zeros, crc, EDCRC_POLY);
    }
    const std::uint32_t bits = m.parallel_frame_size - zeros;
    crc = FBGEN_UTIL::msb_calculate_crc32(input.data(), offset, bits, crc, EDCRC_POLY);
    offset += bits;
  }
  return crc;
}

FBGEN_FRAME FBGEN_LEGACY_CRAM_FRAME_MGR::create_frame(std::uint32_t sof, const S4_BIT_LIST* s4, bool first,
                                                      bool last) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const FBGEN_BLOCK_FRAME_INFO& info = parent()->frame_info();
  const std::uint32_t word_bytes = m.config_data_bytes;
  FBGEN_FRAME frame;
  fbgen_add_word_header(frame, info.header_words, word_bytes, {get_instruction(m, first, last, s4 != nullptr)});
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, s4 != nullptr ? s4_core(sof, *s4) : normal_core(sof)});
  const bool with_edcrc = info.edcrc_words > 0 && s4 == nullptr && !cvtl_get_bit(m.mram_info.data(), sof);
  if (info.edcrc_words > 0) {
    frame.add_frame_segment({FBGEN_FRAME_SEGMENT_EDCRC, std::size_t{info.edcrc_words} * word_bytes});
    if (with_edcrc) {
      frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_EDCRC, calculate_edcrc(sof), 0);
    }
  }
  // The CRC-16 covers the first header word, the core and the EDCRC words.
  const auto header = frame.segment_bytes(FBGEN_FRAME_SEGMENT_HEADER);
  const auto core = frame.segment_bytes(FBGEN_FRAME_SEGMENT_CORE);
  const auto edcrc = frame.segment_bytes(FBGEN_FRAME_SEGMENT_EDCRC);
  std::uint16_t crc = FBGEN_UTIL::calculate_crc16(header.data(), 0, m.config_data_width, FBGEN_CRC16_START);
  crc = FBGEN_UTIL::calculate_crc16(core.data(), 0, 8 * core.size(), crc);
  crc = FBGEN_UTIL::calculate_crc16(edcrc.data(), 0, 8 * edcrc.size(), crc);
  frame.add_trailer(word_bytes, random_filler(), crc);
  return frame;
}

bool FBGEN_LEGACY_CRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                        std::uint32_t first, std::uint32_t last) {
  if (!m_prepared) {
    verify_user_data(block);
  }
  const FBGEN_CRAM_MEMBER& m = m_member;
  msg_require(first <= last && last < m.bs_frame_count,
              "start_frame <= end_frame && end_frame < m_member.bs_frame_count");
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    const std::uint32_t sof = m.bs_frame_to_sof_frame_map[index];
    FBGEN_ASSERT(sof < m.image_frame_count && m.sof_frame_to_bs_frame_map[sof] == index,
                 "sof_index < m_member.image_frame_count && m_member.sof_frame_to_bs_frame_map[sof_index] == index");
    frames.push_back(create_frame(sof, s4_bits_of(sof), index == first, index == last));
  });
  return true;
}

bool FBGEN_LEGACY_CRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data(block);
  return create_selected_frames(block, config, NPCF_BLOCK_CRAM);
}
