// The README shows what scripts/demo prints: the demo's own commands, each with what it prints; and what the steps of
// examples/pr print.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "test_support.h"

namespace {

using ::testing::IsEmpty;
using LINES = std::vector<std::string>;

LINES words_of(const std::string& line) {
  std::istringstream in(line);
  LINES words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// The indented block of the README that starts with the first command that begins so, without its indent and its
// trailing blank lines.
LINES transcript_of_readme(const std::string& first_command) {
  const LINES lines = lines_of(read_file(source_path("README.md")));
  auto line =
      std::ranges::find_if(lines, [&](const std::string& text) { return text.starts_with("    $ " + first_command); });
  LINES block;
  for (; line != lines.end() && (line->empty() || line->starts_with("    ")); ++line) {
    block.push_back(line->empty() ? "" : line->substr(4));
  }
  while (!block.empty() && block.back().empty()) {
    block.pop_back();
  }
  return block;
}

// The commands that scripts/demo shows, with its output folder written out.
LINES demo_commands() {
  LINES commands;
  for (std::string line : lines_of(read_file(source_path("scripts/demo")))) {
    if (!line.starts_with("show ")) {
      continue;
    }
    line.erase(0, 5);
    for (std::size_t at = line.find("$out"); at != std::string::npos; at = line.find("$out")) {
      line.replace(at, 4, "build/demo");
    }
    commands.push_back(line);
  }
  return commands;
}

LINES commands_of(const LINES& transcript) {
  LINES commands;
  for (const std::string& line : transcript) {
    if (line.starts_with("$ ")) {
      commands.push_back(line.substr(2));
    }
  }
  return commands;
}

// Runs the hosts' commands in the working directory, and gives the transcript that they print, as a terminal shows
// it: what goes to standard error follows what goes to standard output, as the commands shown print no report after
// an error. A command that prints an error fails, and any other succeeds and prints nothing else there.
LINES replay(const LINES& shown_commands) {
  LINES printed;
  for (const std::string& command : shown_commands) {
    if (!printed.empty()) {
      printed.emplace_back();
    }
    printed.push_back("$ " + command);
    const LINES words = words_of(command);
    const PROGRAM_RESULT result = run_host(words.front(), {words.begin() + 1, words.end()});
    const bool fails = result.err.find("Error") != std::string::npos;
    EXPECT_EQ(result.status, fails ? 1 : 0) << command;
    EXPECT_TRUE(fails || result.err.empty()) << command << ": " << result.err;
    std::ranges::copy(lines_of(result.out), std::back_inserter(printed));
    std::ranges::copy(lines_of(result.err), std::back_inserter(printed));
  }
  return printed;
}

TEST(ReadmeDemo, ShowsTheCommandsOfTheDemoAndWhatEachPrints) {
  const LINES shown = transcript_of_readme("corvane_");
  const LINES shown_commands = commands_of(shown);
  ASSERT_EQ(shown_commands, demo_commands()) << "README.md shows other commands than scripts/demo runs";

  // The demo runs at the root of the tree, where examples/ is, and writes into build/demo.
  const TEMP_FOLDER root;
  std::filesystem::create_directory_symlink(source_path("examples"), root.path("examples"));
  std::filesystem::create_directories(root.path("build/demo"));
  const SCOPED_WORKING_DIRECTORY here(root.path());
  EXPECT_EQ(shown, replay(shown_commands)) << "README.md must show what the demo prints now";
}

// The flow of partial reconfiguration, in a copy of examples/pr with a folder for each revision, down to the partial
// bitstream of the new persona.
TEST(ReadmeDemo, ShowsWhatTheStepsOfThePrExamplePrint) {
  const LINES shown = transcript_of_readme("corvane_asm base.design");
  const LINES shown_commands = commands_of(shown);
  ASSERT_FALSE(shown_commands.empty()) << "README.md shows no steps of examples/pr";
  EXPECT_TRUE(shown_commands.back().starts_with("corvane_convert blink/top.sof --region ")) << shown_commands.back();

  const TEMP_FOLDER folder;
  for (const char* name : {"base", "blink", "broken"}) {
    std::filesystem::copy_file(source_path(std::string("examples/pr/") + name + ".design"),
                               folder.path(std::string(name) + ".design"));
  }
  std::filesystem::create_directories(folder.path("base"));
  std::filesystem::create_directories(folder.path("blink"));
  const SCOPED_WORKING_DIRECTORY here(folder.path());
  EXPECT_EQ(shown, replay(shown_commands)) << "README.md must show what the steps of examples/pr print now";
  // The refused persona left the verified persona's files, and wrote none of its own.
  EXPECT_TRUE(std::ranges::any_of(shown_commands, [](const std::string& command) {
    return command.starts_with("corvane_asm broken.design -o blink/");
  }));
  EXPECT_THAT(folder.list(), ::testing::ElementsAre("base", "base.design", "blink", "blink.design", "broken.design"));

  // The examples' headers show the last step as the README does.
  const auto last = std::ranges::find(shown, "$ " + shown_commands.back());
  std::string step;
  for (auto line = last; line != shown.end(); ++line) {
    step += "#   " + *line + "\n";
  }
  for (const char* name : {"base", "blink", "broken"}) {
    EXPECT_THAT(read_file(source_path(std::string("examples/pr/") + name + ".design")), ::testing::HasSubstr(step))
        << name;
  }
}

}  // namespace
