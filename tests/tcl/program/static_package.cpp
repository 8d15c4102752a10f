// A host that is not loading dynamically: loading the library at argv[1] must announce the static package.

#include <iostream>

#include <dlfcn.h>

#include "atcl_sys.h"

namespace {

bool evaluates_to(Tcl_Interp* interpreter, const char* script, std::string_view expected) {
  Tcl_Eval(interpreter, script);
  std::cout << script << " gives " << Tcl_GetStringResult(interpreter) << '\n';
  return Tcl_GetStringResult(interpreter) == expected;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  constexpr const char* COUNT_COMMANDS = "llength [info commands ::corvane::asm2::*]";
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interpreter = Tcl_CreateInterp();
  atcl_set_interpreter(interpreter);
  atcl_set_dynamically_loading(false);
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) {
    std::cout << dlerror() << '\n';
    return 1;
  }
  bool passed = evaluates_to(interpreter, COUNT_COMMANDS, "0") &&
                evaluates_to(interpreter, "load {} Asm2; package present ::corvane::asm2", "1.0") &&
                evaluates_to(interpreter, COUNT_COMMANDS, "69");
  reinterpret_cast<int (*)(Tcl_Interp*, int)>(dlsym(library, "Asm2_Unload"))(interpreter, 0);
  passed = passed && evaluates_to(interpreter, COUNT_COMMANDS, "0") &&
           evaluates_to(interpreter, "package provide ::corvane::asm2", "");
  return passed ? 0 : 1;
}
