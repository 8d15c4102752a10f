// Assembles a design file into a SOF, or runs Tcl with the package ::corvane::asm2.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "asm2_iscripting0.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "host_files.h"
#include "host_options.h"
#include "host_parts.h"
#include "host_project.h"
#include "host_shell.h"

namespace {

constexpr const char* OPEN_PROJECT = "open_project_data";

void assemble(const CLI::App& app, const std::string& design_path, const std::string& sof_path) {
  host_register_parts();
  HOST_PROJECT project(design_path, sof_path);
  std::vector<HOST_INPUT> inputs;
  for (const std::string& path : project.get_input_files()) {
    inputs.push_back({path});
  }
  // The mask files and sensitivity maps follow the SOF, which comes first.
  host_check_files(app, inputs, project.get_output_files(), project.get_log_files());

  ASM2_ISCRIPTING0& scripting = *asm2_get_iscripting0();
  // The SOF and its region files land together, and only after a run that posted no error has printed its report:
  // the report tells of files that are there, and the files of a failed run would replace those of a good one.
  FIO_OUTPUT_SET files;
  scripting.open_project(project);
  scripting.cleanup();  // the image refers to the project
  const std::vector<std::string> outputs = project.get_output_files();
  host_hold_outputs_of_failed_run(files, outputs);

  // A region's name, and the files named after it, come from the design: what a terminal would act on is escaped.
  for (const HOST_PROJECT::DIGEST& digest : project.get_digests()) {
    std::cout << gen_shown_text(digest.name) << " hash: " << digest.text << '\n';
  }
  for (const std::string& line : project.get_revisions_report()) {
    std::cout << gen_shown_text(line) << '\n';
  }
  host_hold_outputs_without_report(files, outputs);
  project.land_output_files(files);
}

// The host has two roads: a design assembled into a SOF, or Tcl with the design of its project commands. A line that
// mixes them is told which road each of its words belongs to.
void check_roads(bool design, bool output, bool tcl, bool project) {
  const auto refuse = [](const char* text) { throw CLI::ValidationError(text); };
  if (tcl && design) {
    refuse("Tcl takes no DESIGN; give the design of its project commands as --project FILE");
  }
  if (tcl && output) {
    refuse("Tcl takes no --output; a script writes its SOF itself, as with write_sof");
  }
  if (design && project) {
    refuse("--project is the design of --script or --run; to assemble, give DESIGN -o OUT.sof alone");
  }
  if (output && !design) {
    refuse(project ? "--output needs DESIGN; to assemble the design of --project, give it as DESIGN -o OUT.sof"
                   : "--output needs DESIGN: corvane_asm DESIGN -o OUT.sof");
  }
  if (design && !output) {
    refuse("DESIGN requires --output: give the SOF to write as -o OUT.sof");
  }
  if (!design && !tcl) {
    throw CLI::RequiredError("DESIGN, --script or --run");
  }
}

// Takes the words that are meant for the script or the command out of the command line: those after its name, except
// for our own long options and their values. After "--", all are.
std::vector<std::string> take_tcl_arguments(std::vector<const char*>& words) {
  const auto starts_tcl = [](std::string_view word) { return word == "--script" || word == "--run"; };
  const auto first = std::ranges::find_if(words, starts_tcl) - words.begin() + 2;
  std::vector<std::string> arguments;
  bool has_options = true;
  for (auto word = words.begin() + std::min(first, std::ssize(words)); word != words.end();) {
    const std::string_view text = *word;
    if (has_options && text.starts_with("--") && text != "--") {
      const bool value_follows = text.find('=') == text.npos && word + 1 != words.end();
      word += value_follows ? 2 : 1;
      continue;
    }
    if (has_options && text == "--") {
      has_options = false;
    } else {
      arguments.emplace_back(text);
    }
    word = words.erase(word);
  }
  return arguments;
}

void run_command(HOST_SHELL& shell, const std::string& command, std::vector<std::string> words) {
  words.insert(words.begin(), command);
  if (const std::string result = shell.run_command(words); !result.empty()) {
    std::cout << result << '\n';
  }
}

}  // namespace

// The option table throws only if it contradicts itself; host_main catches all that a run can throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  CLI::App app("Assembles a design into the configuration bits of its part, and writes them as a SOF; or runs Tcl.",
               "corvane_asm");
  std::string design_path;
  std::string sof_path;
  std::optional<std::string> script;
  std::optional<std::string> command;
  std::optional<std::string> project;
  const auto* design = app.add_option("DESIGN", design_path, "The design file, in text or binary form")
                           ->check(host_not_empty("a design file"))
                           ->option_text(" ");
  const auto* output = app.add_option("-o,--output", sof_path, "The SOF to write; - for standard output")
                           ->transform(host_output_path("the SOF"))
                           ->option_text("OUT.sof");
  auto* script_option = app.add_option("--script", script, "Run a Tcl script")
                            ->check(host_not_empty("a Tcl script"))
                            ->option_text("FILE [ARG...]");
  app.add_option("--run", command, "Run one Tcl command and print its result")
      ->option_text("COMMAND [ARG...]")
      ->excludes(script_option);
  app.add_option("--project", project, "The design file of Tcl's project commands")
      ->check(host_not_empty("a design file"))
      ->option_text("FILE");
  app.callback([&] { check_roads(!design->empty(), !output->empty(), script || command, project.has_value()); });

  std::vector<const char*> words(argv, argv + argc);
  const std::vector<std::string> arguments = take_tcl_arguments(words);
  return host_main(app, static_cast<int>(words.size()), words.data(), [&] {
    if (script) {
      // Tcl reads a regular script itself. What a pipe or a device gives is read here, within the bound, as Tcl would
      // read it to its end. Either way the script is an input, which a write over it would destroy.
      fio_require_input(*script, "Tcl script", FIO_MAX_SCRIPT_BYTES);
      FIO_INPUTS::note(*script);
      if (std::error_code error; std::filesystem::is_regular_file(*script, error)) {
        HOST_SHELL(project).run_script(*script, arguments);
      } else {
        const std::string text = fio_read_file(*script, {.noun = "Tcl script", .max_bytes = FIO_MAX_SCRIPT_BYTES});
        HOST_SHELL(project).run_script_text(*script, text, arguments);
      }
    } else if (command) {
      HOST_SHELL shell(project);
      // A script reads the project's design when it likes; a single command could not do so first.
      if (project && *command != OPEN_PROJECT) {
        run_command(shell, OPEN_PROJECT, {});
      }
      run_command(shell, *command, arguments);
    } else {
      assemble(app, design_path, sof_path);
    }
  });
}
