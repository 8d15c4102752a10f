#include "frames/vs/fbgen_cram_frame_mgr.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "blocks/fbgen_sblock.h"
#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_cram_frame_mgr");

namespace {

constexpr std::uint32_t SOF_TO_RBF_INVALID = 0xFFFFFFFD;
constexpr std::uint32_t NO_EDCRC_BIT = 0xFFFFFFFF;
constexpr std::uint32_t NO_SOF_BIT = 0xFFFFFFFF;

// A DRA's word count must fit in the 14 bits of the DRA word's fields.
constexpr std::uint32_t DRA_MAX_MASK = ~0x3FFFU;
// The second word of every header.
constexpr std::uint32_t HEADER_MARKER = 0xFFFFFFFC;
constexpr std::uint32_t MAX_DRAS = 8;

// The LUTRAM data lines are 16 bits; the bit after a line, in frame 50 of a row, flags it.
constexpr std::uint32_t LUTRAM_LINE_BITS = 16;
constexpr std::uint32_t LUTRAM_INFO_FRAME = 50;

// The coefficients of x^31 down to x^0 of the EDCRC polynomial.
constexpr std::array<bool, 32> VS_CRC_POLYNOMIAL_BITS = [] {
  std::array<bool, 32> bits{};
  bits[0] = bits[4] = bits[15] = true;
  return bits;
}();

// The coordinates in which the host lists faults to inject.
constexpr std::uint8_t FI_IN_BITSTREAM = 1;
constexpr std::uint8_t FI_IN_SOF = 2;

}  // namespace

// Setup

bool FBGEN_CRAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const NPCF_DEVICE_INFO* device = generator().get_device_info();
  FBGEN_ASSERT(device != nullptr, "device_pcf != NULL");
  setup_cram_member(m_member, *device, config);
  check_member();
  check_maps();
  m_dra_header_s4 = m_member.dras.back() << 4 | m_member.dras[0] << 18;
  m_dra_header = m_member.dras[0] << 18 | m_member.dras[0] << 4;
  setup_instruction(m_member, block);

  FBGEN_MGR_RELVOX& relvox = *generator().get_mgr_relvox();
  const std::uint32_t edcrc_columns = option_value(NPCF_OB_DATA_N_EDCRC_COLUMNS);
  relvox.pr_write_count = calculate_pr_min() + 4 * edcrc_columns;
  relvox.pr_read_count = option_value(NPCF_OB_DATA_USR_READ_7) + 3;
  FBGEN_ASSERT((m_member.bs_frame_bits % 32) == 0, "(m_member.bs_frame_bits % 32) == 0");
  relvox.frame_words = m_member.bs_frame_bits / 32;
  relvox.pr_fail_to_write_last_frame = calculate_pr_min() - 6 >= 4 * edcrc_columns;
  return true;
}

void FBGEN_CRAM_FRAME_MGR::check_member() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const auto unset = [](std::uint32_t value) { return value == FBGEN_INVALID_DWORD; };
  FBGEN_ASSERT(m.algo == FBGEN_CRAM_VS_FLOW, "m_member.algo == FBGEN_CRAM_VS_FLOW");
  FBGEN_ASSERT(!m.sof_to_rbf_map.empty(), "m_member.sof_to_rbf_map != NULL");
  FBGEN_ASSERT(m.s4_sof_to_rbf_map.empty() && unset(m.image_s4_frame_bits),
               "m_member.s4_sof_to_rbf_map == NULL && m_member.image_s4_frame_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!m.dras.empty() && m.dras.size() <= MAX_DRAS, "m_member.dras_count > 0 && m_member.dras_count <= 8");
  FBGEN_ASSERT(!m.dras_order.empty(), "m_member.dras_order != NULL");
  FBGEN_ASSERT(!unset(m.dra_bits), "m_member.dra_bits != FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!m.dra_bit_info.empty(), "m_member.dra_bit_info != NULL");
  FBGEN_ASSERT(!m.dra_s4_info.empty(), "m_member.dra_s4_info != NULL");
  FBGEN_ASSERT(!m.lutram_datalines.empty(), "m_member.lutram_datalines_count > 0");
  FBGEN_ASSERT(m.addrlines_per_row > 0, "m_member.addrlines_per_row > 0");
  FBGEN_ASSERT(!m.lutram_remap_addrlines.empty(), "m_member.lutram_remap_addrlines != NULL");
  FBGEN_ASSERT(!m.sof_to_edcrc_map.empty(), "m_member.sof_to_edcrc_map != NULL");
  FBGEN_ASSERT(!m.edcrc_to_sof_map.empty(), "m_member.edcrc_to_sof_map != NULL");
  FBGEN_ASSERT(m.phantomless_map.empty(), "m_member.phantomless_map.size() == 0");
  FBGEN_ASSERT(!m.sof_in_frame_seq, "m_member.sof_in_frame_seq == false");
  FBGEN_ASSERT(!m.sof_filled_with_lowest_frame, "m_member.sof_filled_with_lowest_frame == false");
  FBGEN_ASSERT(!m.sof_filled_with_lowest_bit, "m_member.sof_filled_with_lowest_bit == false");
  check_no_legacy_fields(m);
  // The first DRA is the widest: the column EDCRCs and the DRA word are sized by it.
  FBGEN_ASSERT(m.dras[0] > 0 && std::ranges::max(m.dras) == m.dras[0], "dras[0] > 0 && dras[0] >= dras[dra]");
}

// The maps are checked once, so that no frame needs to.
void FBGEN_CRAM_FRAME_MGR::check_maps() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::uint32_t frame_bits = m.bs_frame_bits;
  FBGEN_ASSERT(m.rbf_to_sof_map.size() == frame_bits, "rbf_to_sof_map width == m_member.bs_frame_bits");
  for (const std::uint32_t target : m.sof_to_rbf_map) {
    FBGEN_ASSERT(target >= SOF_TO_RBF_INVALID || target < frame_bits, "sof_to_rbf_map[bit] < m_member.bs_frame_bits");
  }
  for (const std::uint32_t target : m.sof_to_edcrc_map) {
    FBGEN_ASSERT(target == NO_EDCRC_BIT || target < frame_bits, "sof_to_edcrc_map[bit] < m_member.bs_frame_bits");
  }
  FBGEN_ASSERT(m.dra_s4_info.size() == m.image_frame_count, "m.image_frame_count == arg_width");
}

std::uint32_t FBGEN_CRAM_FRAME_MGR::option_value(NPCF_OB_DATA_TYPE type) const {
  FBGEN_ASSERT(parent() != nullptr, "m_parent != NULL");
  const auto* options = generator().find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_OPTION_BITS);
  FBGEN_ASSERT(options != nullptr, "ob_block != NULL");
  const NPCF_DYN_DATA* dyn_data = options->get_dyn_data(NPCF_DYN_DATA_OPTION_BITS);
  FBGEN_ASSERT(dyn_data != nullptr, "dyn_data != NULL");
  return FBGEN_UTIL::get_ob_value_from_ob_list(dyn_data->options, type, nullptr);
}

std::uint32_t FBGEN_CRAM_FRAME_MGR::calculate_pr_min() const {
  return option_value(NPCF_OB_DATA_USR_READ_13) + 12 + option_value(NPCF_OB_DATA_USR_R2W_10) +
         option_value(NPCF_OB_DATA_USR_W2R_9) + 2 * option_value(NPCF_OB_DATA_USR_WRITE_16);
}

std::uint32_t FBGEN_CRAM_FRAME_MGR::calculate_write_last_size() const {
  return option_value(NPCF_OB_DATA_CFG_WRITE_NWB_CNT) + 4 * m_member.dras[0] + 2 +
         option_value(NPCF_OB_DATA_CFG_WRITE_ADDEN_HIGH) + option_value(NPCF_OB_DATA_CFG_WRITE_WB_CNT) +
         option_value(NPCF_OB_DATA_CFG_WRITE_ADDEN_LOW);
}

// Preparation

void FBGEN_CRAM_FRAME_MGR::verify_user_data(FBGEN_DBLOCK& block) {
  m_prepared = false;
  verify_cram_user_data(m_member, block);
  check_dras();
  copy_sof_frames();
  if (mgr_param().lutram_remap != 0) {
    remap_lutram();
  }
  m_vs_lutram_info.clear();
  if (mgr_param().lutram_info_switch != 0) {
    read_lutram_info();
  }
  choose_fake_s4();
  read_fi_locations();
  FBGEN_MGR_RELVOX& relvox = *generator().get_mgr_relvox();
  relvox.fi_sof_bits.clear();
  relvox.fi_bs_bits.clear();
  relvox.fi_edcrc_bits.clear();
  if (mgr_param().random_filler != 0) {
    set_random_filler(static_cast<std::uint16_t>(mgr_param().random_filler & 0xFFFF));
  }
  m_column_edcrc.assign(m_member.dras[0] - 1, 0);
  report_error_correction();
  m_prepared = true;
}

void FBGEN_CRAM_FRAME_MGR::check_dras() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  std::array<bool, MAX_DRAS> seen{};
  for (std::uint32_t dra = 0; dra < m.dras.size(); ++dra) {
    FBGEN_ASSERT((m.dras[dra] & DRA_MAX_MASK) == 0, "(m_member.dras[dra] & dra_max_mask) == 0");
    const std::uint32_t order = m.dras_order[dra];
    FBGEN_ASSERT(order < m.dras.size() && !seen[order],
                 "m_member.dras_order[dra] < m_member.dras_count && dra_checked[m_member.dras_order[dra]] == false");
    seen[order] = true;
  }
  FBGEN_ASSERT(m.dra_bits == m.dras[0] * m.config_data_width,
               "m_member.dra_bits == (m_member.dras[0] * m_member.config_data_width)");
  FBGEN_ASSERT(m.bs_frame_bits == m.dra_bits * m.dras.size() && (m.bs_frame_bits % m.config_data_width) == 0,
               "m_member.bs_frame_bits == m_member.dra_bits * m_member.dras_count && "
               "(m_member.bs_frame_bits % m_member.config_data_width) == 0");
}

void FBGEN_CRAM_FRAME_MGR::copy_sof_frames() {
  const std::uint32_t bits = m_member.image_frame_bits;
  m_sof_stride = cvtl_round_up(cvtl_bytes_for_bits(std::size_t{bits}), sizeof(std::uint64_t));
  m_sof_frames.assign(m_sof_stride * m_member.image_frame_count, 0);
  for (std::uint32_t f = 0; f < m_member.image_frame_count; ++f) {
    FBGEN_UTIL::bit_copy(m_member.image_data, std::uint64_t{f} * bits, m_sof_frames.data() + f * m_sof_stride, 0, bits);
  }
  if (m_unmapped.empty()) {
    m_unmapped.assign(m_member.bs_frame_bits / 8, 0);
    for (std::uint32_t bit = 0; bit < m_member.bs_frame_bits; ++bit) {
      cvtl_set_bit(m_unmapped.data(), bit, m_member.rbf_to_sof_map[bit] == NO_SOF_BIT);
    }
  }
}

// Within each row, the data lines of address line a are those of the address line that the map names for it.
void FBGEN_CRAM_FRAME_MGR::remap_lutram() {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::uint32_t lines = m.addrlines_per_row;
  FBGEN_ASSERT((m.image_frame_count % lines) == 0, "(m_member.image_frame_count % m_member.addrlines_per_row) == 0");
  for (const std::uint32_t from : m.lutram_remap_addrlines) {
    FBGEN_ASSERT(from < lines, "lutram_remap_addrlines[line] < m_member.addrlines_per_row");
  }
  for (const std::uint32_t start : m.lutram_datalines) {
    FBGEN_ASSERT(start + LUTRAM_LINE_BITS <= m.image_frame_bits, "lutram_datalines[line] + 16 <= image_frame_bits");
  }
  const std::size_t row_bytes = m_sof_stride * lines;
  std::vector<std::uint8_t> row(row_bytes);
  for (std::uint32_t first = 0; first < m.image_frame_count; first += lines) {
    std::uint8_t* frames = m_sof_frames.data() + std::size_t{first} * m_sof_stride;
    std::copy_n(frames, row_bytes, row.begin());
    for (std::uint32_t a = 0; a < lines; ++a) {
      const std::uint8_t* from = row.data() + m.lutram_remap_addrlines[a] * m_sof_stride;
      for (const std::uint32_t start : m.lutram_datalines) {
        FBGEN_UTIL::bit_copy(from, start, frames + a * m_sof_stride, start, LUTRAM_LINE_BITS);
      }
    }
  }
}

void FBGEN_CRAM_FRAME_MGR::read_lutram_info() {
  const FBGEN_CRAM_MEMBER& m = m_member;
  FBGEN_ASSERT((m.image_frame_count % m.addrlines_per_row) == 0,
               "m_vs_lutram_info == NULL && (m_member.image_frame_count % m_member.addrlines_per_row) == 0");
  FBGEN_ASSERT(m.addrlines_per_row > LUTRAM_INFO_FRAME, "m_member.addrlines_per_row > 50");
  for (const std::uint32_t start : m.lutram_datalines) {
    FBGEN_ASSERT(start + LUTRAM_LINE_BITS < m.image_frame_bits, "lutram_datalines[line] + 16 < image_frame_bits");
  }
  m_vs_lutram_info.resize(m.image_frame_count / m.addrlines_per_row);
  for (std::uint32_t r = 0; r < m_vs_lutram_info.size(); ++r) {
    const std::uint8_t* frame = sof_frame(r * m.addrlines_per_row + LUTRAM_INFO_FRAME);
    for (const std::uint32_t start : m.lutram_datalines) {
      m_vs_lutram_info[r].push_back(cvtl_get_bit(frame, start + LUTRAM_LINE_BITS) ? 1 : 0);
    }
  }
}

void FBGEN_CRAM_FRAME_MGR::choose_fake_s4() {
  const std::uint32_t mask = mgr_param().fake_s4_dra_mask;
  const auto dras = static_cast<std::uint32_t>(m_member.dras.size());
  m_dra_fake_s4_segment = 0;
  m_dra_fake_s4_count = 0;
  if (mask != 0 && mgr_param().cram_dr_mode != 0 && (mask >> dras) == 0) {
    m_dra_fake_s4_segment = static_cast<std::uint8_t>(mask & 0xFF);
  }
  if (m_dra_fake_s4_segment != 0 && mgr_param().fake_s4_dra_count <= dras) {
    m_dra_fake_s4_count = mgr_param().fake_s4_dra_count;
  }
}

void FBGEN_CRAM_FRAME_MGR::read_fi_locations() {
  m_fi_locations.clear();
  const std::vector<std::uint32_t>& given = mgr_param().fi_locations;
  if (given.empty()) {
    return;
  }
  const FBGEN_CRAM_MEMBER& m = m_member;
  const NPCF_DEVICE_INFO& device = *generator().get_device_info();
  std::vector<std::uint32_t> in_sof;
  switch (mgr_param().fi_location_kind) {
    case FI_IN_BITSTREAM:
      in_sof = convert_bs_to_sof_format(device, m.bs_frame_to_sof_frame_map, m.rbf_to_sof_map, given);
      break;
    case FI_IN_SOF:
      in_sof = given;
      break;
    default:
      in_sof = convert_edcrc_to_sof_format(device, m.bs_frame_to_sof_frame_map, m.edcrc_to_sof_map, given);
  }
  m_fi_locations = process_fi_locations(device, m.image_frame_count, m.image_frame_bits, in_sof);
}

// The option values with which the device tests its error correction, for the host to write.
void FBGEN_CRAM_FRAME_MGR::report_error_correction() {
  struct PATTERN {
    NPCF_OB_DATA_TYPE type;
    std::uint32_t bit1;
  };
  constexpr PATTERN HORIZONTAL[] = {
      {NPCF_OB_DATA_HORIZONTAL_EC_1, 0}, {NPCF_OB_DATA_HORIZONTAL_EC_2, 1}, {NPCF_OB_DATA_HORIZONTAL_EC_3, 0x61}};
  constexpr PATTERN VERTICAL[] = {{NPCF_OB_DATA_VERTICAL_EC_1, 0},    {NPCF_OB_DATA_VERTICAL_EC_2, 1},
                                  {NPCF_OB_DATA_VERTICAL_EC_3, 0x1F}, {NPCF_OB_DATA_VERTICAL_EC_4, 0x20},
                                  {NPCF_OB_DATA_VERTICAL_EC_5, 0x60}, {NPCF_OB_DATA_VERTICAL_EC_6, 0x80}};

  const FBGEN_CRAM_MEMBER& m = m_member;
  std::vector<FBGEN_RELVOX_OVERWRITE_OB>& overwrites = generator().get_mgr_relvox()->ob_overwrites;
  const std::uint32_t mode = mgr_param().ec_mode;
  const bool fake_edcrc = m.fake_edcrc_frame_count != 0 && m.fake_edcrc_frame_count != m.bs_frame_count;
  if (mode <= 1) {
    const bool enabled = mode == 0;
    const auto add = [&](std::span<const PATTERN> patterns, std::uint32_t total_bits) {
      for (const PATTERN& p : patterns) {
        const std::uint32_t value =
            FBGEN_UTIL::calculate_error_correction_pattern(total_bits, 0, p.bit1, VS_CRC_POLYNOMIAL_BITS.data());
        overwrites.push_back({.ob_type = p.type, .value = value, .enabled = enabled});
      }
    };
    const std::uint32_t w = m.config_data_width;
    const auto dras = static_cast<std::uint32_t>(m.dras.size());
    add(HORIZONTAL, w * dras * m.dras[0]);
    const std::uint32_t frames = fake_edcrc ? m.fake_edcrc_frame_count : m.bs_frame_count;
    add(VERTICAL, frames * w * dras + w);
    overwrites.push_back({.ob_type = NPCF_OB_DATA_EN_EC_GEN, .value = 0, .enabled = enabled});
  } else {
    overwrites.push_back({.ob_type = NPCF_OB_DATA_EN_EC_GEN, .value = 1, .enabled = false});
  }
  if (fake_edcrc) {
    overwrites.push_back(
        {.ob_type = NPCF_OB_DATA_EDCRC_STOP_FRAME, .value = m.fake_edcrc_frame_count - 1, .enabled = true});
  }
}

// Frames

const FBGEN_CRAM_FRAME_MGR::S4_LISTS* FBGEN_CRAM_FRAME_MGR::s4_lists_of(std::uint32_t sof) const {
  if (m_member.dra_s4_info[sof] == 0 || mgr_param().cram_dr_mode == 0) {
    return nullptr;
  }
  const S4_SII_LIST* list = m_member.sii_list;
  FBGEN_ASSERT(list != nullptr && sof < list->size() && (*list)[sof].has_value(), "s2_bits_list != NULL");
  return &(*list)[sof]->get_data_list();
}

// The DRAs of the frame that are coded in fours: those of its S4 data, and of the host's choice as many as it allows.
std::uint32_t FBGEN_CRAM_FRAME_MGR::dra_mask_of(std::uint32_t sof, bool s4) const {
  if (!s4 && m_dra_fake_s4_segment == 0) {
    return 0;
  }
  const auto dras = static_cast<std::uint32_t>(m_member.dras.size());
  std::uint32_t mask = m_member.dra_s4_info[sof] & cvtl_low_mask(dras);
  auto count = static_cast<std::uint32_t>(std::popcount(mask));
  const bool unlimited = m_dra_fake_s4_count == 0;
  for (std::uint32_t dra = 0; dra < dras && (unlimited || count < m_dra_fake_s4_count); ++dra) {
    if ((m_dra_fake_s4_segment >> dra & 1) != 0 && (mask >> dra & 1) == 0) {
      mask |= 1U << dra;
      ++count;
    }
  }
  return mask;
}

FBGEN_FRAME FBGEN_CRAM_FRAME_MGR::create_frame(std::uint32_t index, std::uint32_t sof, const S4_LISTS* s4,
                                               std::span<const std::uint32_t> fi_bits, bool first, bool last) {
  FBGEN_ASSERT(index != 0 || first, "first");
  FBGEN_ASSERT(index != m_member.bs_frame_count - 1 || last, "last");
  const std::uint32_t mask = dra_mask_of(sof, s4 != nullptr);
  FBGEN_FRAME frame;
  const std::size_t header_bytes = std::size_t{parent()->frame_info().header_words} * word_bytes();
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, header_bytes});
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, get_instruction(m_member, first, last, s4 != nullptr), 0);
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, HEADER_MARKER, 4);
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, mask == 0 ? m_dra_header : mask | m_dra_header_s4, 8);
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, create_frame_core_data(index, sof, s4, mask, fi_bits)});
  fbgen_close_frame(frame, word_bytes(), random_filler(), header_bytes);
  return frame;
}

void FBGEN_CRAM_FRAME_MGR::add_instructions(FBGEN_FRAME& frame, std::uint32_t index, bool first, bool last) const {
  const FBGEN_MGR_PARAM& p = mgr_param();
  const FBGEN_DBLOCK& block = *parent();
  const auto instruction = [&](NPCF_INSTRUCTION_TYPE type, std::optional<std::uint32_t> core_words = {}) {
    return fbgen_instruction_frame(block, type, word_bytes(), random_filler(), core_words);
  };
  if (first && p.arin_enable != 0 && p.arin_value != 0) {
    frame.add_instruction(instruction(NPCF_INSTRUCTION_ASSERT_ARIN), true);
    if (index != 0) {
      frame.add_instruction(instruction(NPCF_INSTRUCTION_SKIP_DOWN, index), true);
    }
  }
  if (last && p.write_last_enable != 0 && p.write_last_value != 0) {
    frame.add_instruction(instruction(NPCF_INSTRUCTION_WRITE_LAST_FRAME, calculate_write_last_size()), false);
    if (p.block_skip_flags[NPCF_BLOCK_ERAM] != 0 && p.clear_ar_value != 0) {
      frame.add_instruction(instruction(NPCF_INSTRUCTION_CLEAR_AR), false);
    }
    frame.add_instruction(instruction(NPCF_INSTRUCTION_CONFIG_DONE), false);
  }
}

bool FBGEN_CRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                 std::uint32_t last) {
  if (!m_prepared) {
    verify_user_data(block);
  }
  const FBGEN_CRAM_MEMBER& m = m_member;
  msg_require(first <= last && last < m.bs_frame_count,
              "start_frame <= end_frame && end_frame < m_member.bs_frame_count");
  const auto map = m.bs_frame_to_sof_frame_map;
  const bool forward = map.size() == 1 || map[0] < map[1];
  std::uint32_t cursor = 0;
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    const std::uint32_t sof = map[index];
    FBGEN_ASSERT(sof < m.image_frame_count && m.sof_frame_to_bs_frame_map[sof] == index,
                 "sof_index < m_member.image_frame_count && m_member.sof_frame_to_bs_frame_map[sof_index] == index");
    const std::span<const std::uint32_t> fi_bits = search_fi_bits(m_fi_locations, sof, cursor, forward);
    FBGEN_FRAME& frame =
        frames.emplace_back(create_frame(index, sof, s4_lists_of(sof), fi_bits, index == first, index == last));
    add_instructions(frame, index, index == first, index == last);
  });
  if (mgr_param().column_edcrc_debug != 0 && m.dras[0] != 1) {
    for (std::uint32_t c = 0; c < m_column_edcrc.size(); ++c) {
      std::cout << "Column edcrc for col " << c << " is " << FBGEN_UTIL::convert_dword_to_hex_string(m_column_edcrc[c])
                << ".\n";
    }
  }
  return true;
}

bool FBGEN_CRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data(block);
  return create_selected_frames(block, config, NPCF_BLOCK_CRAM);
}
