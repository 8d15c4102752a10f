#include "scripting/asm2_tcl_args_auto.h"

#include "support/asm2_module.h"

ASM2_MODULE("asm2_tcl_args_auto");

namespace {

// By number.
constexpr std::array ARGUMENT_NAMES{"", "h", "help", "long_help", "Device_handle", "Name", "str list"};

constexpr std::array HELP_ABBREVIATIONS{"he", "hel"};
constexpr std::array LONG_HELP_ABBREVIATIONS{"l", "lo", "lon", "long", "long_", "long_h", "long_he", "long_hel"};

// The arguments that the list of commands names.
constexpr ATCL_ARG_DEFINITION NO_ARGUMENT{ASM2_AUTO_ARGUMENT_UNKNOWN, ATCL_ARG_KIND::NONE};
constexpr ATCL_ARG_DEFINITION DEVICE_HANDLE{ASM2_AUTO_ARGUMENT_DEVICE_HANDLE, ATCL_ARG_KIND::ONE_VALUE};
constexpr ATCL_ARG_DEFINITION NAME{ASM2_AUTO_ARGUMENT_NAME, ATCL_ARG_KIND::ONE_VALUE};
constexpr ATCL_ARG_DEFINITION STR_ITEM{ASM2_AUTO_ARGUMENT_STR_LIST, ATCL_ARG_KIND::ONE_VALUE};
constexpr ATCL_ARG_DEFINITION STR_LIST{ASM2_AUTO_ARGUMENT_STR_LIST, ATCL_ARG_KIND::MANY_VALUES};

const char* asm2_auto_get_string_by_argument_enum(int number) {
  return ASM2_AUTO_TRANSLATOR::get_instance().get_string_by_argument_enum(static_cast<ASM2_AUTO_ARGUMENT_ENUM>(number));
}

int asm2_auto_get_option_enum_by_string(const char* name) {
  return ASM2_AUTO_TRANSLATOR::get_instance().get_option_enum_by_string(name);
}

constexpr ATCL_CMD_DEFINITION define_command(const char* name, ATCL_ARG_DEFINITION argument) {
  return {ASM2_AUTO_SHORT_PKG_ASM2, name, asm2_auto_get_string_by_argument_enum, asm2_auto_get_option_enum_by_string,
          argument};
}

#define ASM2_AUTO_DEFINE(name, argument, ...) define_command(#name, argument),
constexpr std::array COMMAND_DEFINITIONS{ASM2_TCL_COMMANDS(ASM2_AUTO_DEFINE, ASM2_AUTO_DEFINE)};

int translate(ASM2_AUTO_COMMAND_INDEX index, ATCL_ARGS* args, bool* help, int objc, Tcl_Obj* const* objv) {
  ASM2_ASSERT(args != nullptr, "args != 0");
  const ATCL_CMD* command = ASM2_AUTO_MANAGER::get_instance().register_command(index, &COMMAND_DEFINITIONS[index]);
  return args->process_tcl_command_arguments(command, help, objc, objv);
}

}  // namespace

#define ASM2_AUTO_TRANSLATE(name, ...)                                                \
  int asm2_init_##name(ATCL_ARGS* args, bool* help, int objc, Tcl_Obj* const* objv) { \
    return translate(ASM2_AUTO_INDEX_##name, args, help, objc, objv);                 \
  }
ASM2_TCL_COMMANDS(ASM2_AUTO_TRANSLATE, ASM2_AUTO_TRANSLATE)

ASM2_AUTO_MANAGER& ASM2_AUTO_MANAGER::get_instance() {
  static ASM2_AUTO_MANAGER s_manager;
  return s_manager;
}

const ATCL_CMD* ASM2_AUTO_MANAGER::register_command(int index, const ATCL_CMD_DEFINITION* definition) {
  std::unique_ptr<ATCL_CMD>& command = m_commands[index];
  if (!command) {
    command = std::make_unique<ATCL_CMD>(*definition);
  }
  return command.get();
}

ASM2_AUTO_TRANSLATOR::ASM2_AUTO_TRANSLATOR() {
  for (int number = ASM2_AUTO_ARGUMENT_H; number < ASM2_AUTO_ARGUMENT_EMPTY; ++number) {
    m_names.emplace(ARGUMENT_NAMES[number], static_cast<ASM2_AUTO_ARGUMENT_ENUM>(number));
  }
  for (const char* abbreviation : HELP_ABBREVIATIONS) {
    m_abbreviations.emplace(abbreviation, ASM2_AUTO_ARGUMENT_HELP);
  }
  for (const char* abbreviation : LONG_HELP_ABBREVIATIONS) {
    m_abbreviations.emplace(abbreviation, ASM2_AUTO_ARGUMENT_LONG_HELP);
  }
}

const ASM2_AUTO_TRANSLATOR& ASM2_AUTO_TRANSLATOR::get_instance() {
  static const ASM2_AUTO_TRANSLATOR s_translator;
  return s_translator;
}

const char* ASM2_AUTO_TRANSLATOR::get_string_by_argument_enum(ASM2_AUTO_ARGUMENT_ENUM number) const {
  ASM2_ASSERT(number > ASM2_AUTO_ARGUMENT_UNKNOWN && number < ASM2_AUTO_ARGUMENT_EMPTY,
              "The calling function has passed an illegal ASM2_AUTO_ARGUMENT_ENUM");
  return ARGUMENT_NAMES[number];
}

ASM2_AUTO_ARGUMENT_ENUM ASM2_AUTO_TRANSLATOR::get_argument_enum_by_string(const char* name) const {
  return look_up(m_names, name);
}

ASM2_AUTO_ARGUMENT_ENUM ASM2_AUTO_TRANSLATOR::get_argument_enum_by_substring(const char* abbreviation) const {
  return look_up(m_abbreviations, abbreviation);
}

ASM2_AUTO_ARGUMENT_ENUM ASM2_AUTO_TRANSLATOR::get_option_enum_by_string(const char* name) const {
  const ASM2_AUTO_ARGUMENT_ENUM number = get_argument_enum_by_string(name);
  const bool is_option = number >= ASM2_AUTO_ARGUMENT_H && number <= ASM2_AUTO_ARGUMENT_LONG_HELP;
  return is_option ? number : get_argument_enum_by_substring(name);
}

ASM2_AUTO_ARGUMENT_ENUM ASM2_AUTO_TRANSLATOR::look_up(const TABLE& table, const char* name) {
  if (name == nullptr || *name == '\0') {
    return ASM2_AUTO_ARGUMENT_EMPTY;
  }
  const auto found = table.find(name);
  return found == table.end() ? ASM2_AUTO_ARGUMENT_UNKNOWN : found->second;
}
