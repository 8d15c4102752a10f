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
  // The same for a script whose text is read already, as that of a pipe must be: it runs as the file `path`, which
  // `info script` gives and an error's trace names.
  void run_script_text(const std::string& path, const std::string& text, std::span<const std::string> arguments);

  // Runs one command and gives its result. The words are taken as they stand, without substitution.
  std::string run_command(std::span<const std::string> words);

  Tcl_Interp* interpreter() const { return m_interpreter.get(); }

 private:
  void set_arguments(const std::string& path, std::span<const std::string> arguments);
  // Throws the script's error, if it ended in one.
  void finish_script(int code);

  std::optional<PROJ_PROJECT> m_project;
  std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> m_interpreter;
};
