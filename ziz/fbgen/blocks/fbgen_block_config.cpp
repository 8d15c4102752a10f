/*
 * Finds a block's parameters and arguments by type, and reads or changes parameter entries by
 * offset or by name. Two kinds of absence are treated differently: reading or setting a value
 * asserts that the parameter exists, while a missing entry in an existing parameter reads as 0 and
 * ignores writes. Code that is unsure of a parameter asks find_param, get_param_size or
 * find_param_value, which accept its absence.
 */
#include "blocks/fbgen_block_config.h"

#include <algorithm>

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_config");

// The first parameter of the type wins. The answer is the stored pointer, so changes through it
// reach the configuration.
NPCF_PARAMETER* FBGEN_BLOCK_CONFIG::find_param(NPCF_PARAMETER_TYPE type) const {
  const auto param = std::ranges::find(m_params, type, &NPCF_PARAMETER::type);
  return param == m_params.end() ? nullptr : *param;
}

NPCF_PARAMETER& FBGEN_BLOCK_CONFIG::required_param(NPCF_PARAMETER_TYPE type) const {
  NPCF_PARAMETER* param = find_param(type);
  FBGEN_ASSERT(param != nullptr, "p != nullptr");
  return *param;
}

NPCF_PARAMETER_ENTRY* FBGEN_BLOCK_CONFIG::find_named_entry(NPCF_PARAMETER_TYPE type, std::string_view name) const {
  FBGEN_ASSERT(!name.empty(), "!name.empty()");
  return required_param(type).find(name);
}

// 0 stands for an absent parameter as well as an empty one.
std::uint32_t FBGEN_BLOCK_CONFIG::get_param_size(NPCF_PARAMETER_TYPE type) const {
  const NPCF_PARAMETER* param = find_param(type);
  return param == nullptr ? 0 : param->count;
}

const NPCF_ARG* FBGEN_BLOCK_CONFIG::get_arg(NPCF_ARGUMENT_TYPE type) const {
  const auto arg = std::ranges::find(m_args, type, &NPCF_ARG::type);
  return arg == m_args.end() ? nullptr : *arg;
}

std::uint32_t FBGEN_BLOCK_CONFIG::get_param_value(NPCF_PARAMETER_TYPE type, std::uint32_t offset) const {
  const NPCF_PARAMETER_ENTRY* entry = required_param(type).find(offset);
  return entry == nullptr ? 0 : entry->value;
}

std::uint32_t FBGEN_BLOCK_CONFIG::get_param_value(NPCF_PARAMETER_TYPE type, std::string_view name) const {
  const NPCF_PARAMETER_ENTRY* entry = find_named_entry(type, name);
  return entry == nullptr ? 0 : entry->value;
}

// Tells an absent parameter, which gives no value, from one that is 0. A parameter that lacks the
// entry at the default offset still gives 0.
std::optional<std::uint32_t> FBGEN_BLOCK_CONFIG::find_param_value(NPCF_PARAMETER_TYPE type) const {
  return find_param(type) == nullptr ? std::nullopt : std::optional(get_param_value(type));
}

// Entries may be sparse and in any order: a count of 4 with 7 at offset 0 and 9 at offset 2 gives
// 7, 0, 9, 0.
std::vector<std::uint32_t> FBGEN_BLOCK_CONFIG::get_param_values(NPCF_PARAMETER_TYPE type) const {
  const NPCF_PARAMETER& param = required_param(type);
  std::vector<std::uint32_t> values(param.count);
  for (const NPCF_PARAMETER_ENTRY& entry : param.entries) {
    FBGEN_ASSERT(entry.offset < param.count, "(*it)->get_offset() < length");
    values[entry.offset] = entry.value;
  }
  return values;
}

// Changes existing entries only; an offset without one is passed over and no entry is made.
void FBGEN_BLOCK_CONFIG::set_param_value(NPCF_PARAMETER_TYPE type, std::uint32_t offset, std::uint32_t value) {
  if (NPCF_PARAMETER_ENTRY* entry = required_param(type).find(offset)) {
    entry->value = value;
  }
}

void FBGEN_BLOCK_CONFIG::set_param_value(NPCF_PARAMETER_TYPE type, std::string_view name, std::uint32_t value) {
  if (NPCF_PARAMETER_ENTRY* entry = find_named_entry(type, name)) {
    entry->value = value;
  }
}
