// Decides, for one assembly, which block types are turned into bits.
#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asmmdb_symbols.h"

class ASMM_IINSTANCE;

class ASM2_IASSEMBLE_CONTROL {
 public:
  virtual ~ASM2_IASSEMBLE_CONTROL() = default;

  // Has these block types assembled, whatever the device's entry says.
  virtual void force_assemble(const std::vector<std::string>& block_types) = 0;
  virtual bool is_assemble(ASMMDB_SYMBOL block_type) const = 0;

  // "{ENABLE_ALL}", or with a list of block types "{DISABLE_SOME {lab ram }}".
  virtual void print(std::ostream& out) const = 0;
};

std::ostream& operator<<(std::ostream& out, const ASM2_IASSEMBLE_CONTROL& control);

class ASM2_ASSEMBLE_CONTROL final : public ASM2_IASSEMBLE_CONTROL {
 public:
  enum class MODE : unsigned { ENABLE_ALL, ENABLE_SOME, DISABLE_SOME, DISABLE_ALL };

  // What a device does not assemble in full.
  struct ENTRY {
    std::string_view device;
    std::vector<std::string_view> block_types;
    MODE mode;
  };

  // Of the entries for the device, the last gives the mode, and all give block types. Without any, as for every device
  // at present, all block types are assembled.
  ASM2_ASSEMBLE_CONTROL(ASMM_IINSTANCE& instance, std::string_view device, std::span<const ENTRY> table = {});

  void force_assemble(const std::vector<std::string>& block_types) override;
  bool is_assemble(ASMMDB_SYMBOL block_type) const override;
  void print(std::ostream& out) const override;

 private:
  const ASMMDB_ISYMBOLS& m_symbols;
  std::set<ASMMDB_SYMBOL> m_block_types;
  MODE m_mode = MODE::ENABLE_ALL;
};

std::unique_ptr<ASM2_IASSEMBLE_CONTROL> vantor_create_iassemble_control(ASMM_IINSTANCE& instance,
                                                                        std::string_view device);
