// What both hosts' tests of their command lines share.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "test_support.h"

// A command line that a host refuses, and the start of its error in the host's words.
struct HOST_USAGE_CASE {
  std::vector<std::string> arguments;
  std::string error;
};

// Runs each case twice: first with no output in the folder, where nothing may appear beside the inputs, then with an
// earlier output, which must stay as it was. Each is bad usage, told in one line and the way to the options. Then
// --help shows `help_text`, and --version the version.
inline void expect_refused_before_any_work(const std::string& host, std::span<const HOST_USAGE_CASE> cases,
                                           const TEMP_FOLDER& folder, const std::string& output_name,
                                           const std::vector<std::string>& inputs, const std::string& help_text) {
  using ::testing::ElementsAre;
  using ::testing::ElementsAreArray;
  using ::testing::StartsWith;
  for (const bool output_exists : {false, true}) {
    for (const auto& [arguments, error] : cases) {
      const PROGRAM_RESULT result = run_host(host, arguments);
      EXPECT_EQ(result.status, 2) << error;
      EXPECT_THAT(lines_of(result.err),
                  ElementsAre(StartsWith("Error: " + error), "Run " + host + " --help for its options."));
    }
    if (output_exists) {
      EXPECT_EQ(read_file(folder.path(output_name)), "earlier");
    } else {
      EXPECT_THAT(folder.list(), ElementsAreArray(inputs));
      folder.write(output_name, "earlier");
    }
  }
  for (const auto& [option, text] : {std::pair{"--help", help_text}, {"--version", host + " Version "}}) {
    const PROGRAM_RESULT result = run_host(host, {option});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, ::testing::HasSubstr(text));
  }
}
