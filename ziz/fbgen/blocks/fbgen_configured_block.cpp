#include "blocks/fbgen_configured_block.h"

#include "blocks/fbgen_gen.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_config");

FBGEN_CONFIGURED_BLOCK::CALLER FBGEN_CONFIGURED_BLOCK::caller() {
  return MSG_CALL_SCOPE::depth() == 1 ? CALLER::HOST : CALLER::LIBRARY;
}

// A record that a manager needs and the device file lacks is a fault of that file, which is a user's input: the error
// names the file and the block, and ends the operation that asked, not the process.
void FBGEN_CONFIGURED_BLOCK::reject(CALLER caller, const std::string& text) const {
  if (caller == CALLER::HOST) {
    throw MSG_USER_ERROR(text);
  }
  const std::string file = get_parent() != nullptr ? get_parent()->get_device_pcf_name() : std::string("?");
  throw MSG_USER_ERROR(msg_text("The parameter file %s lacks what the block %s needs: %s", file, type_name(), text));
}

NPCF_PARAMETER_TYPE FBGEN_CONFIGURED_BLOCK::parameter_named(const std::string& name) const {
  const auto type = NPCF_MANAGER::find<NPCF_PARAMETER_TYPE>(NPCF_ENUM_TYPE_PARAMETER, name);
  if (!type) {
    reject(caller(), "Unrecognized parameter name");
  }
  return *type;
}

NPCF_ARGUMENT_TYPE FBGEN_CONFIGURED_BLOCK::argument_named(const std::string& name) const {
  const auto type = NPCF_MANAGER::find<NPCF_ARGUMENT_TYPE>(NPCF_ENUM_TYPE_ARGUMENT, name);
  if (!type) {
    reject(caller(), "Unrecognized argument name");
  }
  return *type;
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::param_value(CALLER caller, NPCF_PARAMETER_TYPE param,
                                                  std::uint32_t offset) const {
  const std::uint32_t size = get_param_size(param);
  if (offset >= size) {
    reject(caller, msg_text("Parameter %s (%d) index (%d) out of range (%d)", NPCF_PARAMETER_TYPE_NAMES[param], param,
                            offset, size));
  }
  return m_block_config.get_param_value(param, offset);
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::param_value(CALLER caller, NPCF_PARAMETER_TYPE param,
                                                  std::string_view entry) const {
  if (get_param_size(param) == 0 && entry.empty()) {
    reject(caller, msg_text("Paramter %s size is 0 but user expected non-empty return value with name (%s)",
                            NPCF_PARAMETER_TYPE_NAMES[param], entry));
  }
  // The configuration would stop the process for these two.
  if (caller == CALLER::HOST) {
    msg_require(!entry.empty(), "!name.empty()");
    msg_require(m_block_config.get_param(param) != nullptr, "p != nullptr");
  }
  return m_block_config.get_param_value(param, entry);
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::arg_value(CALLER caller, NPCF_ARGUMENT_TYPE arg, std::uint32_t index,
                                                std::uint32_t column) const {
  const auto rows = m_block_config.get_rows(arg);
  if (index >= rows.size() || column >= rows.width()) {
    reject(caller, describe_bad_access(arg, index, column));
  }
  return rows[index][column];
}

// By name

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_param_value(const std::string& param, std::uint32_t offset) const {
  return msg_guard([&] { return param_value(caller(), parameter_named(param), offset); });
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_param_value(const std::string& param, std::string entry) const {
  return msg_guard([&] { return param_value(caller(), parameter_named(param), entry); });
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_param_size(const std::string& param) const {
  return msg_guard([&] { return get_param_size(parameter_named(param)); });
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_value(const std::string& arg, std::uint32_t index,
                                                    std::uint32_t column) const {
  return msg_guard([&] { return arg_value(caller(), argument_named(arg), index, column); });
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_size(const std::string& arg) const {
  return msg_guard([&] { return get_arg_size(argument_named(arg)); });
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_width(const std::string& arg) const {
  return msg_guard([&] { return get_arg_width(argument_named(arg)); });
}

// By type

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_param_value(NPCF_PARAMETER_TYPE param, std::uint32_t offset) const {
  return param_value(CALLER::LIBRARY, param, offset);
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_param_value(NPCF_PARAMETER_TYPE param, std::string_view entry) const {
  return param_value(CALLER::LIBRARY, param, entry);
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_value(NPCF_ARGUMENT_TYPE arg, std::uint32_t index,
                                                    std::uint32_t column) const {
  return arg_value(CALLER::LIBRARY, arg, index, column);
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_size(NPCF_ARGUMENT_TYPE arg) const {
  return static_cast<std::uint32_t>(m_block_config.get_rows(arg).values().size());
}

std::uint32_t FBGEN_CONFIGURED_BLOCK::get_arg_width(NPCF_ARGUMENT_TYPE arg) const {
  const NPCF_ARG* record = m_block_config.get_arg(arg);
  if (record == nullptr) {
    return 0;
  }
  MSG_ASSERT(m_module, record->width > 0, "arg_width > 0");
  return record->width;
}
