#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "blocks/fbgen_block.h"
#include "blocks/fbgen_block_config.h"
#include "msg_check.h"

// A block that the device file configures: a data block or a sector array.
//
// A wrong request is an input error when the host makes it. When the library does, the device file lacks what a
// manager needs, and the error names the file and the block. The library asks by type, which needs no look-up of a
// name.
class FBGEN_CONFIGURED_BLOCK : public FBGEN_BLOCK {
 public:
  FBGEN_BLOCK_CONFIG& config() { return m_block_config; }
  const FBGEN_BLOCK_CONFIG& config() const { return m_block_config; }

  std::uint32_t get_param_value(const std::string& param, std::uint32_t offset) const override;
  std::uint32_t get_param_value(const std::string& param, std::string entry) const override;
  std::uint32_t get_param_size(const std::string& param) const override;
  std::uint32_t get_arg_value(const std::string& arg, std::uint32_t index, std::uint32_t column) const override;
  std::uint32_t get_arg_size(const std::string& arg) const override;
  std::uint32_t get_arg_width(const std::string& arg) const override;

  // The same by type, with the same checks. A loop is better served by config().get_rows().
  std::uint32_t get_param_value(NPCF_PARAMETER_TYPE param, std::uint32_t offset) const;
  std::uint32_t get_param_value(NPCF_PARAMETER_TYPE param, std::string_view entry) const;
  std::uint32_t get_param_size(NPCF_PARAMETER_TYPE param) const { return m_block_config.get_param_size(param); }
  std::uint32_t get_arg_value(NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const;
  std::uint32_t get_arg_size(NPCF_ARGUMENT_TYPE arg) const;
  std::uint32_t get_arg_width(NPCF_ARGUMENT_TYPE arg) const;

 protected:
  // Internal errors are reported under `module`.
  FBGEN_CONFIGURED_BLOCK(std::uint32_t block_type, FBGEN_GEN* parent, MSG_MODULE module)
      : FBGEN_BLOCK(block_type, parent), m_module(module) {}

  // For use inside a guarded operation.
  NPCF_PARAMETER_TYPE parameter_named(const std::string& name) const;
  NPCF_ARGUMENT_TYPE argument_named(const std::string& name) const;

 private:
  enum class CALLER { HOST, LIBRARY };

  // The text for an access outside an argument's rows.
  virtual std::string describe_bad_access(NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const = 0;

  static CALLER caller();
  [[noreturn]] void reject(CALLER caller, const std::string& text) const;
  std::uint32_t param_value(CALLER caller, NPCF_PARAMETER_TYPE param, std::uint32_t offset) const;
  std::uint32_t param_value(CALLER caller, NPCF_PARAMETER_TYPE param, std::string_view entry) const;
  std::uint32_t arg_value(CALLER caller, NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const;

  FBGEN_BLOCK_CONFIG m_block_config;
  MSG_MODULE m_module;
};
