// The records with which a host sets up the device's decompressor.
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "generator/fbgen_base.h"
#include "prediction/fbgen_ov_2d_engine.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_base");

namespace {

constexpr std::uint32_t IP_OFFSET_UNIT = 8;

// The row-history geometry that the 2D engines work with, as the decompressor takes it.
constexpr std::array<std::uint32_t, 2> PLAIN_LAYOUT_2D_PRED_SETTINGS{0x00038284, 0};
constexpr std::array<std::uint32_t, 2> FOUR_CNOC_2D_PRED_SETTINGS{0x00080012, 0x32651034};

constexpr std::array<std::uint32_t, 12> OV_S4_SETUP{
    0x1EF01EF0, 0x03DEF00F, 0x03DEF1E0, 0xFFFF0FFF, 0xFFFFFFFF, 0x03DE00FF,
    0x00000000, 0x00000000, 0x30303030, 0x20283030, 0x30302020, 0x20181010,
};
// The core's length and start, then up to 32 masks.
using BK_S4_SETUP = std::array<std::uint32_t, 34>;

constexpr std::uint32_t DECOMP_SETUP_ACTION = 0x15;
constexpr std::uint32_t DECOMP_SETUP_SIZE = 24;
constexpr std::uint32_t DECOMP_SETUP_LONG_SIZE = 40;

enum DECOMP_DATA_KIND : std::uint32_t {
  DECOMP_DATA_CODEBOOK = 2,
  DECOMP_DATA_2D_SETUP = 4,
  DECOMP_DATA_2D_LIBS = 8,
};

constexpr std::uint32_t CODEBOOK_ENTRY_SIZE = 8;
constexpr std::uint32_t BK_GZIP_MORVIK_CODEBOOK_SIZE = 256 * CODEBOOK_ENTRY_SIZE;
// Followed by a block type's name, it names that type's codebook in the sector array.
constexpr std::string_view CODEBOOK_PREFIX = "GZIP_MORVIK_LITERALS_";

std::vector<std::uint8_t> little_endian(std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> bytes(words.size_bytes());
  std::uint8_t* at = bytes.data();
  for (const std::uint32_t word : words) {
    at = FBGEN_UTIL::write_dword_safely(word, at);
  }
  return bytes;
}

std::uint32_t first_value(const FBGEN_BLOCK_CONFIG& config, NPCF_ARGUMENT_TYPE type) {
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(type);
  FBGEN_ASSERT(!rows.empty(), "arg != nullptr");
  FBGEN_ASSERT(rows.width() == 1, "width == 1");
  return rows[0][0];
}

BK_S4_SETUP brismark_s4_setup(const FBGEN_GEN& gen) {
  const auto* eblock = gen.find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY);
  FBGEN_ASSERT(eblock != nullptr, "eblock != nullptr");
  const FBGEN_BLOCK_CONFIG& config = eblock->config();
  BK_S4_SETUP words{first_value(config, NPCF_ARGUMENT_CORE_IP_LENGTH),
                    first_value(config, NPCF_ARGUMENT_CORE_IP_START)};

  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_S4_HW_MASK) != nullptr, "arg != nullptr");
  const NPCF_ROWS<std::uint32_t> masks = config.get_rows(NPCF_ARGUMENT_S4_HW_MASK);
  const std::span<std::uint32_t> mask_words = std::span(words).subspan(2);
  FBGEN_ASSERT(masks.width() == 2, "width == 2");
  FBGEN_ASSERT(masks.size() <= mask_words.size(), "bytes_written <= m_s4_setup_size");
  for (std::size_t i = 0; i < masks.size(); ++i) {
    mask_words[i] = masks[i][1] << 16 | (masks[i][0] & 0xFFFF);
  }
  return words;
}

// Where a block type's codebook is, if it has one.
struct CODEBOOK_PLACE {
  const FBGEN_BLOCK_CONFIG* config;
  NPCF_PARAMETER_TYPE parameter;

  std::string name() const { return std::string(NPCF_PARAMETER_TYPE_NAMES[parameter]); }
  std::uint64_t size() const { return std::uint64_t{config->get_param_size(parameter)} * CODEBOOK_ENTRY_SIZE; }
};

const FBGEN_BLOCK_CONFIG& sector_codebooks(const FBGEN_GEN& gen) {
  const auto* eblock = gen.find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY);
  msg_require(eblock, "eblock != nullptr");
  return eblock->config();
}

// A data block holds its own codebook. Those of the sectors' blocks are held once, by the array.
std::optional<CODEBOOK_PLACE> find_codebook(const FBGEN_GEN& gen, std::uint32_t type) {
  if (const auto* dblock = gen.find_block_as<FBGEN_DBLOCK>(static_cast<NPCF_BLOCK_TYPE>(type))) {
    return CODEBOOK_PLACE{&dblock->config(), NPCF_PARAMETER_GZIP_MORVIK_LITERALS};
  }
  const FBGEN_BLOCK_CONFIG& config = sector_codebooks(gen);
  if (type < NPCF_BLOCK_MAX) {
    const std::string name = std::string(CODEBOOK_PREFIX).append(NPCF_BLOCK_TYPE_NAMES[type]);
    if (const auto parameter = NPCF_MANAGER::find<NPCF_PARAMETER_TYPE>(NPCF_ENUM_TYPE_PARAMETER, name)) {
      return CODEBOOK_PLACE{&config, *parameter};
    }
  }
  FBGEN_UTIL::print_error_msg("block type (%d) not found", static_cast<int>(type));
  return std::nullopt;
}

std::vector<std::uint32_t> sector_codebook_types(const FBGEN_BLOCK_CONFIG& config) {
  std::vector<std::uint32_t> types;
  for (std::uint32_t parameter = 0; parameter < NPCF_PARAMETER_MAX; ++parameter) {
    const std::string_view name = NPCF_PARAMETER_TYPE_NAMES[parameter];
    std::uint32_t type = 0;
    if (name.starts_with(CODEBOOK_PREFIX) && config.get_param(static_cast<NPCF_PARAMETER_TYPE>(parameter)) != nullptr &&
        NPCF_MANAGER::check_type_name_supported(NPCF_ENUM_TYPE_BLOCK, name.substr(CODEBOOK_PREFIX.size()), &type)) {
      types.push_back(type);
    }
  }
  return types;
}

}  // namespace

// 2D prediction

void FBGEN_GENERATOR::add_2d_engine(FBGEN_I2D_ENGINE& engine) {
  auto* listed = dynamic_cast<FBGEN_OV_2D_ENGINE*>(&engine);
  FBGEN_ASSERT(listed != nullptr, "eng != nullptr");
  if (std::ranges::find(m_2d_engines, listed) == m_2d_engines.end()) {
    m_2d_engines.push_back(listed);
  }
}

void FBGEN_GENERATOR::merge_and_create_2d_libs() {
  if (!m_2d_engines.empty()) {
    m_2d_libs = fbgen_create_2d_libs(m_2d_engines, m_mgr_param);
  }
}

bool FBGEN_GENERATOR::copy_2d_libs(std::uint8_t* addr, std::uint32_t bytes) {
  return msg_guard([&] {
    msg_require(bytes <= m_2d_libs.bytes.size(), "bytes <= m_2d_libs_size");
    FBGEN_ASSERT(addr != nullptr || bytes == 0, "addr != nullptr");
    std::copy_n(m_2d_libs.bytes.begin(), bytes, addr);
  });
}

std::uint32_t FBGEN_GENERATOR::get_ip_offset(std::uint32_t ip) {
  return m_2d_libs.offsets[std::min(ip, FBGEN_2D_LIBS::ERAM_AREA)] / IP_OFFSET_UNIT;
}

void FBGEN_GENERATOR::clear_2d_data() {
  m_2d_libs = {};
  for (FBGEN_OV_2D_ENGINE* engine : std::exchange(m_2d_engines, {})) {
    engine->unregister_from_block().reset();
  }
}

std::uint32_t FBGEN_GENERATOR::get_2d_pred_settings(std::uint32_t wrd_idx) {
  return msg_guard([&] {
    msg_require(wrd_idx == 0 || wrd_idx == 1, "wrd_idx == 0 || wrd_idx == 1");
    return (fbgen_layout_rules(m_mgr_param).four_cnoc_row_history ? FOUR_CNOC_2D_PRED_SETTINGS
                                                                  : PLAIN_LAYOUT_2D_PRED_SETTINGS)[wrd_idx];
  });
}

// S4

std::uint32_t FBGEN_GENERATOR::get_s4_setup_size() {
  switch (known_family()) {
    case NPCF_FAMILY_ORVIK:
      return sizeof(OV_S4_SETUP);
    case NPCF_FAMILY_BRISMARK:
      return sizeof(BK_S4_SETUP);
    default:
      return 0;
  }
}

bool FBGEN_GENERATOR::copy_s4_setup(std::uint8_t* addr, std::uint32_t bytes) {
  return msg_guard([&] {
    FBGEN_ASSERT(addr != nullptr && bytes > 0, "addr != nullptr && bytes > 0");
    msg_require(get_s4_setup_size() > 0, "m_s4_setup_size > 0");
    msg_require(bytes <= get_s4_setup_size(), "bytes <= m_s4_setup_size");
    if (m_s4_setup.empty()) {
      m_s4_setup =
          known_family() == NPCF_FAMILY_ORVIK ? little_endian(OV_S4_SETUP) : little_endian(brismark_s4_setup(*this));
    }
    std::copy_n(m_s4_setup.begin(), bytes, addr);
  });
}

// The decompression setup

std::uint32_t FBGEN_GENERATOR::get_decomp_setup_size(bool long_form) {
  return long_form ? DECOMP_SETUP_LONG_SIZE : DECOMP_SETUP_SIZE;
}

std::uint32_t FBGEN_GENERATOR::copy_decomp_setup(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t thread,
                                                 FBGEN_IMBLOCK_GROUP* group, std::uint32_t block_type, bool long_form) {
  return msg_guard([&] {
    FBGEN_ASSERT(addr != nullptr, "addr != nullptr");
    FBGEN_ASSERT(group == nullptr || block_type == 0, "group == nullptr || block_type == 0");
    msg_require(thread < OV_MAX_DC_THREADS, "DC thread index (%d) must be < %d", thread, OV_MAX_DC_THREADS);
    const std::uint32_t record_size = get_decomp_setup_size(long_form);
    msg_require(bytes >= record_size, "bytes >= data_size");

    const auto [kind, data_size] = group != nullptr ? std::pair(DECOMP_DATA_2D_SETUP, group->get_2d_setup_size(thread))
                                   : block_type != 0
                                       ? std::pair(DECOMP_DATA_CODEBOOK, get_morvik_codebook_size(block_type))
                                       : std::pair(DECOMP_DATA_2D_LIBS, get_2d_libs_size());
    msg_require(data_size > 0, "data_size > 0");

    const std::array<std::uint32_t, DECOMP_SETUP_LONG_SIZE / 4> words{
        DECOMP_SETUP_ACTION, record_size, cvtl_ceil_div(data_size, OV_PAGE_SIZE), thread, kind, long_form ? 1U : 0U};
    std::copy_n(little_endian(words).begin(), record_size, addr);
    // The long form only adds padding, which hosts do not count.
    return DECOMP_SETUP_SIZE;
  });
}

// Codebooks

std::uint32_t FBGEN_GENERATOR::get_morvik_codebook_size(std::uint32_t block_type) {
  return msg_guard([&]() -> std::uint32_t {
    const std::optional<CODEBOOK_PLACE> place = find_codebook(*this, block_type);
    if (!place) {
      return 0;
    }
    const std::uint64_t codebook_size = place->size();
    if (codebook_size == 0) {
      FBGEN_UTIL::print_error_msg("param size is zero for param type (%s)", place->name().c_str());
      return 0;
    }
    FBGEN_ASSERT(codebook_size >= BK_GZIP_MORVIK_CODEBOOK_SIZE, "codebook_size >= BK_GZIP_MORVIK_CODEBOOK_SIZE");
    FBGEN_ASSERT(std::in_range<std::uint32_t>(codebook_size), "codebook_size <= 0xFFFFFFFF");
    return static_cast<std::uint32_t>(codebook_size);
  });
}

std::uint32_t FBGEN_GENERATOR::copy_morvik_codebook(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t block_type,
                                                    bool low_byte) {
  return msg_guard([&]() -> std::uint32_t {
    FBGEN_ASSERT(addr != nullptr, "addr != nullptr");
    msg_require(bytes >= BK_GZIP_MORVIK_CODEBOOK_SIZE, "bytes >= BK_GZIP_MORVIK_CODEBOOK_SIZE");
    const std::optional<CODEBOOK_PLACE> place = find_codebook(*this, block_type);
    if (!place) {
      return 0;
    }
    msg_require(place->config->get_param(place->parameter), "p != nullptr");
    msg_require(place->size() <= bytes, "%s codebook size (%d) can't be greater than buffer size (%d)", place->name(),
                place->size(), bytes);
    std::uint8_t* entry = addr;
    for (const std::uint64_t value : place->config->get_param_values(place->parameter)) {
      FBGEN_UTIL::write_qword_safely(low_byte ? value & 0xFF : value << 56, entry);
      entry += CODEBOOK_ENTRY_SIZE;
    }
    return static_cast<std::uint32_t>(entry - addr);
  });
}

bool FBGEN_GENERATOR::get_morvik_codebook_types(std::vector<std::uint32_t>& types) {
  return msg_guard([&] {
    if (m_Blocks.empty()) {
      FBGEN_UTIL::print_error_msg("No blocks found");
      return;
    }
    types.clear();
    for (const auto& block : m_Blocks) {
      const auto* dblock = dynamic_cast<const FBGEN_DBLOCK*>(block.get());
      if (dblock != nullptr && dblock->config().get_param(NPCF_PARAMETER_GZIP_MORVIK_LITERALS) != nullptr) {
        types.push_back(dblock->block_type());
      }
    }
    if (types.empty()) {
      types = sector_codebook_types(sector_codebooks(*this));
    }
  });
}
