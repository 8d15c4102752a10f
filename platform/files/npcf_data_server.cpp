// Reads parameter files into records. It refuses only a broken form: whether the data makes sense is for its users to
// check.
#include <algorithm>
#include <utility>

#include "cvtl_bits.h"
#include "fio_sys.h"
#include "gen_paths.h"
#include "msg_check.h"
#include "npcf_data_export.h"
#include "parameter_file.pb.h"
#include "pb_sys.h"

namespace {

constexpr std::uint32_t MAX_FRAME_VARIANT = 0x7FFFFFFF;
constexpr std::uint32_t MAX_S4_VALUE = 3;

template <typename ENUM>
ENUM named(NPCF_ENUM_TYPE kind, const char* what, const std::string& name) {
  const std::optional<ENUM> value = NPCF_MANAGER::find<ENUM>(kind, name);
  msg_require(value, "unknown %s \"%s\"", what, name);
  return *value;
}

NPCF_BLOCK_TYPE block_named(const std::string& name) {
  return named<NPCF_BLOCK_TYPE>(NPCF_ENUM_TYPE_BLOCK, "block type", name);
}

template <typename INFO>
NPCF_FAMILY_TYPE family_of(const INFO& info) {
  return info.has_family() ? named<NPCF_FAMILY_TYPE>(NPCF_ENUM_TYPE_FAMILY, "family", info.family())
                           : NPCF_FAMILY_UNKNOWN;
}

template <typename MESSAGE, typename RECORD>
std::vector<RECORD> read_all(const google::protobuf::RepeatedPtrField<MESSAGE>& messages,
                             RECORD (*read)(const MESSAGE&)) {
  std::vector<RECORD> records;
  records.reserve(messages.size());
  for (const MESSAGE& message : messages) {
    records.push_back(read(message));
  }
  return records;
}

// Family files

NPCF_CONST_DATA read_constant(const PB::PCF::CONSTANT& constant) {
  return {.value = constant.value(), .word_index = constant.word_index()};
}

NPCF_OB_DATA read_option(const PB::PCF::OPTION& option) {
  const std::uint32_t data_bits = option.has_data_bits() ? option.data_bits() : option.bit_size();
  msg_require(option.data().size() >= cvtl_bytes_for_bits(data_bits),
              "the default of option %s is shorter than %u bits", option.type(), data_bits);
  return {
      .type = named<NPCF_OB_DATA_TYPE>(NPCF_ENUM_TYPE_OB_DATA, "option", option.type()),
      .bit_index = option.bit_index(),
      .second_position = option.second_position(),
      .bit_size = option.bit_size(),
      .link = option.link(),
      .data = {option.data().begin(), option.data().end()},
      .data_bits = data_bits,
  };
}

NPCF_DYN_DATA read_dyn_data(const PB::PCF::DYN_DATA& dyn) {
  return {
      .type = named<NPCF_DYN_DATA_TYPE>(NPCF_ENUM_TYPE_DYN_DATA, "dynamic data", dyn.type()),
      .word_index = dyn.word_index(),
      .bit_offset = dyn.bit_offset(),
      .bit_size = dyn.bit_size(),
      .mask = dyn.mask(),
      .scattered = dyn.scattered(),
      .options = read_all(dyn.options(), read_option),
  };
}

NPCF_FRAME_DESCRIPTION read_frame(const PB::PCF::FRAME& frame) {
  msg_require(frame.variant() <= MAX_FRAME_VARIANT, "the frame variant %u has more than 31 bits", frame.variant());
  return {
      .frame_type = named<NPCF_FRAME_TYPE>(NPCF_ENUM_TYPE_FRAME, "frame type", frame.type()),
      .header_words = frame.header_words(),
      .frame_words = frame.frame_words(),
      .edcrc_words = frame.edcrc_words(),
      .extra_words = frame.extra_words(),
      .reserved = frame.reserved(),
      .variant = frame.variant(),
      .crc_covers_header = frame.crc_covers_header(),
      .fill_ones = frame.fill_ones(),
  };
}

NPCF_INSTRUCTION read_instruction(const PB::PCF::INSTRUCTION& instruction) {
  return {
      .type = named<NPCF_INSTRUCTION_TYPE>(NPCF_ENUM_TYPE_INSTRUCTION, "instruction", instruction.type()),
      .word = instruction.word(),
      .with_length = instruction.with_length(),
      .core_words = instruction.core_words(),
      .core_zero = instruction.core_zero(),
      .pad_words = instruction.pad_words(),
      .pad_zero = instruction.pad_zero(),
  };
}

NPCF_BLOCK_DESCRIPTOR read_block(const PB::PCF::BLOCK& block) {
  NPCF_BLOCK_DESCRIPTOR descriptor{
      .type = block_named(block.type()),
      .is_static = block.is_static(),
      .config_words = block.config_words(),
      .has_crc = block.has_crc(),
      .fill_ones = block.fill_ones(),
  };
  descriptor.const_data = read_all(block.constants(), read_constant);
  descriptor.dyn_data = read_all(block.dyn_data(), read_dyn_data);
  if (block.has_frame()) {
    descriptor.frame = read_frame(block.frame());
  }
  descriptor.instructions = read_all(block.instructions(), read_instruction);
  return descriptor;
}

NPCF_FAMILY_INFO read_family(const PB::PCF::FAMILY_INFO& family) {
  return {
      .family_type = family_of(family),
      .config_data_width = family.data_width(),
      .blocks = read_all(family.blocks(), read_block),
  };
}

// Device files

NPCF_PARAMETER read_parameter(const PB::PCF::PARAMETER& parameter) {
  NPCF_PARAMETER record{
      .block_type = block_named(parameter.block()),
      .type = named<NPCF_PARAMETER_TYPE>(NPCF_ENUM_TYPE_PARAMETER, "parameter", parameter.type()),
      .count = parameter.has_count() ? parameter.count() : static_cast<std::uint32_t>(parameter.entries_size()),
  };
  for (const PB::PCF::ENTRY& entry : parameter.entries()) {
    const auto place = static_cast<std::uint32_t>(record.entries.size());
    record.entries.push_back({entry.value(), entry.has_offset() ? entry.offset() : place, entry.name()});
  }
  std::ranges::stable_sort(record.entries, {}, &NPCF_PARAMETER_ENTRY::offset);
  return record;
}

const auto& values_of(const PB::PCF::WORD_ROW& row) { return row.values(); }
const std::string& values_of(const std::string& row) { return row; }

// Joins the rows of `argument`, and settles the width of its record.
template <typename VALUE, typename ROWS>
std::shared_ptr<const std::vector<VALUE>> join_rows(const PB::PCF::ARGUMENT& argument, const ROWS& rows,
                                                    std::uint32_t& width) {
  if (rows.empty()) {
    return nullptr;
  }
  width = argument.has_width() ? argument.width() : static_cast<std::uint32_t>(values_of(rows[0]).size());
  auto joined = std::make_shared<std::vector<VALUE>>();
  for (const auto& row : rows) {
    const auto& values = values_of(row);
    msg_require(std::cmp_equal(values.size(), width), "argument %s has a row of %u values, not %u", argument.type(),
                values.size(), width);
    joined->insert(joined->end(), values.begin(), values.end());
  }
  return joined;
}

NPCF_ARG read_argument(const PB::PCF::ARGUMENT& argument) {
  msg_require(argument.rows().empty() || argument.byte_rows().empty(), "argument %s has rows of both kinds",
              argument.type());
  NPCF_ARG record{
      .block_type = block_named(argument.block()),
      .type = named<NPCF_ARGUMENT_TYPE>(NPCF_ENUM_TYPE_ARGUMENT, "argument", argument.type()),
      .width = argument.width(),
  };
  record.words = join_rows<std::uint32_t>(argument, argument.rows(), record.width);
  record.bytes = join_rows<std::uint8_t>(argument, argument.byte_rows(), record.width);
  return record;
}

S4_SI read_s4_record(const PB::PCF::S4_RECORD& record) {
  msg_require(record.value() <= MAX_S4_VALUE, "the S4 value %u has more than 2 bits", record.value());
  return {record.row(), record.column(), record.flag(), static_cast<std::uint8_t>(record.value())};
}

S4_SII_BIT read_s4_bit(const PB::PCF::S4_BIT& bit) { return {bit.index(), read_all(bit.records(), read_s4_record)}; }

std::optional<S4_BIT_LIST> read_s4_register(const PB::PCF::S4_REGISTER& data_register) {
  return data_register.absent() ? std::nullopt : std::optional(read_all(data_register.bits(), read_s4_bit));
}

std::optional<S4_SII> read_s4_frame(const PB::PCF::S4_FRAME& frame) {
  return frame.absent() ? std::nullopt : std::optional(S4_SII{read_all(frame.registers(), read_s4_register)});
}

NPCF_DEVICE_INFO read_device(const PB::PCF::DEVICE_INFO& device) {
  NPCF_DEVICE_INFO info;
  info.family_type = family_of(device);
  if (device.has_device()) {
    info.device_type = named<NPCF_DEVICE_TYPE>(NPCF_ENUM_TYPE_DEVICE, "device", device.device());
  }
  info.parameters = read_all(device.parameters(), read_parameter);
  info.arguments = read_all(device.arguments(), read_argument);
  info.option_overrides = read_all(device.option_overrides(), read_option);
  info.lutram_simplified_col.assign(device.lutram_simplified_col().begin(), device.lutram_simplified_col().end());
  info.lutram_simplified_row.assign(device.lutram_simplified_row().begin(), device.lutram_simplified_row().end());
  if (device.has_s4_list()) {
    info.m_s4_s2_list = std::make_shared<S4_SII_LIST>(read_all(device.s4_list().frames(), read_s4_frame));
    info.m_s4_s2_list_size = static_cast<std::uint32_t>(info.m_s4_s2_list->size());
  }
  return info;
}

NPCF_INFO read_info(const PB::PCF::PARAMETER_FILE& file) {
  NPCF_INFO info;
  if (file.has_family_info()) {
    info.family_info = read_family(file.family_info());
  }
  if (file.has_device_info()) {
    info.device_info = read_device(file.device_info());
  }
  return info;
}

NPCF_INFO read_file(const std::string& path) {
  PB::PCF::PARAMETER_FILE file;
  pb_read_file(path, file);
  return msg_with_context([&] { return read_info(file); }, "%s: ", path);
}

}  // namespace

std::string NPCF_DATA_SERVER::find_file(const std::string& path) {
  for (const std::string& candidate : {path, path + ".ddb"}) {
    if (FIO_FILE_SYSTEM::exists(candidate)) {
      return candidate;
    }
  }
  return {};
}

std::string NPCF_DATA_SERVER::database_path(const std::string& name) {
  return gen_get_device_db_fullpath() + "/" + FIO_PATH(name).filename();
}

std::unique_ptr<NPCF_INFO> NPCF_DATA_SERVER::get_npcf_info(const std::string& path, bool without_s4_list) {
  auto parsed = m_parsed.find(path);
  if (parsed == m_parsed.end()) {
    const std::string file = find_file(path);
    msg_require(!file.empty(), "%s: no such file", path);
    parsed = m_parsed.emplace(path, read_file(file)).first;
  }
  auto info = std::make_unique<NPCF_INFO>(parsed->second);
  if (without_s4_list && info->device_info) {
    info->device_info->m_s4_s2_list = nullptr;
  }
  return info;
}

std::unique_ptr<NPCF_INFO> NPCF_DATA_SERVER::corvane_get_npcf_info(const std::string& name, bool, bool without_s4_list,
                                                                   bool) {
  return get_npcf_info(database_path(name), without_s4_list);
}
