// Assembles a design file into a SOF.

#include <iostream>

#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "asm2_iscripting0.h"
#include "host_options.h"
#include "host_parts.h"
#include "host_project.h"

namespace {

void assemble(const std::string& design_path, const std::string& sof_path) {
  host_register_parts();
  HOST_PROJECT project(design_path, sof_path);

  ASM2_ISCRIPTING0& scripting = *asm2_get_iscripting0();
  scripting.open_project(project);
  scripting.cleanup();  // the image refers to the project

  for (const HOST_PROJECT::DIGEST& digest : project.get_digests()) {
    std::cout << digest.name << " hash: " << digest.text << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Assembles a design into the configuration bits of its part, and writes them as a SOF.", "corvane_asm");
  std::string design_path;
  std::string sof_path;
  app.add_option("DESIGN", design_path, "The design file, in text or binary form")->required()->option_text(" ");
  app.add_option("-o,--output", sof_path, "The SOF to write")->required()->option_text("OUT.sof");
  return host_main(app, argc, argv, [&] { assemble(design_path, sof_path); });
}
