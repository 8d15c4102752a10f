#include "assemble/asm2_assemble_control.h"

#include <array>
#include <ostream>

#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_assemble_control");

ASM2_ASSEMBLE_CONTROL::ASM2_ASSEMBLE_CONTROL(ASMM_IINSTANCE& instance, std::string_view device,
                                             std::span<const ENTRY> table)
    : m_symbols(instance.get_type_factory().get_symbols()) {
  for (const ENTRY& entry : table) {
    if (entry.device != device) {
      continue;
    }
    m_mode = entry.mode;
    for (const std::string_view name : entry.block_types) {
      if (const ASMMDB_SYMBOL block_type = m_symbols.find(name); block_type.is_not_null()) {
        m_block_types.insert(block_type);
      }
    }
  }
}

void ASM2_ASSEMBLE_CONTROL::force_assemble(const std::vector<std::string>& block_types) {
  for (const std::string& name : block_types) {
    if (m_mode == MODE::DISABLE_SOME) {
      m_block_types.erase(m_symbols.find(name));
    } else if (m_mode == MODE::ENABLE_SOME || m_mode == MODE::DISABLE_ALL) {
      m_mode = MODE::ENABLE_SOME;
      m_block_types.insert(m_symbols.find(name));
    }
  }
}

bool ASM2_ASSEMBLE_CONTROL::is_assemble(ASMMDB_SYMBOL block_type) const {
  switch (m_mode) {
    case MODE::ENABLE_ALL:
      return true;
    case MODE::ENABLE_SOME:
      return m_block_types.contains(block_type);
    case MODE::DISABLE_SOME:
      return !m_block_types.contains(block_type);
    case MODE::DISABLE_ALL:
      return false;
  }
  ASM2_FAIL("Unknown type");
}

void ASM2_ASSEMBLE_CONTROL::print(std::ostream& out) const {
  static constexpr std::array MODE_NAMES{"ENABLE_ALL", "ENABLE_SOME", "DISABLE_SOME", "DISABLE_ALL"};
  const auto mode = static_cast<std::size_t>(m_mode);
  ASM2_ASSERT(mode < MODE_NAMES.size(), "Unknown type");

  out << '{' << MODE_NAMES[mode];
  if (m_mode == MODE::ENABLE_SOME || m_mode == MODE::DISABLE_SOME) {
    out << " {";
    for (const ASMMDB_SYMBOL block_type : m_block_types) {
      out << block_type << ' ';
    }
    out << '}';
  }
  out << '}';
}

std::ostream& operator<<(std::ostream& out, const ASM2_IASSEMBLE_CONTROL& control) {
  control.print(out);
  return out;
}

std::unique_ptr<ASM2_IASSEMBLE_CONTROL> vantor_create_iassemble_control(ASMM_IINSTANCE& instance,
                                                                        std::string_view device) {
  return std::make_unique<ASM2_ASSEMBLE_CONTROL>(instance, device);
}
