#include "frames/ov/fbgen_ov_ssm_params_mgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_ssm_params_mgr");

namespace {

// The block that the firmware reads, and that of the small devices, which have no register-scan part.
constexpr std::uint32_t FW_LSM_PARAM_SIZE = 104;
constexpr std::uint32_t SMALL_LSM_PARAM_SIZE = 92;
constexpr std::uint32_t REGSCAN_PART_BYTES = 12;
constexpr std::uint32_t MLAB_OFFSETS = 20;
constexpr std::uint32_t SMALL_MLAB_OFFSETS = 10;
constexpr std::uint32_t MLAB_OFFSETS_AT = 20;
constexpr std::uint32_t CLK_MASKS_AT = 60;
constexpr std::uint32_t CLK_MASK_BYTES = 32;

constexpr std::array SMALL_DEVICES{NPCF_DEVICE_OV_MINICHIP, NPCF_DEVICE_OV_MINIMINICHIP, NPCF_DEVICE_OV5};

// Entry 2 of the frame information picks a half of the CNOC columns.
constexpr std::uint32_t LOWER_HALF = 1;
constexpr std::uint32_t UPPER_HALF = 2;
constexpr std::uint32_t HALF_COLUMNS = 32;
constexpr std::uint32_t ALL_COLUMNS = 65535;
constexpr std::uint32_t NO_SECTOR = 0x3F;

// The columns of CNOC_ADDRESSES.
constexpr std::uint32_t CNOC_X = 0;
constexpr std::uint32_t CNOC_Y = 1;
constexpr std::uint32_t CNOC_DELAY = 3;

// The clocks of the LSM timers, in MHz, and the delays, in ps.
struct CLOCKS {
  float f1;
  float f2;
};
constexpr CLOCKS BBM_CLOCKS{200, 250};
constexpr CLOCKS PLAIN_CLOCKS{133, 200};
constexpr float PS_PER_US = 1000000;
constexpr std::uint32_t TIMER_MARGIN = 3;

// The columns of CLK_NTW_SEGMENTS that the firmware reads: the length and the kind.
constexpr std::uint32_t SEGMENT_BITS = 0;
constexpr std::uint32_t SEGMENT_KIND = 2;

void put(std::uint8_t* at, std::uint32_t value) { FBGEN_UTIL::write_dword_safely(value, at); }

// One line of a sector's debug text: a field of its block and its value.
void describe(std::string& text, const char* field, std::uint64_t value) {
  text.append(field).append(": ").append(std::to_string(value)).append("\n");
}

const FBGEN_BLOCK& sector_block(const FBGEN_GEN& sector, NPCF_BLOCK_TYPE type, const char* missing_text) {
  const FBGEN_BLOCK* block = sector.find_block(type);
  FBGEN_ASSERT(block != nullptr, missing_text);
  return *block;
}

// A segment's code: its kind, and its length in one byte or in two.
void append_code(std::vector<std::uint8_t>& codes, std::uint32_t kind, std::uint32_t bits) {
  const auto byte = [](std::uint32_t value) { return static_cast<std::uint8_t>(value); };
  const std::uint32_t tag = kind << 6;
  std::vector<std::uint8_t> code;
  if (bits < 32) {
    code = {byte(tag | bits)};
  } else if (bits % 32 == 0) {
    code = {byte(tag | 0x20 | bits / 32)};
  } else if (bits <= 255) {
    code = {byte(tag), byte(bits)};
  } else {
    code = {byte(tag | 0x20 | bits / 32), byte(tag | bits % 32)};
  }
  // A code without room for all of it is left out.
  if (codes.size() + code.size() <= CLK_MASK_BYTES) {
    codes.insert(codes.end(), code.begin(), code.end());
  }
}

}  // namespace

bool FBGEN_OV_SSM_PARAMS_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const FBGEN_PACKET_HEADERS headers(generator());
  FBGEN_ASSERT(headers.found(), "m_cnt_blk != NULL && m_cnoc_blk != NULL");
  m_hdr_size = headers.size();
  // A sector's generator goes by the device of the generator above it.
  const FBGEN_GEN& top = generator().get_mblock() == nullptr ? generator() : *fbgen_array_of(block).get_parent();
  FBGEN_ASSERT(top.get_device_info() != nullptr, "device_pcf != NULL");
  const bool small = std::ranges::find(SMALL_DEVICES, top.get_device_info()->device_type) != SMALL_DEVICES.end();
  m_lsm_blk_param_size = small ? SMALL_LSM_PARAM_SIZE : FW_LSM_PARAM_SIZE;
  m_mlab_capacity = small ? SMALL_MLAB_OFFSETS : MLAB_OFFSETS;
  m_regscan_part = !small;
  const std::uint32_t half = block.frame_info().header_words;
  m_cnoc_x_min = half == UPPER_HALF ? HALF_COLUMNS : 0;
  m_cnoc_x_max = half == LOWER_HALF ? HALF_COLUMNS : ALL_COLUMNS;
  return true;
}

std::vector<FBGEN_FRAME> FBGEN_OV_SSM_PARAMS_MGR::create_placeholder_frames(NPCF_BLOCK_TYPE array, std::uint32_t bytes,
                                                                            bool marked) const {
  const auto* found = generator().find_block_as<FBGEN_EBLOCK>(array);
  FBGEN_ASSERT(found != nullptr, "blk != NULL");
  const std::uint32_t columns = found->config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 0);
  const std::uint32_t rows = found->config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 1);
  FBGEN_ASSERT(columns > 0 && rows > 0, "xSectors > 0 && ySectors > 0");
  const bool headers = mgr_param().skip_sector_headers == 0;
  std::vector<FBGEN_FRAME> frames(std::uint64_t{columns} * rows);
  for (FBGEN_FRAME& frame : frames) {
    frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, (headers ? m_hdr_size : 0) + bytes});
  }
  if (marked && !headers) {
    frames.front().write_dword_to_segment(FBGEN_FRAME_SEGMENT_CORE, 1, 0);
  }
  return frames;
}

std::vector<std::uint16_t> FBGEN_OV_SSM_PARAMS_MGR::mlab_byte_offsets(const FBGEN_BLOCK& cram) const {
  const auto& config = dynamic_cast<const FBGEN_CONFIGURED_BLOCK&>(cram).config();
  const NPCF_ROWS<std::uint32_t> info = config.get_rows(NPCF_ARGUMENT_IP_INFO);
  FBGEN_ASSERT(info.width() > 0, "arg_width > 0");
  FBGEN_ASSERT(info.size() > 0, "ip_count > 0");
  std::vector<std::uint16_t> offsets;
  if (fbgen_layout_rules(mgr_param()).no_mlab_offsets) {
    msg_vdebug(MSG_D_MED, "%s", "MLAB byte offsets are not supported in BK, thus all zeros");
    return offsets;
  }
  const NPCF_ROWS<std::uint32_t> sizes = config.get_rows(NPCF_ARGUMENT_IP_SIZES);
  std::uint32_t offset = 0;
  for (std::size_t row = 0; row < info.size() && offsets.size() < m_mlab_capacity; ++row) {
    const std::uint32_t type = info[row][0];
    if (type == 0) {
      offsets.push_back(static_cast<std::uint16_t>(offset));
    }
    if (!sizes.empty()) {
      FBGEN_ASSERT(type < sizes.width(), "IP_SIZES has no size for IP type %d", type);
      offset += sizes[0][type];
    }
  }
  return offsets;
}

// The segments of all variants follow one another. The codes go from the segment where chain 0 ends backwards.
std::vector<std::uint8_t> FBGEN_OV_SSM_PARAMS_MGR::clk_network_masks(const FBGEN_BLOCK& bbus,
                                                                     std::uint32_t chain_bits) const {
  const auto& config = dynamic_cast<const FBGEN_CONFIGURED_BLOCK&>(bbus).config();
  const NPCF_ROWS<std::uint32_t> segments = config.get_rows(NPCF_ARGUMENT_CLK_NTW_SEGMENTS);
  FBGEN_ASSERT(segments.width() > SEGMENT_KIND, "arg_width > 0");
  FBGEN_ASSERT(segments.size() > 0, "arg_size > 0");
  const std::vector<std::uint32_t> variants = config.get_param_values(NPCF_PARAMETER_CLK_NTW_VARIANTS);
  FBGEN_ASSERT(!variants.empty(), "num_variants > 0");

  std::uint64_t sum = 0;
  std::size_t variant = 0;
  std::size_t found = segments.size();
  for (std::size_t row = 0; row < segments.size(); ++row) {
    sum += segments[row][SEGMENT_BITS];
    if (sum == chain_bits) {
      found = row;
      break;
    }
    if (sum >= variants[variant]) {
      variant = std::min(variant + 1, variants.size() - 1);
      sum = 0;
    }
  }
  FBGEN_ASSERT(found < segments.size(), "Clock network size %d not found!", chain_bits);
  std::vector<std::uint8_t> codes;
  std::uint64_t taken = 0;
  for (std::size_t row = found + 1; sum != 0 && row-- > 0 && taken < sum && codes.size() < CLK_MASK_BYTES;) {
    append_code(codes, segments[row][SEGMENT_KIND], segments[row][SEGMENT_BITS]);
    taken += segments[row][SEGMENT_BITS];
  }
  return codes;
}

void FBGEN_OV_SSM_PARAMS_MGR::write_common(std::uint8_t* at, const FBGEN_EBLOCK& array, const FBGEN_GEN& sector,
                                           std::uint32_t index, std::uint32_t timer, std::string& text) const {
  const auto config_of = [](const FBGEN_BLOCK& block) -> const FBGEN_BLOCK_CONFIG& {
    return dynamic_cast<const FBGEN_CONFIGURED_BLOCK&>(block).config();
  };
  const FBGEN_BLOCK_CONFIG& cram = config_of(sector_block(sector, NPCF_BLOCK_CRAM, "cram_blk != NULL"));
  const FBGEN_BLOCK_CONFIG& eram = config_of(sector_block(sector, NPCF_BLOCK_ERAM, "eramblk != NULL"));
  const std::uint32_t eram_cols = eram.get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK);
  FBGEN_ASSERT(eram_cols > 0, "eram_bits_per_col > 0");
  const NPCF_ROWS<std::uint32_t> chains = array.config().get_rows(NPCF_ARGUMENT_BBUS_CHAIN_SIZES);
  FBGEN_ASSERT(chains.width() >= 3 && index < chains.size(), "BBUS_CHAIN_SIZES has no row of 3 for sector %d", index);
  const std::span<const std::uint32_t> chain = chains[index];

  const std::uint32_t sector_type = array.config().get_param_value(NPCF_PARAMETER_ARRAY_TYPE, index);
  const std::vector<std::uint16_t> offsets =
      mlab_byte_offsets(sector_block(sector, NPCF_BLOCK_CRAM, "cram_blk != NULL"));
  const std::vector<std::uint8_t> masks =
      clk_network_masks(sector_block(sector, NPCF_BLOCK_BBUS, "bbus_blk != NULL"), chain[0]);
  // Each word is its fields ORed together, as the firmware reads them; nothing is cut to its width.
  put(at, timer | sector_type << 16 | index << 24);
  put(at + 4,
      cram.get_param_value(NPCF_PARAMETER_DRAS, 0) / 32 | cram.get_param_value(NPCF_PARAMETER_DRAS, 1) / 32 << 16);
  put(at + 8, eram.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 0) / eram_cols |
                  eram.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 1) / eram_cols << 16);
  put(at + 12, chain[1] | chain[2] << 16);
  put(at + 16, chain[0] | static_cast<std::uint32_t>(offsets.size()) << 16);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    FBGEN_UTIL::write_word_safely(offsets[i], at + MLAB_OFFSETS_AT + 2 * i);
  }
  std::ranges::copy(masks, at + CLK_MASKS_AT);

  describe(text, "global_tmr_delta", timer);
  describe(text, "sector_type", sector_type);
  describe(text, "sector index", index);
  describe(text, "dr0_width_words", cram.get_param_value(NPCF_PARAMETER_DRAS, 0) / 32);
  describe(text, "dr1_width_words", cram.get_param_value(NPCF_PARAMETER_DRAS, 1) / 32);
  describe(text, "dr0_eram_columns", eram.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 0) / eram_cols);
  describe(text, "dr1_eram_columns", eram.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 1) / eram_cols);
  describe(text, "cram_pwrup_bb_len", chain[1]);
  describe(text, "bias_gen_bb_len", chain[2]);
  describe(text, "clk_network_bb_len", chain[0]);
  describe(text, "mlab_byte_offsets_len", offsets.size());
  text.append("mlab_byte_offsets:");
  for (const std::uint16_t offset : offsets) {
    text.append(" ").append(std::to_string(offset));
  }
  text.append("\nclk_network_masks:");
  for (const std::uint8_t mask : masks) {
    text.append(" ").append(std::to_string(mask));
  }
  text.append("\n");
}

std::vector<FBGEN_FRAME> FBGEN_OV_SSM_PARAMS_MGR::create_lsm_params_frames() const {
  const auto* array = generator().find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY);
  FBGEN_ASSERT(array != nullptr, "blk != NULL");
  const std::uint32_t columns = array->config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 0);
  const std::uint32_t rows = array->config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 1);
  FBGEN_ASSERT(columns > 0 && rows > 0, "xSectors > 0 && ySectors > 0");
  const NPCF_ROWS<std::uint32_t> cnoc = array->config().get_rows(NPCF_ARGUMENT_CNOC_ADDRESSES);
  FBGEN_ASSERT(cnoc.width() > CNOC_DELAY && cnoc.size() >= std::uint64_t{columns} * rows,
               "CNOC_ADDRESSES has a row of 4 for each sector");

  // The timers count from the sector that the CNOC reaches last. Single precision, as the firmware computes.
  const CLOCKS clocks = fbgen_prediction_rules(mgr_param()).padded_libraries ? BBM_CLOCKS : PLAIN_CLOCKS;
  std::uint32_t longest = 0;
  for (std::size_t i = 0; i < std::uint64_t{columns} * rows; ++i) {
    longest = std::max(longest, cnoc[i][CNOC_DELAY]);
  }
  const auto max1 =
      static_cast<std::int64_t>(std::ceil(clocks.f1 * static_cast<float>(longest) / PS_PER_US)) + TIMER_MARGIN;
  const auto max2 =
      static_cast<std::int64_t>(std::ceil(clocks.f2 * static_cast<float>(longest) / PS_PER_US)) + TIMER_MARGIN;
  msg_vdebug(MSG_D_MED, "%s", "LSM Properties:\n");

  const bool headers = mgr_param().skip_sector_headers == 0;
  const bool upper_columns_last = fbgen_layout_rules(mgr_param()).upper_columns_last;
  std::vector<FBGEN_FRAME> frames;
  std::size_t uppers = 0;
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::size_t row_uppers = 0;
    for (std::uint32_t x = 0; x < columns; ++x) {
      const std::uint32_t index = y * columns + x;
      const std::span<const std::uint32_t> address = cnoc[index];
      if ((address[CNOC_X] == NO_SECTOR && address[CNOC_Y] == NO_SECTOR) || address[CNOC_X] < m_cnoc_x_min ||
          address[CNOC_X] >= m_cnoc_x_max) {
        continue;
      }
      const FBGEN_MBLOCK* sector = generator().find_sector(NPCF_BLOCK_SECTOR_ARRAY, x, y);
      FBGEN_ASSERT(sector != nullptr, "mBlk != NULL");
      const FBGEN_GEN& sector_gen = *sector->generator();
      std::string text = "x: " + std::to_string(address[CNOC_X]) + ", y: " + std::to_string(address[CNOC_Y]) + "\n";

      FBGEN_FRAME frame;
      std::uint8_t* at =
          frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, (headers ? m_hdr_size : 0) + m_lsm_blk_param_size})
              .data() +
          (headers ? m_hdr_size : 0);
      if (m_regscan_part) {
        const auto& regscan = dynamic_cast<const FBGEN_CONFIGURED_BLOCK&>(
                                  sector_block(sector_gen, NPCF_BLOCK_REGSCAN, "regscan_blk != NULL"))
                                  .config();
        put(at, regscan.get_param_value(NPCF_PARAMETER_RET_PATH_SEL, 0));
        put(at + 4, regscan.get_param_value(NPCF_PARAMETER_CNTR_SEL, 0));
        put(at + 8, regscan.get_param_value(NPCF_PARAMETER_CNTR_SEL, 1));
        describe(text, "ret_path_sel", regscan.get_param_value(NPCF_PARAMETER_RET_PATH_SEL, 0));
        describe(text, "cntr_sel0", regscan.get_param_value(NPCF_PARAMETER_CNTR_SEL, 0));
        describe(text, "cntr_sel1", regscan.get_param_value(NPCF_PARAMETER_CNTR_SEL, 1));
        at += REGSCAN_PART_BYTES;
      }
      const float delay = static_cast<float>(address[CNOC_DELAY]);
      const auto low =
          static_cast<std::uint32_t>(max1 - static_cast<std::int64_t>(std::round(clocks.f1 * delay / PS_PER_US)));
      const auto high =
          static_cast<std::uint32_t>(max2 - static_cast<std::int64_t>(std::round(clocks.f2 * delay / PS_PER_US)));
      write_common(at, *array, sector_gen, index, low | high << 8, text);
      msg_vdebug(MSG_D_MED, "%s", text.c_str());

      // The sectors of the upper columns go last, row by row, each row from its highest column down.
      const bool upper = upper_columns_last && address[CNOC_X] >= HALF_COLUMNS;
      const std::size_t before_end = upper ? row_uppers : uppers;
      frames.insert(frames.end() - static_cast<std::ptrdiff_t>(before_end), std::move(frame));
      row_uppers += upper ? 1 : 0;
      uppers += upper ? 1 : 0;
    }
  }
  return frames;
}

std::vector<FBGEN_FRAME> FBGEN_OV_SSM_PARAMS_MGR::make_frames() {
  // The small devices have their own block, which the firmware's size does not bind.
  FBGEN_ASSERT(!m_regscan_part || m_lsm_blk_param_size == FW_LSM_PARAM_SIZE,
               "Mismatch in lsm param size: m_lsm_blk_param_size (%d bytes) != fw_lsm_param_size (%d bytes)",
               m_lsm_blk_param_size, FW_LSM_PARAM_SIZE);
  const std::uint32_t mode = mgr_param().fw_frame_mode;
  msg_require(mode < FBGEN_OV_FW_TYPE_MAX, "fw_type >= 0 && fw_type < FBGEN_OV_FW_TYPE_MAX");
  switch (mode) {
    case FBGEN_OV_LSM_FW:
      return create_lsm_params_frames();
    case FBGEN_OV_IO_FW:
      return create_placeholder_frames(NPCF_BLOCK_IO_ARRAY, 16, true);
    case FBGEN_OV_UIB_FW:
      return create_placeholder_frames(NPCF_BLOCK_UIB_ARRAY, 4, false);
    default:
      return {};
  }
}
