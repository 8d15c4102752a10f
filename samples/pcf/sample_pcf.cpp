#include "pcf/sample_pcf.h"

#include <algorithm>
#include <array>

#include "cvtl_bits.h"
#include "gen_string.h"

namespace {

// What the sector files of a family are called, and what they say of themselves.
struct SECTOR_NAMING {
  NPCF_FAMILY_TYPE family;
  const char* family_prefix;
  const char* device_prefix;
  const char* type_1;
  NPCF_FAMILY_TYPE sector_family;
  NPCF_DEVICE_TYPE sector_device;
};

constexpr std::array SECTOR_NAMINGS{
    SECTOR_NAMING{NPCF_FAMILY_ORVIK, "orvik_", "ov_", "cl", NPCF_FAMILY_ORVIK_SECTOR, NPCF_DEVICE_OV_SECTOR},
    SECTOR_NAMING{NPCF_FAMILY_BRISMARK, "brismark_", "bk_", "fs", NPCF_FAMILY_BRISMARK_SECTOR, NPCF_DEVICE_BK_SECTOR},
    SECTOR_NAMING{NPCF_FAMILY_SELVANE, "selvane_", "se_", "cbssm", NPCF_FAMILY_SELVANE_SECTOR, NPCF_DEVICE_SE_SECTOR},
};

SECTOR_NAMING naming_of(NPCF_FAMILY_TYPE family) {
  const auto found = std::ranges::find(SECTOR_NAMINGS, family, &SECTOR_NAMING::family);
  return found != SECTOR_NAMINGS.end() ? *found : SECTOR_NAMING{family, "", "", "", family, NPCF_DEVICE_DUMMY1};
}

// "sector_" for SECTOR_ARRAY.
std::string array_prefix(NPCF_BLOCK_TYPE array) {
  const std::string_view name = NPCF_BLOCK_TYPE_NAMES[array];
  return stl_tolower(name.substr(0, name.find('_') + 1));
}

template <typename RECORD>
void put(std::vector<RECORD>& records, RECORD record) {
  std::erase_if(records,
                [&](const RECORD& old) { return old.block_type == record.block_type && old.type == record.type; });
  records.push_back(std::move(record));
}

}  // namespace

NPCF_OB_DATA sample_option(NPCF_OB_DATA_TYPE type, std::uint32_t bit_index, std::uint32_t bit_size,
                           std::uint64_t value) {
  NPCF_OB_DATA option{.type = type, .bit_index = bit_index, .bit_size = bit_size, .data_bits = bit_size};
  option.data.resize(cvtl_bytes_for_bits(bit_size));
  for (std::uint8_t& byte : option.data) {
    byte = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return option;
}

NPCF_DYN_DATA sample_dyn_data(NPCF_DYN_DATA_TYPE type, std::uint32_t bit_size, std::vector<NPCF_OB_DATA> options) {
  return {.type = type, .bit_size = bit_size, .mask = 0xFFFFFFFF, .options = std::move(options)};
}

// SAMPLE_FAMILY_PCF

SAMPLE_FAMILY_PCF::SAMPLE_FAMILY_PCF(NPCF_FAMILY_TYPE family, std::uint32_t data_width)
    : m_info{.family_type = family, .config_data_width = data_width} {}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::block(NPCF_BLOCK_DESCRIPTOR descriptor) {
  m_info.blocks.push_back(std::move(descriptor));
  return *this;
}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::static_block(NPCF_BLOCK_TYPE type, std::uint32_t words,
                                                   std::vector<NPCF_DYN_DATA> dyn_data) {
  return block({.type = type, .is_static = true, .config_words = words, .dyn_data = std::move(dyn_data)});
}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::data_block(NPCF_BLOCK_TYPE type, const NPCF_FRAME_DESCRIPTION& frame,
                                                 std::vector<NPCF_INSTRUCTION> instructions) {
  return block({.type = type, .frame = frame, .instructions = std::move(instructions)});
}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::sector_headers() {
  const std::vector<NPCF_OB_DATA> cnoc{
      sample_option(NPCF_OB_DATA_CNOC_HDR_LEN, 0, 14),      sample_option(NPCF_OB_DATA_CNOC_HDR_SRC, 14, 2),
      sample_option(NPCF_OB_DATA_CNOC_HDR_MSG_TYPE, 16, 4), sample_option(NPCF_OB_DATA_CNOC_HDR_X, 20, 6),
      sample_option(NPCF_OB_DATA_CNOC_HDR_Y, 26, 6),
  };
  const std::vector<NPCF_OB_DATA> cnt{
      sample_option(NPCF_OB_DATA_CNT_HDR_WRITE_OP, 0, 4), sample_option(NPCF_OB_DATA_CNT_HDR_LEN, 4, 12),
      sample_option(NPCF_OB_DATA_CNT_HDR_AREG, 16, 4),    sample_option(NPCF_OB_DATA_CNT_HDR_RSVD, 20, 12),
      sample_option(NPCF_OB_DATA_CNT_HDR_OFFSET, 32, 32),
  };
  const std::vector<NPCF_OB_DATA> eram{
      sample_option(NPCF_OB_DATA_ERAM_HDR_ADDR, 0, 8),
      sample_option(NPCF_OB_DATA_ERAM_HDR_CMD, 8, 8),
      sample_option(NPCF_OB_DATA_ERAM_HDR_SIZE, 16, 16),
      sample_option(NPCF_OB_DATA_ERAM_HDR_RESERVED, 32, 32),
  };
  return static_block(NPCF_BLOCK_CNOC_HEADER, 1, {sample_dyn_data(NPCF_DYN_DATA_CNOC_HEADER, 32, cnoc)})
      .static_block(NPCF_BLOCK_CNT_HEADER, 2, {sample_dyn_data(NPCF_DYN_DATA_CNT_HEADER, 64, cnt)})
      .static_block(NPCF_BLOCK_ERAM_HEADER, 2, {sample_dyn_data(NPCF_DYN_DATA_ERAM_HEADER, 64, eram)});
}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::bbus_header() {
  const std::vector<NPCF_OB_DATA> bbus{
      sample_option(NPCF_OB_DATA_BBUS_HDR_SDL, 0, 20), sample_option(NPCF_OB_DATA_BBUS_HDR_CH, 20, 4),
      sample_option(NPCF_OB_DATA_BBUS_HDR_OP, 24, 4),  sample_option(NPCF_OB_DATA_BBUS_HDR_TYPE, 28, 2),
      sample_option(NPCF_OB_DATA_BBUS_HDR_ACK, 30, 2),
  };
  return static_block(NPCF_BLOCK_BBUS_HEADER, 1, {sample_dyn_data(NPCF_DYN_DATA_BBUS_HEADER, 32, bbus)});
}

SAMPLE_FAMILY_PCF& SAMPLE_FAMILY_PCF::top_level_headers() {
  const std::vector<NPCF_OB_DATA> comp{
      sample_option(NPCF_OB_DATA_COMP_HDR_ULEN, 0, 14), sample_option(NPCF_OB_DATA_COMP_HDR_FRTYPE, 14, 2),
      sample_option(NPCF_OB_DATA_COMP_HDR_CH, 16, 5),   sample_option(NPCF_OB_DATA_COMP_HDR_THR, 21, 3),
      sample_option(NPCF_OB_DATA_COMP_HDR_S4, 24, 1),   sample_option(NPCF_OB_DATA_COMP_HDR_CHEXT, 25, 4),
      sample_option(NPCF_OB_DATA_COMP_HDR_BANK, 29, 3),
  };
  return sector_headers()
      .static_block(NPCF_BLOCK_COMP_FRAME_HDR, 2, {sample_dyn_data(NPCF_DYN_DATA_COMP_FRAME_HDR, 64, comp)})
      .static_block(NPCF_BLOCK_ACTION_HDR, 2)
      .static_block(NPCF_BLOCK_SECTOR_GROUP_ACTION, 4)
      .static_block(NPCF_BLOCK_SECTOR_GROUP_HALF, 3)
      .static_block(NPCF_BLOCK_DC_THREAD_PARAMS, 10);
}

void SAMPLE_FAMILY_PCF::write(const std::string& path, PB_FORM form) const {
  sample_write_pcf(path, {.family_info = m_info}, form);
}

// SAMPLE_DEVICE_PCF

SAMPLE_DEVICE_PCF::SAMPLE_DEVICE_PCF(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device)
    : m_info{.family_type = family, .device_type = device} {
  parameter(NPCF_BLOCK_UNDEFINED, NPCF_PARAMETER_ENABLE_FBGEN, {1});
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::parameter(NPCF_BLOCK_TYPE block, NPCF_PARAMETER_TYPE type,
                                                const std::vector<std::uint32_t>& values) {
  NPCF_PARAMETER record{.block_type = block, .type = type};
  for (const std::uint32_t value : values) {
    record.entries.push_back({.value = value, .offset = record.count++});
  }
  put(m_info.parameters, std::move(record));
  return *this;
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::named_parameter(
    NPCF_BLOCK_TYPE block, NPCF_PARAMETER_TYPE type,
    const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  NPCF_PARAMETER record{.block_type = block, .type = type};
  for (const auto& [name, value] : entries) {
    record.entries.push_back({.value = value, .offset = record.count++, .name = name});
  }
  put(m_info.parameters, std::move(record));
  return *this;
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type, std::uint32_t width,
                                               std::vector<std::uint32_t> values) {
  put(m_info.arguments, {block, type, width, std::make_shared<std::vector<std::uint32_t>>(std::move(values)), nullptr});
  return *this;
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::byte_argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type, std::uint32_t width,
                                                    std::vector<std::uint8_t> values) {
  put(m_info.arguments, {block, type, width, nullptr, std::make_shared<std::vector<std::uint8_t>>(std::move(values))});
  return *this;
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::row_argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type,
                                                   std::vector<std::uint32_t> row) {
  const auto width = static_cast<std::uint32_t>(row.size());
  return argument(block, type, width, std::move(row));
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::two_d_layout(NPCF_BLOCK_TYPE block, std::uint32_t rows,
                                                   std::uint32_t frames_per_row, std::vector<std::uint32_t> ip_types) {
  return argument(block, NPCF_ARGUMENT_DC_IP_LENGTH, 1, {SAMPLE_IP_BITS.begin(), SAMPLE_IP_BITS.end()})
      .argument(block, NPCF_ARGUMENT_DC_S4_IP_LENGTH, 1, {SAMPLE_IP_S4_BITS.begin(), SAMPLE_IP_S4_BITS.end()})
      .argument(block, NPCF_ARGUMENT_BROW_SIZE, 1, {rows})
      .argument(block, NPCF_ARGUMENT_BROW_FRAME_SIZE, 1, {frames_per_row})
      .argument(block, NPCF_ARGUMENT_IP_INFO, 1, std::move(ip_types));
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::option_override(NPCF_OB_DATA option) {
  m_info.option_overrides.push_back(std::move(option));
  return *this;
}

SAMPLE_DEVICE_PCF& SAMPLE_DEVICE_PCF::s4_list(S4_SII_LIST list) {
  m_info.m_s4_s2_list_size = static_cast<std::uint32_t>(list.size());
  m_info.m_s4_s2_list = std::make_shared<S4_SII_LIST>(std::move(list));
  return *this;
}

void SAMPLE_DEVICE_PCF::write(const std::string& path, PB_FORM form) const {
  sample_write_pcf(path, {.device_info = m_info}, form);
}

// SAMPLE_PCF_SET

SAMPLE_PCF_SET::SAMPLE_PCF_SET(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, std::uint32_t data_width)
    : m_family(family, data_width),
      m_device(family, device),
      m_family_file(stl_tolower(NPCF_FAMILY_TYPE_NAMES[family]) + "_family_npcf"),
      m_device_file(stl_tolower(NPCF_DEVICE_TYPE_NAMES[device])) {}

SAMPLE_PCF_SET& SAMPLE_PCF_SET::family_file(std::string name) {
  m_family_file = std::move(name);
  return *this;
}

SAMPLE_PCF_SET& SAMPLE_PCF_SET::device_file(std::string name) {
  m_device_file = std::move(name);
  return *this;
}

SAMPLE_PCF_SET& SAMPLE_PCF_SET::add_array(std::uint32_t columns, std::uint32_t rows, NPCF_BLOCK_TYPE array) {
  const std::vector<std::uint32_t> types(std::size_t{columns} * rows, array == NPCF_BLOCK_SECTOR_ARRAY ? 1 : 0);
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      addresses.insert(addresses.end(), {x + 1, y + 3, 0, 0});
    }
  }
  m_family.block({.type = array});
  m_device.parameter(array, NPCF_PARAMETER_ARRAY_COUNT, {columns, rows})
      .parameter(array, NPCF_PARAMETER_ARRAY_TYPE, types)
      .argument(array, NPCF_ARGUMENT_CNOC_ADDRESSES, 4, std::move(addresses));
  sector_family(array);
  sector_device(array);
  return *this;
}

SAMPLE_FAMILY_PCF& SAMPLE_PCF_SET::sector_family(NPCF_BLOCK_TYPE array) {
  const SECTOR_NAMING naming = naming_of(m_family.info().family_type);
  const std::string file = naming.family_prefix + array_prefix(array) + "family_npcf";
  return m_sector_families.try_emplace(file, naming.sector_family, m_family.info().config_data_width).first->second;
}

SAMPLE_DEVICE_PCF& SAMPLE_PCF_SET::sector_device(NPCF_BLOCK_TYPE array) {
  return sector_device(array == NPCF_BLOCK_SECTOR_ARRAY ? naming_of(m_family.info().family_type).type_1 : "1", array);
}

SAMPLE_DEVICE_PCF& SAMPLE_PCF_SET::sector_device(const std::string& type_name, NPCF_BLOCK_TYPE array) {
  const SECTOR_NAMING naming = naming_of(m_family.info().family_type);
  const bool revision_a = naming.family == NPCF_FAMILY_BRISMARK && m_device.info().device_type == NPCF_DEVICE_BK6;
  const std::string prefix = array == NPCF_BLOCK_AIB_ARRAY ? "" : revision_a ? "bk_reva_" : naming.device_prefix;
  const std::string file = prefix + array_prefix(array) + type_name;
  return m_sector_devices.try_emplace(file, naming.sector_family, naming.sector_device).first->second;
}

void SAMPLE_PCF_SET::write(const std::string& directory, PB_FORM form) const {
  const std::string folder = directory + "/";
  m_family.write(folder + m_family_file, form);
  m_device.write(folder + m_device_file, form);
  for (const auto& [file, family] : m_sector_families) {
    family.write(folder + file, form);
  }
  for (const auto& [file, device] : m_sector_devices) {
    device.write(folder + file, form);
  }
}
