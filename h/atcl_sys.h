// Tcl support: sets packages up in the host's interpreter, and parses the arguments of their commands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tcl.h>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The interpreter that packages are set up in; null until a host sets one.
Tcl_Interp* atcl_get_interpreter();
void atcl_set_interpreter(Tcl_Interp* interpreter);

// True unless a host turned it off. While it is true a library must not announce a static package as it is loaded:
// Tcl_StaticPackage deadlocks inside Tcl's own `load`.
bool atcl_is_dynamically_loading();
void atcl_set_dynamically_loading(bool is_loading);

// A row of a command table, which ends with an empty row and must live as long as its commands. Whatever a command
// throws becomes a Tcl error with that text.
struct ATCL_CALLBACK {
  const char* name;
  Tcl_ObjCmdProc* function;
};

// Between these two, the package lives in the namespace `name`. We load no library ourselves, so only the name is used.
void atcl_begin_package_setup(const char* name, const char* version, const char* library, const char* prefix,
                              bool unload);
void atcl_end_package_setup();

// Makes and exports the commands. Without an interpreter it does nothing.
void atcl_register_callbacks(const ATCL_CALLBACK* table);

// Deletes the package's commands and makes Tcl forget it.
void atcl_unregister_package(Tcl_Interp* interpreter);

// A command that fails with a numbered message leaves Tcl's errorCode as {CORVANE MESSAGE 23732}, so that a script
// can tell which one it was. Called after an evaluation failed, gives the number of the message that it failed with,
// or 0 when it failed otherwise.
int atcl_failed_message_id(Tcl_Interp* interpreter);

// Puts an error text into the interpreter.
[[gnu::format(printf, 2, 3)]] void atcl_error_msg_impl(Tcl_Interp* interpreter, const char* format, ...);

enum class ATCL_ARG_KIND { NONE = 0, ONE_VALUE = 1, MANY_VALUES = 5 };

// The positional argument of a command.
struct ATCL_ARG_DEFINITION {
  int number;  // of its name
  ATCL_ARG_KIND kind;
};

// A package numbers the names of options and arguments. These numbers are the help options of every package.
enum ATCL_OPTION : int { ATCL_OPTION_H = 1, ATCL_OPTION_HELP = 2, ATCL_OPTION_LONG_HELP = 3 };

struct ATCL_CMD_DEFINITION {
  const char* package;
  const char* name;
  const char* (*name_of_number)(int number);
  int (*number_of_option)(const char* name);  // which comes without its dash
  ATCL_ARG_DEFINITION argument;
};

// A command that is ready to be parsed. The definition must outlive it.
class ATCL_CMD {
 public:
  explicit ATCL_CMD(const ATCL_CMD_DEFINITION& definition);

  const ATCL_CMD_DEFINITION& definition() const { return m_definition; }
  const std::string& usage() const { return m_usage; }

 private:
  const ATCL_CMD_DEFINITION& m_definition;
  std::string m_usage;
};

// A word may keep two numbers that a package found it as, such as the symbol of a name and where the name led, so that
// the same word is not looked up again; its text stays, and Tcl drops the numbers when the text changes. A word that
// keeps numbers is a value, never a help option, so that parsing a call need not read its text: a word that begins
// with a dash keeps none.
using ATCL_KEPT = std::array<std::uint64_t, 2>;
void atcl_keep_numbers(Tcl_Obj* word, const ATCL_KEPT& numbers);
std::optional<ATCL_KEPT> atcl_kept_numbers(const Tcl_Obj* word);

// The positional values of one call. It borrows Tcl's words, so it must not outlive the call.
class ATCL_ARGS {
 public:
  // Each word is one value, unless it is a dash and a help option's name: that sets `*help` and makes the usage the
  // result. More values than the command's argument takes give TCL_ERROR.
  int process_tcl_command_arguments(const ATCL_CMD* command, bool* help, int objc, Tcl_Obj* const* objv);

  // Asking for a value that was not given throws MSG_USER_ERROR.
  const char* get_one_arg_pos_option(int index) const;
  // The same value as a word, for a caller that keeps something in it.
  Tcl_Obj* get_one_word(int index) const;
  std::vector<std::string> get_mult_arg_pos_option() const;

 private:
  const ATCL_CMD* m_command = nullptr;
  std::span<Tcl_Obj* const> m_values;
};

CORVANE_PLATFORM_END
