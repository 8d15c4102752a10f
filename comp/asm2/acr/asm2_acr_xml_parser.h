// Reads a user's file of ACR register settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ASM2_ACR_REGISTER {
  std::uint64_t m_address = 0;
  // As many bytes as the register is wide, least significant first.
  std::string m_value;

  bool operator==(const ASM2_ACR_REGISTER&) const = default;
};

// Appends the registers that the file marks as configurable, in the file's order. A missing file has none; a malformed
// one is an input error. One file at a time: this is not reentrant.
void asm2_create_register_setting_list_from_xml(const std::string& path, std::vector<ASM2_ACR_REGISTER>& registers);
