#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "npcf_manager.h"

// The parameters and arguments that the device file holds for one block. The records belong to the generator's loaded
// file. Of two records of one type, only the first is ever seen.
//
// Asking for the values of a parameter that the block lacks, or for an entry without a name, is an internal error. An
// entry that is not there reads as 0 and is not written.
class FBGEN_BLOCK_CONFIG {
 public:
  void add_param(NPCF_PARAMETER& param) { m_params.push_back(&param); }
  void add_arg(const NPCF_ARG& arg) { m_args.push_back(&arg); }

  // Null, or 0, for what the block lacks.
  const NPCF_PARAMETER* get_param(NPCF_PARAMETER_TYPE type) const { return find_param(type); }
  std::uint32_t get_param_size(NPCF_PARAMETER_TYPE type) const;
  const NPCF_ARG* get_arg(NPCF_ARGUMENT_TYPE type) const;

  std::uint32_t get_param_value(NPCF_PARAMETER_TYPE type, std::uint32_t offset = 0) const;
  std::uint32_t get_param_value(NPCF_PARAMETER_TYPE type, std::string_view name) const;
  // Entry 0 of a parameter that the block need not have.
  std::optional<std::uint32_t> find_param_value(NPCF_PARAMETER_TYPE type) const;
  // As many values as the parameter declares, each at its offset. Of two entries with one offset, the later counts.
  std::vector<std::uint32_t> get_param_values(NPCF_PARAMETER_TYPE type) const;

  // These write to the record itself.
  void set_param_value(NPCF_PARAMETER_TYPE type, std::uint32_t offset, std::uint32_t value);
  void set_param_value(NPCF_PARAMETER_TYPE type, std::string_view name, std::uint32_t value);

  // An argument that the block lacks has no rows and no width.
  NPCF_ROWS<std::uint32_t> get_rows(NPCF_ARGUMENT_TYPE type) const {
    return NPCF_MANAGER::get_uint_arg_list(get_arg(type));
  }
  NPCF_ROWS<std::uint8_t> get_byte_rows(NPCF_ARGUMENT_TYPE type) const {
    return NPCF_MANAGER::get_byte_arg_list(get_arg(type));
  }

 private:
  NPCF_PARAMETER* find_param(NPCF_PARAMETER_TYPE type) const;
  NPCF_PARAMETER& required_param(NPCF_PARAMETER_TYPE type) const;
  NPCF_PARAMETER_ENTRY* find_named_entry(NPCF_PARAMETER_TYPE type, std::string_view name) const;

  std::vector<NPCF_PARAMETER*> m_params;
  std::vector<const NPCF_ARG*> m_args;
};
