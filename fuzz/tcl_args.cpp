// Argument lists of the Tcl package's commands. The input is a Tcl list: its first word picks the command, and the
// rest are its arguments, as the host gives them. An image of a sample part is open.

#include <string>
#include <vector>

#include <tcl.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "host_package.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

Tcl_Interp* s_interpreter = nullptr;
std::vector<std::string> s_commands;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  sample_install_devices(fuzz_folder() + "/devices", sample_devices());
  Tcl_FindExecutable((*argv)[0]);
  s_interpreter = Tcl_CreateInterp();
  host_provide_package(s_interpreter);
  const std::string open = "::corvane::asm2::open_part " + sample_orvik().m_parts.front().m_user_string;
  if (chdir(fuzz_folder().c_str()) != 0 ||
      Tcl_Eval(s_interpreter, "lsort [info commands ::corvane::asm2::*]") != TCL_OK) {
    std::abort();
  }
  int count = 0;
  const char** words = nullptr;
  Tcl_SplitList(nullptr, Tcl_GetStringResult(s_interpreter), &count, &words);
  s_commands.assign(words, words + count);
  Tcl_Free(reinterpret_cast<char*>(words));
  Tcl_Eval(s_interpreter, open.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int count = 0;
  const char** words = nullptr;
  if (Tcl_SplitList(nullptr, text.c_str(), &count, &words) != TCL_OK) {
    return 0;
  }
  std::vector<Tcl_Obj*> objects;
  bool names_a_path = false;
  for (int index = 0; index < count; ++index) {
    const std::string word =
        index == 0 ? s_commands[std::hash<std::string>{}(words[0]) % s_commands.size()] : std::string(words[index]);
    // Files are written only in the scratch folder, and the image stays open.
    names_a_path |= index > 0 && (word.find('/') != std::string::npos || word.find("..") != std::string::npos);
    names_a_path |= word.find("close") != std::string::npos || word.find("cleanup") != std::string::npos;
    objects.push_back(Tcl_NewStringObj(word.c_str(), -1));
    Tcl_IncrRefCount(objects.back());
  }
  Tcl_Free(reinterpret_cast<char*>(words));
  if (!objects.empty() && !names_a_path) {
    Tcl_EvalObjv(s_interpreter, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
  }
  for (Tcl_Obj* object : objects) {
    Tcl_DecrRefCount(object);
  }
  return 0;
}
