// What the Tcl support needs in order to parse the commands' arguments.
#pragma once

#include <array>
#include <memory>

#include "atcl_sys.h"
#include "cvtl_hash.h"
#include "scripting/asm2_tcl_commands.h"

inline constexpr const char* ASM2_AUTO_LONG_PKG_ASM2 = "::corvane::asm2";
inline constexpr const char* ASM2_AUTO_SHORT_PKG_ASM2 = "asm2";

// The names of options and arguments. The first and the last are only results of look-ups.
enum ASM2_AUTO_ARGUMENT_ENUM : int {
  ASM2_AUTO_ARGUMENT_UNKNOWN,
  ASM2_AUTO_ARGUMENT_H = ATCL_OPTION_H,
  ASM2_AUTO_ARGUMENT_HELP = ATCL_OPTION_HELP,
  ASM2_AUTO_ARGUMENT_LONG_HELP = ATCL_OPTION_LONG_HELP,
  ASM2_AUTO_ARGUMENT_DEVICE_HANDLE,
  ASM2_AUTO_ARGUMENT_NAME,
  ASM2_AUTO_ARGUMENT_STR_LIST,
  ASM2_AUTO_ARGUMENT_EMPTY,  // a null or empty text
};

// Between those names and their numbers. One serves all commands, since all have the same options.
class ASM2_AUTO_TRANSLATOR {
 public:
  static const ASM2_AUTO_TRANSLATOR& get_instance();

  // A number without a name is an internal error.
  const char* get_string_by_argument_enum(ASM2_AUTO_ARGUMENT_ENUM number) const;

  ASM2_AUTO_ARGUMENT_ENUM get_argument_enum_by_string(const char* name) const;
  bool exists_argument_enum_by_string(const char* name) const { return m_names.contains(name); }

  // Of an abbreviated help option.
  ASM2_AUTO_ARGUMENT_ENUM get_argument_enum_by_substring(const char* abbreviation) const;

  // Of a help option, whole or abbreviated. An argument's name is no option.
  ASM2_AUTO_ARGUMENT_ENUM get_option_enum_by_string(const char* name) const;

 private:
  using TABLE = CVTL_HASH<const char*, ASM2_AUTO_ARGUMENT_ENUM>;

  ASM2_AUTO_TRANSLATOR();
  static ASM2_AUTO_ARGUMENT_ENUM look_up(const TABLE& table, const char* name);

  TABLE m_names;
  TABLE m_abbreviations;
};

#define ASM2_AUTO_INDEX(name, ...) ASM2_AUTO_INDEX_##name,
enum ASM2_AUTO_COMMAND_INDEX : int { ASM2_TCL_COMMANDS(ASM2_AUTO_INDEX, ASM2_AUTO_INDEX) ASM2_AUTO_COMMAND_COUNT };
#undef ASM2_AUTO_INDEX

// Owns the command objects, each made when its command is first called.
class ASM2_AUTO_MANAGER {
 public:
  static ASM2_AUTO_MANAGER& get_instance();

  const ATCL_CMD* register_command(int index, const ATCL_CMD_DEFINITION* definition);

 private:
  std::array<std::unique_ptr<ATCL_CMD>, ASM2_AUTO_COMMAND_COUNT> m_commands;
};

// A command's argument translator fills the parser from the words of a call, and gives a Tcl code.
using ASM2_AUTO_ARGUMENT_TRANSLATOR = int(ATCL_ARGS* args, bool* help, int objc, Tcl_Obj* const* objv);

#define ASM2_AUTO_DECLARE(name, ...)              \
  ASM2_AUTO_ARGUMENT_TRANSLATOR asm2_init_##name; \
  extern "C" Tcl_ObjCmdProc asm2_##name;
ASM2_TCL_COMMANDS(ASM2_AUTO_DECLARE, ASM2_AUTO_DECLARE)
#undef ASM2_AUTO_DECLARE
