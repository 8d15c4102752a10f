#include "blocks/fbgen_sblock.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "blocks/fbgen_gen.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_sblock");

namespace {

constexpr std::size_t DWORD_BYTES = 4;
constexpr std::uint32_t DWORD_BITS = 32;

std::array<std::uint8_t, DWORD_BYTES> little_endian(std::uint32_t value) {
  std::array<std::uint8_t, DWORD_BYTES> bytes;
  FBGEN_UTIL::write_dword_safely(value, bytes.data());
  return bytes;
}

std::uint64_t field_key(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn) { return std::uint64_t{dyn} << 32 | option; }

bool holds_bits(const NPCF_OB_DATA* option) { return option != nullptr && option->bit_size > 0; }

}  // namespace

FBGEN_SBLOCK::FBGEN_SBLOCK(std::uint32_t id, bool has_crc, std::uint32_t config_words, bool fill_ones, FBGEN_GEN* gen)
    : FBGEN_BLOCK(id, gen),
      m_data(DWORD_BYTES * config_words, fill_ones ? 0xFF : 0x00),
      m_has_crc(has_crc),
      m_fill_ones(fill_ones) {}

void FBGEN_SBLOCK::set_records(std::span<const NPCF_CONST_DATA> const_data, std::span<NPCF_DYN_DATA> dyn_data) {
  clean_up();
  m_const_data = const_data;
  m_dyn_data = dyn_data;
  for (const NPCF_DYN_DATA& dyn : m_dyn_data) {
    FBGEN_ASSERT(dyn.type < NPCF_DYN_DATA_MAX, "Unrecognized Dynamic Data type");
    const bool first_of_type = get_dyn_data(dyn.type) == &dyn;
    for (const NPCF_OB_DATA& option : dyn.options) {
      FBGEN_ASSERT(option.type < NPCF_OB_DATA_MAX, "Unrecognized OB Data type");
      if (first_of_type) {
        m_fields.try_emplace(field_key(option.type, dyn.type), FIELD{&dyn, &option});
      }
    }
  }
}

std::unique_ptr<FBGEN_SBLOCK> FBGEN_SBLOCK::clone() const {
  const auto words = static_cast<std::uint32_t>(m_data.size() / DWORD_BYTES);
  auto copy = std::make_unique<FBGEN_SBLOCK>(m_block_type, m_has_crc, words, m_fill_ones, m_parent);
  copy->set_records(m_const_data, m_dyn_data);
  return copy;
}

void FBGEN_SBLOCK::clean_up() {
  m_const_data = {};
  m_dyn_data = {};
  m_fields.clear();
  m_shadow_masks.clear();
  m_links.clear();
}

// Finding records

NPCF_DYN_DATA* FBGEN_SBLOCK::get_dyn_data(NPCF_DYN_DATA_TYPE dyn) const {
  const auto found = std::ranges::find(m_dyn_data, dyn, &NPCF_DYN_DATA::type);
  return found == m_dyn_data.end() ? nullptr : &*found;
}

NPCF_DYN_DATA* FBGEN_SBLOCK::get_dyn_data_by_name(const std::string& dyn) const {
  const auto type = NPCF_MANAGER::find<NPCF_DYN_DATA_TYPE>(NPCF_ENUM_TYPE_DYN_DATA, dyn);
  return type ? get_dyn_data(*type) : nullptr;
}

FBGEN_SBLOCK::FIELD FBGEN_SBLOCK::find_field(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn) const {
  const auto found = m_fields.find(field_key(option, dyn));
  return found == m_fields.end() ? FIELD{} : found->second;
}

FBGEN_SBLOCK::FIELD FBGEN_SBLOCK::find_field(const std::string& option, const std::string& dyn) const {
  const auto option_type = NPCF_MANAGER::find<NPCF_OB_DATA_TYPE>(NPCF_ENUM_TYPE_OB_DATA, option);
  const auto dyn_type = NPCF_MANAGER::find<NPCF_DYN_DATA_TYPE>(NPCF_ENUM_TYPE_DYN_DATA, dyn);
  return option_type && dyn_type ? find_field(*option_type, *dyn_type) : FIELD{};
}

const NPCF_OB_DATA* FBGEN_SBLOCK::get_ob_data(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn) const {
  return find_field(option, dyn).option;
}

const NPCF_OB_DATA* FBGEN_SBLOCK::get_ob_data_by_name(const std::string& option, const std::string& dyn) const {
  return find_field(option, dyn).option;
}

std::uint32_t FBGEN_SBLOCK::get_dyn_value_size(const std::string& dyn) const {
  const NPCF_DYN_DATA* record = get_dyn_data_by_name(dyn);
  return record == nullptr ? 0 : record->bit_size;
}

std::uint32_t FBGEN_SBLOCK::get_option_size(const std::string& option, const std::string& dyn) const {
  const NPCF_OB_DATA* record = get_ob_data_by_name(option, dyn);
  return record == nullptr ? 0 : record->bit_size;
}

std::uint32_t FBGEN_SBLOCK::get_option_index(const std::string& option, const std::string& dyn) const {
  const NPCF_OB_DATA* record = get_ob_data_by_name(option, dyn);
  return record == nullptr ? 0 : record->bit_index;
}

std::uint32_t FBGEN_SBLOCK::get_option_info(const std::string& option, const std::string& dyn, std::uint32_t& index,
                                            std::uint32_t& second, std::uint32_t& size) const {
  const NPCF_OB_DATA* record = get_ob_data_by_name(option, dyn);
  index = record == nullptr ? 0 : record->bit_index;
  second = record == nullptr ? 0 : record->second_position;
  size = record == nullptr ? 0 : record->bit_size;
  return size;
}

// Placing values

// Calls copy(bit of the value, bit of the image, count) for the bits from `offset` on, as far as the dynamic data goes,
// and answers how many they were. A dynamic data that fills whole words takes one call, any other one for each bit.
template <typename COPY>
std::uint32_t FBGEN_SBLOCK::for_each_run(const NPCF_DYN_DATA& dyn, std::uint32_t offset, std::uint32_t bits,
                                         const char* outside_text, COPY copy) const {
  const std::uint32_t count = std::min(bits, dyn.bit_size - std::min(offset, dyn.bit_size));
  if (count == 0) {
    return 0;
  }
  const std::uint32_t word_bytes = get_config_data_bytes();
  const std::uint64_t image_bits = 8 * m_data.size();
  const bool whole_words = static_cast<std::uint32_t>(std::popcount(dyn.mask)) == get_config_data_width();
  if (whole_words && !dyn.scattered && count == bits) {
    const std::uint64_t start = std::uint64_t{dyn.word_index} * word_bytes * 8 + dyn.bit_offset + offset;
    FBGEN_ASSERT(start + count <= image_bits, outside_text);
    copy(0, start, count);
    return count;
  }
  std::array<std::uint16_t, DWORD_BITS> columns;
  const auto column_count = static_cast<std::uint16_t>(FBGEN_UTIL::get_mask_idx(columns.data(), dyn.mask));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t position =
        FBGEN_UTIL::get_bit_location_in_region(word_bytes, m_data.size(), dyn.word_index, dyn.bit_offset, dyn.bit_size,
                                               column_count, columns.data(), dyn.scattered, offset + i);
    FBGEN_ASSERT(position < image_bits, outside_text);
    copy(i, position, 1);
  }
  return count;
}

std::uint32_t FBGEN_SBLOCK::write_value(const NPCF_DYN_DATA& dyn, const std::uint8_t* value, std::uint32_t offset,
                                        std::uint32_t bits, std::uint8_t* image) {
  std::uint8_t* target = image == nullptr ? m_data.data() : image;
  return for_each_run(dyn, offset, bits, "dest_base_address < m_block_length",
                      [&](std::size_t value_bit, std::size_t image_bit, std::size_t count) {
                        FBGEN_UTIL::bit_copy(value, value_bit, target, image_bit, count);
                      });
}

std::uint32_t FBGEN_SBLOCK::read_value(const NPCF_DYN_DATA& dyn, std::uint8_t* value, std::uint32_t offset,
                                       std::uint32_t bits) const {
  return for_each_run(dyn, offset, bits, "src_base_address < m_block_length",
                      [&](std::size_t value_bit, std::size_t image_bit, std::size_t count) {
                        FBGEN_UTIL::bit_copy(m_data.data(), image_bit, value, value_bit, count);
                      });
}

std::uint32_t FBGEN_SBLOCK::write_dyn_value(const std::string& dyn, const std::uint8_t* value, std::uint32_t offset,
                                            std::uint32_t bits, std::uint8_t* image) {
  const NPCF_DYN_DATA* record = get_dyn_data_by_name(dyn);
  return record == nullptr ? 0 : write_value(*record, value, offset, bits, image);
}

std::uint32_t FBGEN_SBLOCK::read_dyn_value(const std::string& dyn, std::uint8_t* value, std::uint32_t offset,
                                           std::uint32_t bits) const {
  const NPCF_DYN_DATA* record = get_dyn_data_by_name(dyn);
  return record == nullptr ? 0 : read_value(*record, value, offset, bits);
}

std::uint32_t FBGEN_SBLOCK::write_option_bits(const std::string& option, const std::string& dyn,
                                              const std::uint8_t* value, std::uint32_t bits, std::uint8_t* image) {
  const FIELD field = find_field(option, dyn);
  if (!holds_bits(field.option)) {
    return FBGEN_OPTION_NOT_FOUND;
  }
  if (bits > field.option->bit_size) {
    return FBGEN_OPTION_TOO_WIDE;
  }
  write_value(*field.dyn, value, field.option->bit_index, bits, image);
  return FBGEN_NO_ERROR;
}

std::uint32_t FBGEN_SBLOCK::read_option_bits(const std::string& option, const std::string& dyn, std::uint8_t* value,
                                             std::uint32_t bits) const {
  const FIELD field = find_field(option, dyn);
  return holds_bits(field.option) ? read_value(*field.dyn, value, field.option->bit_index, bits) : 0;
}

FBGEN_OPTION_STATUS FBGEN_SBLOCK::write_field(NPCF_OB_DATA_TYPE option, NPCF_DYN_DATA_TYPE dyn, std::uint32_t value,
                                              std::uint8_t* image) {
  const FIELD field = find_field(option, dyn);
  if (!holds_bits(field.option)) {
    return FBGEN_OPTION_NOT_FOUND;
  }
  FBGEN_ASSERT(field.option->bit_size <= DWORD_BITS, "field_bits <= 32");
  write_value(*field.dyn, little_endian(value).data(), field.option->bit_index, field.option->bit_size, image);
  return FBGEN_NO_ERROR;
}

// Processing

bool FBGEN_SBLOCK::set_option_shadow_mask(const std::string& dyn, const std::uint8_t* mask, std::uint32_t bits) {
  return msg_guard([&] {
    if (const NPCF_DYN_DATA* record = get_dyn_data_by_name(dyn)) {
      msg_require(bits > 0, "bit_size > 0");
      FBGEN_ASSERT(mask != nullptr, "mask != nullptr");
      m_shadow_masks.try_emplace(record, mask, cvtl_bytes_for_bits(bits));
      m_shadow_bits = bits;
    }
  });
}

bool FBGEN_SBLOCK::is_shadowed(const NPCF_DYN_DATA& dyn, const NPCF_OB_DATA& option) const {
  const auto found = m_shadow_masks.find(&dyn);
  if (found == m_shadow_masks.end() || option.bit_index >= m_shadow_bits) {
    return false;
  }
  const std::span<const std::uint8_t> mask = found->second;
  return std::uint64_t{option.bit_index} + option.bit_size <= 8 * mask.size() &&
         FBGEN_UTIL::all_bits_set(mask.data(), option.bit_index, option.bit_size);
}

bool FBGEN_SBLOCK::process(bool) {
  if (m_skip_processing) {
    return true;
  }
  const bool constants_fit = process_constants();
  if (constants_fit) {
    process_dyn();
  }
  crc_update();
  return constants_fit;
}

bool FBGEN_SBLOCK::process_constants() {
  FBGEN_ASSERT(get_config_data_width() > 0, "data_width > 0");
  for (const NPCF_CONST_DATA& constant : m_const_data) {
    // A constant is a 32-bit word, and is placed as one whatever the width.
    const std::size_t index = constant.word_index;
    if (get_config_data_bytes() * index >= m_data.size() || DWORD_BYTES * (index + 1) > m_data.size()) {
      return false;
    }
    FBGEN_UTIL::write_dword_safely(constant.value, &m_data[DWORD_BYTES * index]);
  }
  return true;
}

void FBGEN_SBLOCK::process_dyn() {
  for (const NPCF_DYN_DATA& dyn : m_dyn_data) {
    // A type has one place in the image: that of its first record.
    const NPCF_DYN_DATA& place = *get_dyn_data(dyn.type);
    for (const NPCF_OB_DATA& option : dyn.options) {
      if (is_shadowed(dyn, option)) {
        continue;
      }
      std::uint32_t bits = 0;
      const std::uint8_t* value = option.get_data(bits);
      write_value(place, value, option.bit_index, bits, nullptr);
      if (option.link != 0) {
        m_links.try_emplace(&dyn, &option);
      }
    }
  }
}

void FBGEN_SBLOCK::update_links() {
  for (const auto& [dyn, option] : m_links) {
    update_link(*get_dyn_data(dyn->type), *option);
  }
}

void FBGEN_SBLOCK::update_link(const NPCF_DYN_DATA& dyn, const NPCF_OB_DATA& option) {
  const std::uint32_t first = option.link & 0xFF;  // counted from 1
  const std::uint32_t last = first + (option.link >> 16);
  FBGEN_ASSERT(first > 0, "lblock > 0");
  FBGEN_ASSERT(m_parent != nullptr, "gen != nullptr");
  if (last > m_parent->max_block_index()) {
    return;
  }
  std::uint32_t bytes = 0;
  for (std::uint32_t number = first; number <= last; ++number) {
    bytes += m_parent->get_block_by_index(number - 1)->get_block_size();
  }
  FBGEN_ASSERT(get_config_data_bytes() != 0, "config_bytes != 0");
  FBGEN_ASSERT(option.data_bits <= DWORD_BITS, "link_bits <= 32");
  write_value(dyn, little_endian(bytes / get_config_data_bytes()).data(), option.bit_index, option.data_bits, nullptr);
}

void FBGEN_SBLOCK::crc_update() {
  if (m_has_crc) {
    const std::uint16_t crc = FBGEN_UTIL::calculate_crc16(m_data.data(), 0, 8 * m_data.size(), FBGEN_CRC16_START);
    m_crc_word = FBGEN_UTIL::trailer_word(m_random_filler, crc);
  }
}

// The image

std::uint32_t FBGEN_SBLOCK::get_block_size() const {
  return static_cast<std::uint32_t>(m_data.size() + (m_has_crc ? DWORD_BYTES : 0));
}

void FBGEN_SBLOCK::read_block_data(std::uint8_t* out) const {
  out = std::copy(m_data.begin(), m_data.end(), out);
  if (m_has_crc) {
    FBGEN_UTIL::write_dword_safely(m_crc_word, out);
  }
}

std::uint32_t FBGEN_SBLOCK::get_dword_data(std::uint32_t index) const {
  FBGEN_ASSERT(DWORD_BYTES * index < m_data.size(), "offset * sizeof(DWORD) < m_block_length");
  return FBGEN_UTIL::get_dword_from_address(&m_data[DWORD_BYTES * index]);
}

bool FBGEN_SBLOCK::invert_byte_data(std::uint32_t byte, int&) {
  return msg_guard([&] {
    msg_require(byte < m_data.size(), "offset < m_block_length");
    m_data[byte] ^= 0xFF;
  });
}

void FBGEN_SBLOCK::dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const {
  FBGEN_UTIL::dump_piece(out, format, m_data, MORVIK::fmt_sprintf("%s  - %d Bytes", type_name(), get_block_size()));
  if (m_has_crc) {
    FBGEN_UTIL::dump_piece(out, format, little_endian(m_crc_word), "");
  }
}
