#include "host_shell.h"

#include <array>
#include <string>

#include "atcl_sys.h"
#include "host_package.h"
#include "host_project.h"
#include "msg_check.h"
#include "msg_sys.h"

namespace {

Tcl_Interp* create_interpreter() {
  Tcl_FindExecutable(nullptr);
  // A file name then means the same bytes to Tcl's commands and to ours, whatever the locale.
  Tcl_SetSystemEncoding(nullptr, "utf-8");
  return Tcl_CreateInterp();
}

void delete_interpreter(Tcl_Interp* interpreter) {
  if (Tcl_Channel output = Tcl_GetStdChannel(TCL_STDOUT)) {
    Tcl_Flush(output);
  }
  atcl_set_interpreter(nullptr);
  Tcl_DeleteInterp(interpreter);
}

Tcl_Obj* new_list(std::span<const std::string> words) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& word : words) {
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(word.c_str(), -1));
  }
  return list;
}

// A failure that came from a numbered message stays one, so that it is printed as it was thrown.
[[noreturn]] void fail(Tcl_Interp* interpreter, const std::string& text) {
  if (const int id = atcl_failed_message_id(interpreter); id != 0) {
    throw MSG_MESSAGE_ERROR(id, text);
  }
  throw MSG_USER_ERROR(text);
}

void check(Tcl_Interp* interpreter, int code) {
  if (code != TCL_OK) {
    fail(interpreter, Tcl_GetStringResult(interpreter));
  }
}

}  // namespace

HOST_SHELL::HOST_SHELL(const std::optional<std::string>& design_path)
    : m_interpreter(create_interpreter(), delete_interpreter) {
  check(interpreter(), Tcl_Init(interpreter()));
  host_provide_package(interpreter());
  check(interpreter(), Tcl_Import(interpreter(), nullptr, "::corvane::asm2::*", 0));
  if (design_path) {
    PROJ_PROJECT::m_current = &m_project.emplace(*design_path, true);
  }
}

HOST_SHELL::~HOST_SHELL() { PROJ_PROJECT::m_current = nullptr; }

void HOST_SHELL::run_script(const std::string& path, std::span<const std::string> arguments) {
  set_arguments(path, arguments);
  const int code = Tcl_EvalFile(interpreter(), path.c_str());
  if (code == TCL_ERROR) {
    // Tcl would show the bytes that it took for a command, which may reach the terminal.
    host_refuse_programming_file(path, "Tcl script");
  }
  finish_script(code);
}

void HOST_SHELL::run_script_text(const std::string& path, const std::string& text,
                                 std::span<const std::string> arguments) {
  set_arguments(path, arguments);
  const std::array<std::string, 3> name_the_script{"info", "script", path};
  check(interpreter(), Tcl_EvalObjEx(interpreter(), new_list(name_the_script), TCL_EVAL_GLOBAL));
  const int code = Tcl_EvalEx(interpreter(), text.data(), static_cast<int>(text.size()), TCL_EVAL_GLOBAL);
  if (code == TCL_ERROR) {
    // As Tcl says where in a file that it reads itself an error arose.
    Tcl_AppendObjToErrorInfo(
        interpreter(), Tcl_ObjPrintf("\n    (file \"%s\" line %d)", path.c_str(), Tcl_GetErrorLine(interpreter())));
  }
  finish_script(code);
}

void HOST_SHELL::set_arguments(const std::string& path, std::span<const std::string> arguments) {
  Tcl_SetVar(interpreter(), "argv0", path.c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar(interpreter(), "argc", std::to_string(arguments.size()).c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar2Ex(interpreter(), "argv", nullptr, new_list(arguments), TCL_GLOBAL_ONLY);
  Tcl_UnsetVar(interpreter(), "errorInfo", TCL_GLOBAL_ONLY);
}

void HOST_SHELL::finish_script(int code) {
  // This is the error's text, followed by where in the script it arose.
  const char* trace = code == TCL_OK ? nullptr : Tcl_GetVar(interpreter(), "errorInfo", TCL_GLOBAL_ONLY);
  if (trace != nullptr) {
    fail(interpreter(), trace);
  }
  check(interpreter(), code);
}

std::string HOST_SHELL::run_command(std::span<const std::string> words) {
  check(interpreter(), Tcl_EvalObjEx(interpreter(), new_list(words), TCL_EVAL_GLOBAL));
  return Tcl_GetStringResult(interpreter());
}
