/*
 * Turns a block's arguments into the grid that 2D prediction works on, and answers questions about
 * widths, library sizes and row history from it. The constructor settles the switches first, since
 * the widths depend on them. It then reads the rows, the widths and the IPs in that order, because
 * placing an IP needs both its width and the row height. Afterwards the lookups combine the stored
 * widths with constant tables chosen by the layout.
 */
#include "prediction/fbgen_2d_layout.h"

#include <algorithm>
#include <map>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_gen.h"
#include "cvtl_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_2d_engine");

namespace {

// The widths that the decompressor has built in, in bytes by IP type.
using IP_SIZES = std::array<std::uint32_t, OV_IP_TYPE_TOTAL_CNT>;
constexpr IP_SIZES s_ip_sizes{6, 6, 12, 12, 12, 12, 12, 2, 12, 5, 1, 2, 2, 3, 4, 0, 2560};
constexpr IP_SIZES s_ip_s4_sizes{8, 8, 16, 16, 24, 16, 24, 8, 16, 8, 8, 8, 8, 8, 8, 0, 2560};

// By IP type, two bits for each pair of bytes: the row-history mode that predicts them.
using ROW_MASKS = std::array<std::uint32_t, OV_2D_MAX_IP_LIBS>;

// A frame is predicted from the one `distance` before it, unless it lies in the window.
struct ROW_HISTORY {
  // Frames count from the start of the row, and both ends of the window belong to it. With {4, 40,
  // 59}, frames 0 to 3 and 40 to 59 are not predicted; with {18, 0, 25}, the first predicted frame
  // is 26, from frame 8.
  std::uint32_t distance;
  std::uint32_t window_first;
  std::uint32_t window_last;
};

// What each layout sets of the prediction.
struct LAYOUT_PREDICTION {
  ROW_MASKS row_masks;
  ROW_MASKS s4_row_masks;
  ROW_HISTORY history;
};
// The lowest bits belong to the first bytes. 0xA5 reads, from the low end, as 1, 1, 2, 2: bytes 0
// to 3 use mode 1 and bytes 4 to 7 use mode 2.
constexpr LAYOUT_PREDICTION PLAIN_LAYOUT_PREDICTION{
    .row_masks{0x1, 0x1, 0x0, 0x0}, .s4_row_masks{0xA5, 0xA5, 0x5A5A, 0x5A5A}, .history{4, 40, 59}};
constexpr LAYOUT_PREDICTION FOUR_CNOC_PREDICTION{
    .row_masks{0x60, 0x9, 0x900, 0x90}, .s4_row_masks{0x180, 0x9, 0x2400, 0x90}, .history{18, 0, 25}};

const LAYOUT_PREDICTION& prediction_of(FBGEN_LAYOUT layout) {
  return fbgen_layout_rules(layout).four_cnoc_row_history ? FOUR_CNOC_PREDICTION : PLAIN_LAYOUT_PREDICTION;
}

// When DR0 is an odd number of words, a word of padding follows it. This IP stands for that word.
constexpr FBGEN_OV_IP_TYPE EXTRA_IP_TYPE = 14;
constexpr std::uint32_t EXTRA_IP_WIDTH = 4;
// DR0's length is in bits, so this bit is set when the number of 32-bit words is odd: 96 bits are
// 3 words and have it, 64 bits do not.
constexpr std::uint32_t ODD_WORD_COUNT = 1U << 5;

constexpr std::uint32_t MAX_FRAME_BYTES = 0xFFFF;
// The bit map has a nibble for each IP and is sized in whole quadwords. As one IP more is counted,
// 15 IPs need 8 bytes a row, but 16 need 16.
constexpr std::uint32_t NIBBLES_PER_QWORD = 16;
// A 32-bit word has eight nibbles, and the count takes one.
constexpr std::uint32_t MAX_PACKED_TYPES = 7;

// Type 15 lies between the two accepted ranges and is refused, although the width tables have an
// entry for it.
void check_type(FBGEN_OV_IP_TYPE type) {
  FBGEN_ASSERT(type < OV_IP_TYPE_MAX || type == OV_IP_TYPE_ERAM,
               "(ip_type < OV_IP_TYPE_MAX) || (ip_type == OV_IP_TYPE_ERAM)");
}

std::uint32_t first_value(const FBGEN_DBLOCK& block, NPCF_ARGUMENT_TYPE arg) {
  FBGEN_ASSERT(block.get_arg_size(arg) > 0, "arg_size > 0");
  return block.get_arg_value(arg, 0, 0);
}

// For each S4 type, the decompressor's types that make it up: their number in the lowest nibble, then one a nibble.
std::map<std::uint32_t, std::uint32_t> read_dc_types(const FBGEN_DBLOCK& block) {
  constexpr NPCF_ARGUMENT_TYPE ARG = NPCF_ARGUMENT_S4_TO_DC_IP_TYPE;
  std::map<std::uint32_t, std::uint32_t> types;
  const std::size_t count = block.config().get_rows(ARG).size();
  for (std::uint32_t row = 0; row < count; ++row) {
    // Column 1 holds the packed types and column 3 their number. With 0x21 and 2 this gives 0x212,
    // which types_of unpacks from the low end as type 1, then type 2. A later row for the same S4
    // type replaces an earlier one.
    types[block.get_arg_value(ARG, row, 0)] = block.get_arg_value(ARG, row, 1) << 4 | block.get_arg_value(ARG, row, 3);
  }
  return types;
}

// The decompressor's types for one entry of IP_INFO.
std::vector<FBGEN_OV_IP_TYPE> types_of(std::uint32_t info, const std::map<std::uint32_t, std::uint32_t>& dc_types) {
  // Without a translation table, the entry is already a decompressor type.
  if (dc_types.empty()) {
    return {info};
  }
  const auto found = dc_types.find(info);
  // An S4 type that the table lacks becomes 0, so that it fails the count check below.
  const std::uint32_t packed = found != dc_types.end() ? found->second : 0;
  const std::uint32_t dc_ip_cnt = packed & 0xF;
  FBGEN_ASSERT(dc_ip_cnt > 0, "dc_ip_cnt > 0");
  FBGEN_ASSERT(dc_ip_cnt <= MAX_PACKED_TYPES, "dc_ip_cnt <= 7");
  std::vector<FBGEN_OV_IP_TYPE> types;
  for (std::uint32_t nibble = 1; nibble <= dc_ip_cnt; ++nibble) {
    types.push_back(packed >> (4 * nibble) & 0xF);
  }
  return types;
}

}  // namespace

FBGEN_2D_LAYOUT::FBGEN_2D_LAYOUT(const FBGEN_DBLOCK& block, bool cram) : m_IsCram(cram) {
  FBGEN_GEN& gen = *block.get_parent();
  FBGEN_ASSERT(gen.get_device_info() != nullptr, "device_pcf != NULL");
  const FBGEN_MGR_PARAM& switches = *gen.get_mgr_param();
  const std::uint8_t dr_mode = switches.cram_dr_mode;
  m_Layout = fbgen_layout(switches);
  m_PadLibs = fbgen_prediction_rules(switches).padded_libraries;
  m_S4 = dr_mode == 3 || (dr_mode == 1 && !gen.is_early_orvik_device());

  read_rows(block);
  // The older S4 form has no widths of its own: it spends four bits on every two.
  read_ip_sizes(block, cram && dr_mode != 0 && !m_S4);
  const std::uint32_t dras = cram ? block.get_param_value(NPCF_PARAMETER_DRAS, 0) : 0;
  read_ips(block, dr_mode == 0 && m_PadLibs && (dras & ODD_WORD_COUNT) != 0 ? dras : 0);
}

void FBGEN_2D_LAYOUT::read_rows(const FBGEN_DBLOCK& block) {
  // Kept in 64 bits so that the ERAM product below is checked against the 16-bit limit before it
  // is narrowed.
  std::uint64_t num_rows = first_value(block, NPCF_ARGUMENT_BROW_SIZE);
  FBGEN_ASSERT(num_rows > 0, "num_rows > 0");
  m_IpHeight = first_value(block, NPCF_ARGUMENT_BROW_FRAME_SIZE);
  FBGEN_ASSERT(m_IpHeight > 0, "frames_per_row > 0");
  m_WholeRowFrames = m_IpHeight;
  if (!m_IsCram) {
    FBGEN_ASSERT(m_IpHeight == 1, "frames_per_row == 1");
    // In the ERAM form every frame is a row of its own, so the block's rows are multiplied by the
    // frames that make up each of them.
    m_WholeRowFrames = block.eram_row_frames();
    num_rows *= m_WholeRowFrames;
  }
  // The decompressor counts both in 16 bits.
  FBGEN_ASSERT(num_rows <= 0xFFFF && m_IpHeight <= 0xFFFF, "num_rows <= 0xFFFF && frames_per_row <= 0xFFFF");
  m_NumRows = static_cast<std::uint32_t>(num_rows);
}

void FBGEN_2D_LAYOUT::read_ip_sizes(const FBGEN_DBLOCK& block, bool doubled) {
  for (const NPCF_ARGUMENT_TYPE arg : {NPCF_ARGUMENT_DC_IP_LENGTH, NPCF_ARGUMENT_DC_S4_IP_LENGTH}) {
    FBGEN_ASSERT(block.get_arg_size(arg) == OV_IP_TYPE_TOTAL_CNT, "arg_size == OV_IP_TYPE_TOTAL_CNT");
  }
  for (FBGEN_OV_IP_TYPE type = 0; type < OV_IP_TYPE_TOTAL_CNT; ++type) {
    // In the four-CNOC layout the width of this type comes from the built-in tables, whatever the
    // arguments say.
    const bool built_in = four_cnoc_row_history() && type == EXTRA_IP_TYPE;
    const std::uint32_t size =
        built_in ? s_ip_sizes[type] : block.get_arg_value(NPCF_ARGUMENT_DC_IP_LENGTH, type, 0) / 8;
    const std::uint32_t s4_size =
        built_in ? s_ip_s4_sizes[type] : block.get_arg_value(NPCF_ARGUMENT_DC_S4_IP_LENGTH, type, 0) / 8;
    // The decompressor does not take these widths from the arguments, so a difference would make
    // it cut the frames elsewhere. The check covers the types of the block's own form.
    if (!four_cnoc_row_history() && (m_IsCram ? type < OV_IP_TYPE_MAX : type == OV_IP_TYPE_ERAM)) {
      FBGEN_ASSERT(size == s_ip_sizes[type], "m_ip_sizes[i] == s_ip_sizes[i]");
      FBGEN_ASSERT(s4_size == s_ip_s4_sizes[type], "m_ip_s4_sizes[i] == s_ip_s4_sizes[i]");
    }
    // Type 0 is 6 bytes wide in the plain form, 8 in the S4 form and 12 when doubled. Doubling
    // leaves ERAM as it is.
    m_ip_widths[type] = m_S4 ? s4_size : doubled && type != OV_IP_TYPE_ERAM ? 2 * size : size;
  }
}

// `extra_ip_bit` is where the extra IP belongs, or 0 for none.
void FBGEN_2D_LAYOUT::read_ips(const FBGEN_DBLOCK& block, std::uint32_t extra_ip_bit) {
  const NPCF_ROWS<std::uint32_t> infos = block.config().get_rows(NPCF_ARGUMENT_IP_INFO);
  FBGEN_ASSERT(infos.width() > 0, "arg_width > 0");
  FBGEN_ASSERT(!infos.empty(), "ip_count > 0");
  const std::map<std::uint32_t, std::uint32_t> dc_types = read_dc_types(block);

  std::uint32_t count = 0;
  for (std::size_t k = 0; k < infos.size(); ++k) {
    for (const FBGEN_OV_IP_TYPE type : types_of(infos[k][0], dc_types)) {
      add_ip(type, get_ip_width(type));
      ++count;
    }
    // Tested after a whole entry, once all its types are placed. For 96 bits the extra IP goes in
    // when the IPs so far fill 12 bytes. It widens the frame, so the test cannot succeed twice.
    if (extra_ip_bit != 0 && 8 * frame_bytes() == extra_ip_bit) {
      add_ip(EXTRA_IP_TYPE, EXTRA_IP_WIDTH);
    }
  }
  // Counts the extra IP even if no entry ended at its place. The length of m_Ips then differs,
  // which the engine's check_frames detects.
  m_NumBlocks = count + (extra_ip_bit != 0 ? 1 : 0);
  // Always with room for the extra IP.
  m_BBMRowSize = m_IsCram ? 8 * cvtl_ceil_div(count + 1, NIBBLES_PER_QWORD) : 0;
}

void FBGEN_2D_LAYOUT::add_ip(FBGEN_OV_IP_TYPE type, std::uint32_t width) {
  // The ERAM library holds one frame.
  FBGEN_ASSERT(type != OV_IP_TYPE_ERAM || m_IpHeight == 1, "frames_per_row == 1");
  // Comparing with the room that is left avoids a sum that could wrap. Since the total never
  // passes the limit, the subtraction cannot wrap either.
  FBGEN_ASSERT(width <= MAX_FRAME_BYTES - frame_bytes(), "ip_bytes <= 0xFFFF");
  // The new IP starts where the last one ends, so IPs leave no gaps between them.
  m_Ips.push_back({type, frame_bytes(), width});
}

bool FBGEN_2D_LAYOUT::has_type(FBGEN_OV_IP_TYPE type) const {
  return std::ranges::find(m_Ips, type, &IP::type) != m_Ips.end();
}

std::uint32_t FBGEN_2D_LAYOUT::get_ip_width(FBGEN_OV_IP_TYPE type) const {
  check_type(type);
  return m_ip_widths[type];
}

std::uint32_t FBGEN_2D_LAYOUT::get_lib_width(FBGEN_OV_IP_TYPE type) const {
  const std::uint32_t width = get_ip_width(type);
  // With padding, 6 bytes become 8, and 12 become 16, as widths from 12 up go to multiples of 8.
  return type == OV_IP_TYPE_ERAM || !m_PadLibs ? width : cvtl_round_up(width, width < 12 ? 4 : 8);
}

std::size_t FBGEN_2D_LAYOUT::get_lib_size(FBGEN_OV_IP_TYPE type) const {
  // The total is rounded as well: 3 frames of 6 unpadded bytes are 18 bytes and take 24.
  return cvtl_round_up(std::size_t{get_lib_width(type)} * (type == OV_IP_TYPE_ERAM ? 1 : m_IpHeight), 8);
}

std::uint32_t FBGEN_2D_LAYOUT::get_row_lib_index(FBGEN_OV_IP_TYPE type, std::uint32_t byte) const {
  check_type(type);
  if (type >= OV_2D_MAX_IP_LIBS) {
    return type == OV_IP_TYPE_ERAM ? 1 : 0;
  }
  const LAYOUT_PREDICTION& prediction = prediction_of(m_Layout);
  const ROW_MASKS& masks = m_S4 ? prediction.s4_row_masks : prediction.row_masks;
  // Two bits for two bytes make the even byte number the shift itself. Byte 5 shifts by 4, and
  // 0xA5 then gives mode 2. The remainder keeps the shift below the width of the mask.
  return masks[type] >> ((byte & ~1U) % 32) & 3;
}

std::uint32_t FBGEN_2D_LAYOUT::history_distance(FBGEN_OV_IP_TYPE type) const {
  return type == OV_IP_TYPE_ERAM ? 1 : prediction_of(m_Layout).history.distance;
}

bool FBGEN_2D_LAYOUT::has_history(FBGEN_OV_IP_TYPE type, std::uint32_t frame) const {
  // For ERAM this is true even in the first row, as the row is not known here. The caller has to
  // check that an earlier frame exists.
  const ROW_HISTORY& history = prediction_of(m_Layout).history;
  const bool in_window = frame >= history.window_first && frame <= history.window_last;
  return type == OV_IP_TYPE_ERAM || (frame >= history.distance && !in_window);
}
