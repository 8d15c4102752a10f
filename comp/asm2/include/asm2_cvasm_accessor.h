// How a script reaches the host's project.
#pragma once

#include <string>
#include <vector>

#include "export_sys.h"

// The host implements it. What an operation throws reaches the script's caller.
class CORVANE_EXPORT CVASM_ACCESSOR_PROXY {
 public:
  virtual ~CVASM_ACCESSOR_PROXY() = default;

  // Reads the data of the project of that name.
  virtual bool initiate_project(const char* name) = 0;

  // Assembles that project and gives the handle of its image.
  virtual int assemble_project() = 0;

  // Prints the project's routing.
  virtual void dump_re_network(const std::vector<std::string>& values) = 0;

  // Registers the parts.
  virtual bool load_devices() = 0;
};

// Gives the installed accessor, or null. With `set`, it first installs `accessor`, which may be null, takes it over and
// deletes the one that it replaces.
CORVANE_EXPORT CVASM_ACCESSOR_PROXY* set_and_get_asm2_cvasm_accessor(CVASM_ACCESSOR_PROXY* accessor, bool set);
