#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "proj_sys.h"

struct Tcl_Interp;

// A Tcl interpreter with the commands of ::corvane::asm2 imported. A Tcl error is thrown as MSG_USER_ERROR.
class HOST_SHELL {
 public:
  // The design file, if one is given, is the current project for as long as the shell lives.
  explicit HOST_SHELL(const std::optional<std::string>& design_path = std::nullopt);
  ~HOST_SHELL();
  HOST_SHELL(const HOST_SHELL&) = delete;
  HOST_SHELL& operator=(const HOST_SHELL&) = delete;

  // The script finds its arguments in argv, as in tclsh.
  void run_script(const std::string& path, std::span<const std::string> arguments);

  // Runs one command and gives its result. The words are taken as they stand, without substitution.
  std::string run_command(std::span<const std::string> words);

  Tcl_Interp* interpreter() const { return m_interpreter.get(); }

 private:
  std::optional<PROJ_PROJECT> m_project;
  std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> m_interpreter;
};
