// The command line of a host.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <CLI/App.hpp>

#include "msg_check.h"

inline constexpr MSG_MODULE HOST_OPTIONS_MODULE{"HOST", "tools/host/host_options"};

// Adds the options that all hosts have (--devices, --ini, --set, --debug, --version) to the host's own, reads the
// command line, applies those options and runs `work`, printing its messages and any error that it throws.
//
// `load_libraries` loads the libraries that the host runs but does not link, before the command line is read: the
// settings that --set may give are those that the loaded libraries declare.
//
// The result is the exit status: 2 for bad usage, 1 for an error that was thrown or posted, and else 0.
int host_main(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& work,
              const std::function<void()>& load_libraries = {});

// A check of an option's path, which must name a file: "the path of a settings file is empty".
std::function<std::string(const std::string&)> host_not_empty(std::string_view what);

// For --output: a path that must not be empty, where "-" stands for standard output. A file named "-" is given as
// "./-".
CLI::Validator host_output_path(std::string_view what);

// The refusal of a word that is none of the names that an option takes.
std::string host_refuse_choice(std::string_view word, const std::vector<std::string_view>& names);

// For an option that takes one of the names of a table: gives the option the value of the name, or refuses a word
// that is none, naming those that are.
template <class VALUE>
CLI::Validator host_choice(const std::map<std::string, VALUE>& choices) {
  return {[choices](std::string& word) {
            if (const auto found = choices.find(word); found != choices.end()) {
              word = std::to_string(static_cast<std::underlying_type_t<VALUE>>(found->second));
              return std::string();
            }
            std::vector<std::string_view> names;
            names.reserve(choices.size());
            for (const auto& entry : choices) {
              names.emplace_back(entry.first);
            }
            return host_refuse_choice(word, names);
          },
          ""};
}

// The names of a table, as the option's help shows what it takes: "off|rows|targeted".
template <class VALUE>
std::string host_choice_names(const std::map<std::string, VALUE>& choices) {
  std::string names;
  for (const auto& entry : choices) {
    names += (names.empty() ? "" : "|") + entry.first;
  }
  return names;
}

// The name of `value` in a table that has it, as the option's help tells its default.
template <class VALUE>
const std::string& host_choice_name(const std::map<std::string, VALUE>& choices, VALUE value) {
  const auto found = std::ranges::find(choices, value, &std::map<std::string, VALUE>::value_type::second);
  MSG_ASSERT(HOST_OPTIONS_MODULE, found != choices.end(), "the default of an option is none of its choices");
  return found->first;
}
