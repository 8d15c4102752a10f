// Parameter records as a file.
#include "parameter_file.pb.h"
#include "pcf/sample_pcf.h"

namespace {

std::string name_of(std::span<const std::string_view> names, std::uint32_t value) { return std::string(names[value]); }

void write_option(const NPCF_OB_DATA& option, PB::PCF::OPTION& out) {
  out.set_type(name_of(NPCF_OB_DATA_TYPE_NAMES, option.type));
  out.set_bit_index(option.bit_index);
  out.set_second_position(option.second_position);
  out.set_bit_size(option.bit_size);
  out.set_link(option.link);
  out.set_data(std::string(option.data.begin(), option.data.end()));
  out.set_data_bits(option.data_bits);
}

void write_dyn_data(const NPCF_DYN_DATA& dyn, PB::PCF::DYN_DATA& out) {
  out.set_type(name_of(NPCF_DYN_DATA_TYPE_NAMES, dyn.type));
  out.set_word_index(dyn.word_index);
  out.set_bit_offset(dyn.bit_offset);
  out.set_bit_size(dyn.bit_size);
  out.set_mask(dyn.mask);
  out.set_scattered(dyn.scattered);
  for (const NPCF_OB_DATA& option : dyn.options) {
    write_option(option, *out.add_options());
  }
}

void write_frame(const NPCF_FRAME_DESCRIPTION& frame, PB::PCF::FRAME& out) {
  out.set_type(name_of(NPCF_FRAME_TYPE_NAMES, frame.frame_type));
  out.set_header_words(frame.header_words);
  out.set_frame_words(frame.frame_words);
  out.set_edcrc_words(frame.edcrc_words);
  out.set_extra_words(frame.extra_words);
  out.set_reserved(frame.reserved);
  out.set_variant(frame.variant);
  out.set_crc_covers_header(frame.crc_covers_header);
  out.set_fill_ones(frame.fill_ones);
}

void write_instruction(const NPCF_INSTRUCTION& instruction, PB::PCF::INSTRUCTION& out) {
  out.set_type(name_of(NPCF_INSTRUCTION_TYPE_NAMES, instruction.type));
  out.set_word(instruction.word);
  out.set_with_length(instruction.with_length);
  out.set_core_words(instruction.core_words);
  out.set_core_zero(instruction.core_zero);
  out.set_pad_words(instruction.pad_words);
  out.set_pad_zero(instruction.pad_zero);
}

void write_block(const NPCF_BLOCK_DESCRIPTOR& block, PB::PCF::BLOCK& out) {
  out.set_type(name_of(NPCF_BLOCK_TYPE_NAMES, block.type));
  out.set_is_static(block.is_static);
  out.set_config_words(block.config_words);
  out.set_has_crc(block.has_crc);
  out.set_fill_ones(block.fill_ones);
  for (const NPCF_CONST_DATA& constant : block.const_data) {
    PB::PCF::CONSTANT& word = *out.add_constants();
    word.set_word_index(constant.word_index);
    word.set_value(constant.value);
  }
  for (const NPCF_DYN_DATA& dyn : block.dyn_data) {
    write_dyn_data(dyn, *out.add_dyn_data());
  }
  if (block.frame) {
    write_frame(*block.frame, *out.mutable_frame());
  }
  for (const NPCF_INSTRUCTION& instruction : block.instructions) {
    write_instruction(instruction, *out.add_instructions());
  }
}

void write_family(const NPCF_FAMILY_INFO& family, PB::PCF::FAMILY_INFO& out) {
  if (family.family_type != NPCF_FAMILY_UNKNOWN) {
    out.set_family(name_of(NPCF_FAMILY_TYPE_NAMES, family.family_type));
  }
  out.set_data_width(family.config_data_width);
  for (const NPCF_BLOCK_DESCRIPTOR& block : family.blocks) {
    write_block(block, *out.add_blocks());
  }
}

void write_parameter(const NPCF_PARAMETER& parameter, PB::PCF::PARAMETER& out) {
  out.set_block(name_of(NPCF_BLOCK_TYPE_NAMES, parameter.block_type));
  out.set_type(name_of(NPCF_PARAMETER_TYPE_NAMES, parameter.type));
  out.set_count(parameter.count);
  for (const NPCF_PARAMETER_ENTRY& entry : parameter.entries) {
    PB::PCF::ENTRY& written = *out.add_entries();
    written.set_value(entry.value);
    written.set_offset(entry.offset);
    written.set_name(entry.name);
  }
}

void write_argument(const NPCF_ARG& argument, PB::PCF::ARGUMENT& out) {
  out.set_block(name_of(NPCF_BLOCK_TYPE_NAMES, argument.block_type));
  out.set_type(name_of(NPCF_ARGUMENT_TYPE_NAMES, argument.type));
  out.set_width(argument.width);
  const NPCF_ROWS<std::uint32_t> words = NPCF_MANAGER::get_uint_arg_list(&argument);
  for (std::size_t row = 0; row < words.size(); ++row) {
    out.add_rows()->mutable_values()->Add(words[row].begin(), words[row].end());
  }
  const NPCF_ROWS<std::uint8_t> bytes = NPCF_MANAGER::get_byte_arg_list(&argument);
  for (std::size_t row = 0; row < bytes.size(); ++row) {
    out.add_byte_rows(bytes[row].data(), bytes[row].size());
  }
}

void write_s4_bit(const S4_SII_BIT& bit, PB::PCF::S4_BIT& out) {
  out.set_index(bit.m_index);
  for (const S4_SI& record : bit.m_records) {
    PB::PCF::S4_RECORD& written = *out.add_records();
    written.set_row(record.m_row);
    written.set_column(record.m_column);
    written.set_flag(record.m_flag != 0);
    written.set_value(record.m_value);
  }
}

void write_s4_register(const std::optional<S4_BIT_LIST>& bits, PB::PCF::S4_REGISTER& out) {
  if (!bits) {
    out.set_absent(true);
    return;
  }
  for (const S4_SII_BIT& bit : *bits) {
    write_s4_bit(bit, *out.add_bits());
  }
}

void write_s4_frame(const std::optional<S4_SII>& frame, PB::PCF::S4_FRAME& out) {
  if (!frame) {
    out.set_absent(true);
    return;
  }
  for (const std::optional<S4_BIT_LIST>& bits : frame->get_data_list()) {
    write_s4_register(bits, *out.add_registers());
  }
}

void write_device(const NPCF_DEVICE_INFO& device, PB::PCF::DEVICE_INFO& out) {
  if (device.family_type != NPCF_FAMILY_UNKNOWN) {
    out.set_family(name_of(NPCF_FAMILY_TYPE_NAMES, device.family_type));
  }
  if (device.device_type != NPCF_DEVICE_UNKNOWN) {
    out.set_device(name_of(NPCF_DEVICE_TYPE_NAMES, device.device_type));
  }
  for (const NPCF_PARAMETER& parameter : device.parameters) {
    write_parameter(parameter, *out.add_parameters());
  }
  for (const NPCF_ARG& argument : device.arguments) {
    write_argument(argument, *out.add_arguments());
  }
  for (const NPCF_OB_DATA& option : device.option_overrides) {
    write_option(option, *out.add_option_overrides());
  }
  out.mutable_lutram_simplified_col()->Add(device.lutram_simplified_col.begin(), device.lutram_simplified_col.end());
  out.mutable_lutram_simplified_row()->Add(device.lutram_simplified_row.begin(), device.lutram_simplified_row.end());
  if (device.m_s4_s2_list) {
    PB::PCF::S4_LIST& list = *out.mutable_s4_list();
    for (const std::optional<S4_SII>& frame : *device.m_s4_s2_list) {
      write_s4_frame(frame, *list.add_frames());
    }
  }
}

}  // namespace

void sample_write_pcf(const std::string& path, const NPCF_INFO& info, PB_FORM form) {
  PB::PCF::PARAMETER_FILE file;
  if (info.family_info) {
    write_family(*info.family_info, *file.mutable_family_info());
  }
  if (info.device_info) {
    write_device(*info.device_info, *file.mutable_device_info());
  }
  pb_write_file(path, file, form);
}
