#include <cstdarg>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include <stdio_ext.h>

#include "atcl_call.h"
#include "atcl_sys.h"
#include "mem_sys.h"
#include "msg_check.h"
#include "msg_sys.h"

namespace {

constexpr MSG_MODULE MODULE{"ATCL", "h/atcl_sys"};

// The first two words of the errorCode of a command that failed with a numbered message; its number follows.
constexpr const char* ERROR_CODE_OWNER = "CORVANE";
constexpr const char* ERROR_CODE_MESSAGE = "MESSAGE";

constinit Tcl_Interp* s_interpreter = nullptr;
constinit bool s_is_dynamically_loading = true;
constinit const char* s_package_in_setup = nullptr;
constinit thread_local Tcl_Interp* s_calling_interpreter = nullptr;

const char* package_in_setup() {
  MSG_ASSERT(MODULE, s_package_in_setup != nullptr, "No package is being set up");
  return s_package_in_setup;
}

void flush_tcl_output() {
  Tcl_Channel output = Tcl_GetStdChannel(TCL_STDOUT);
  if (output != nullptr && Tcl_OutputBuffered(output) > 0) {
    Tcl_Flush(output);
  }
}

// The buffer that writes into C's standard output, as long as nobody has replaced it.
const std::streambuf* const s_stdio_buffer = std::cout.rdbuf();

// Flushing takes the stream's lock even when there is nothing to write, which a loop of quick commands feels; with
// the standard buffer in place, what is pending is what C's standard output holds.
void flush_cpp_output() {
  if (std::cout.rdbuf() != s_stdio_buffer || __fpending(stdout) > 0) {
    std::cout.flush();
  }
}

// Every command is called through here, so that no exception meets Tcl's frames. Tcl and C++ buffer standard output
// apart: without the two flushes, `puts` and a command that prints come out of order in a pipe.
int trampoline(ClientData callback, Tcl_Interp* interpreter, int objc, Tcl_Obj* const* objv) {
  Tcl_Interp* const outer = std::exchange(s_calling_interpreter, interpreter);
  flush_tcl_output();
  int code = TCL_ERROR;
  try {
    code = static_cast<const ATCL_CALLBACK*>(callback)->function(nullptr, interpreter, objc, objv);
  } catch (const MSG_MESSAGE_ERROR& error) {
    Tcl_SetObjResult(interpreter, Tcl_NewStringObj(error.what(), -1));
    Tcl_SetErrorCode(interpreter, ERROR_CODE_OWNER, ERROR_CODE_MESSAGE, std::to_string(error.id()).c_str(), nullptr);
  } catch (const std::exception& error) {
    Tcl_SetObjResult(interpreter, Tcl_NewStringObj(error.what(), -1));
  }
  flush_cpp_output();
  s_calling_interpreter = outer;
  return code;
}

}  // namespace

int atcl_failed_message_id(Tcl_Interp* interpreter) {
  Tcl_Obj* const code = Tcl_GetVar2Ex(interpreter, "errorCode", nullptr, TCL_GLOBAL_ONLY);
  int count = 0;
  Tcl_Obj** words = nullptr;
  int id = 0;
  if (code == nullptr || Tcl_ListObjGetElements(nullptr, code, &count, &words) != TCL_OK || count != 3 ||
      std::string_view(Tcl_GetString(words[0])) != ERROR_CODE_OWNER ||
      std::string_view(Tcl_GetString(words[1])) != ERROR_CODE_MESSAGE ||
      Tcl_GetIntFromObj(nullptr, words[2], &id) != TCL_OK) {
    return 0;
  }
  return id;
}

Tcl_Interp* atcl_get_interpreter() { return s_interpreter; }

void atcl_set_interpreter(Tcl_Interp* interpreter) { s_interpreter = interpreter; }

Tcl_Interp* atcl_calling_interpreter() {
  return s_calling_interpreter != nullptr ? s_calling_interpreter : s_interpreter;
}

bool atcl_is_dynamically_loading() { return s_is_dynamically_loading; }

void atcl_set_dynamically_loading(bool is_loading) { s_is_dynamically_loading = is_loading; }

void atcl_begin_package_setup(const char* name, const char* /*version*/, const char* /*library*/,
                              const char* /*prefix*/, bool /*unload*/) {
  s_package_in_setup = name;
}

void atcl_end_package_setup() { s_package_in_setup = nullptr; }

void atcl_register_callbacks(const ATCL_CALLBACK* table) {
  const std::string package = package_in_setup();
  if (s_interpreter == nullptr) {
    return;
  }
  for (const ATCL_CALLBACK* row = table; row->name != nullptr; ++row) {
    // Tcl makes the namespace with its first command.
    Tcl_CreateObjCommand(s_interpreter, (package + "::" + row->name).c_str(), trampoline,
                         const_cast<ATCL_CALLBACK*>(row), nullptr);
    Tcl_Export(s_interpreter, Tcl_FindNamespace(s_interpreter, package.c_str(), nullptr, 0), row->name, 0);
  }
}

void atcl_unregister_package(Tcl_Interp* interpreter) {
  const char* const package = package_in_setup();
  if (Tcl_Namespace* commands = Tcl_FindNamespace(interpreter, package, nullptr, 0)) {
    Tcl_DeleteNamespace(commands);
  }
  Tcl_EvalEx(interpreter, fmt::format("package forget {{{}}}", package).c_str(), -1, TCL_EVAL_GLOBAL);
}

void atcl_error_msg_impl(Tcl_Interp* interpreter, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = stl_vsprintf(format, args);
  va_end(args);
  Tcl_SetObjResult(interpreter, Tcl_NewStringObj(text.c_str(), -1));
}
