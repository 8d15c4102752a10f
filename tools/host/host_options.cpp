#include "host_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "cfg_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_paths.h"
#include "host_messages.h"
#include "msg_check.h"
#include "ver_sys.h"

namespace {

enum EXIT_STATUS { SUCCESS = 0, FAILURE = 1, BAD_USAGE = 2 };

// A name that no library of the host reads is a misspelt one, which would be taken in silence; a value is checked
// against the setting's declaration, as part of the command line.
std::string check_assignment(const std::string& host, const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    return '"' + text + "\" is not of the form KEY=VALUE";
  }
  const std::string_view name = std::string_view(text).substr(0, equals);
  if (cfg_is_known(name)) {
    return cfg_check_value(name, std::string_view(text).substr(equals + 1));
  }
  const std::vector<std::string> known = cfg_get_known_names();
  return std::string(name) + " is no setting of " + host + gen_nearest_names(name, {known.begin(), known.end()});
}

// After "--" every word is an argument, though it begins with "-".
constexpr std::string_view END_OF_OPTIONS = "--";

// Dashes that a word processor or a web page puts where "-" or "--" was typed: the hyphen, the non-breaking hyphen,
// the figure dash, the en dash, the em dash, the horizontal bar, the minus sign, and the small and full-width
// hyphen-minus.
constexpr std::array<std::string_view, 9> OTHER_DASHES{"\u2010", "\u2011", "\u2012", "\u2013", "\u2014",
                                                       "\u2015", "\u2212", "\uFE63", "\uFF0D"};

// The word without the dashes, of either kind, that it begins with; empty when it begins with no other dash.
std::string_view after_other_dashes(std::string_view word) {
  bool found = false;
  for (bool more = true; more;) {
    more = false;
    for (const std::string_view dash : OTHER_DASHES) {
      if (word.starts_with(dash)) {
        word.remove_prefix(dash.size());
        found = more = true;
      }
    }
    while (word.starts_with('-')) {
      word.remove_prefix(1);
      more = true;
    }
  }
  return found ? word : std::string_view();
}

// The word of the command line that looks like an option but is none, or empty: CLI11 sets it aside, and then stops at
// what it misses for want of it (for "DESIGN --ouptut x.sof": "DESIGN requires --output").
std::string unknown_option(const CLI::App& app) {
  for (const std::string& word : app.remaining()) {
    if (word == END_OF_OPTIONS) {
      break;
    }
    if (word.size() > 1 && word.starts_with('-')) {
      return word.substr(0, word.find('='));
    }
  }
  return "";
}

std::vector<std::string> option_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      names.push_back("--" + name);
    }
    for (const std::string& name : option->get_snames()) {
      names.push_back('-' + name);
    }
  }
  return names;
}

// "\u2014output" is no path: it is --output, written with another dash.
std::string other_dash_option(const CLI::App& app, const std::vector<std::string>& words) {
  const std::vector<std::string> names = option_names(app);
  for (const std::string& word : words) {
    if (word == END_OF_OPTIONS) {
      break;
    }
    const std::string_view bare = after_other_dashes(word);
    if (bare.empty()) {
      continue;
    }
    const std::string_view name = bare.substr(0, bare.find('='));
    std::string meant;
    for (const std::string& option : {"--" + std::string(name), '-' + std::string(name)}) {
      meant = meant.empty() && std::ranges::count(names, option) > 0 ? option : meant;
    }
    const std::string shown = gen_shown_text(word);
    return msg_text(
        "%s looks like an option written with another dash than \"-\"%s", shown,
        meant.empty() ? " (a path that begins with it is given as ./" + shown + ")" : "; type it as " + meant);
  }
  return "";
}

// The option at the end of the line, or before another option, that lacks its value: CLI11 says "--output: 1
// required TEXT missing". Empty for any other error.
std::string missing_value(const CLI::App& app, const CLI::ParseError& error) {
  const std::string_view text = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr || !text.ends_with(" missing")) {
    return "";
  }
  const std::string name(text.substr(0, text.find(':')));
  const CLI::Option* option = app.get_option_no_throw(name);
  return option == nullptr ? "" : name + " needs a value: " + option->get_option_text();
}

// An option given where its option's value should be. A "-" alone is a value (standard output, for --output), and so
// is a negative number, which the option's own check refuses in its own words.
bool is_option_word(std::string_view word) {
  const bool is_negative_number = word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1])) != 0;
  return word.size() > 1 && word.starts_with('-') && !is_negative_number;
}

std::string option_as_value(const CLI::Option& option, const std::string& value) {
  return msg_text("%s needs a value: %s; %s is an option (a path that begins with \"-\" is given as ./%s)",
                  option.get_name(), option.get_option_text(), value, value);
}

// An option that took another for its value: with the word after that one left over, CLI11 stops at the word before it
// checks any value ("--region --digest sha256" would blame sha256). Empty when there is none.
std::string swallowed_option(const CLI::App& app, const CLI::ParseError& /*error*/) {
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& value : option->get_positional() ? CLI::results_t{} : option->results()) {
      if (is_option_word(value)) {
        return option_as_value(*option, value);
      }
    }
  }
  return "";
}

// An option given more often than it may be: CLI11 says "--output: At Most 1 required but received 2". Empty for any
// other error.
std::string repeated_option(const CLI::App& app, const CLI::ParseError& error) {
  const std::string_view text = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr || text.find(": At Most ") == text.npos) {
    return "";
  }
  const std::string name(text.substr(0, text.find(':')));
  const CLI::Option* option = app.get_option_no_throw(name);
  return option == nullptr ? ""
                           : msg_text("%s was given %u times; give it once: %s %s", name, option->count(), name,
                                      option->get_option_text());
}

// A switch given a value that it does not take: CLI11 says "Could not convert: --no-codebook = maybe". Empty for any
// other error.
std::string switch_value(const CLI::App& app, const CLI::ParseError& error) {
  const std::string_view text = error.what();
  constexpr std::string_view HEAD = "Could not convert: ";
  const std::size_t equals = text.find(" = ");
  if (dynamic_cast<const CLI::ConversionError*>(&error) == nullptr || !text.starts_with(HEAD) || equals == text.npos) {
    return "";
  }
  const std::string name(text.substr(HEAD.size(), equals - HEAD.size()));
  const CLI::Option* option = app.get_option_no_throw(name);
  if (option == nullptr || option->get_items_expected_max() != 0) {
    return "";
  }
  return msg_text("%s takes no value, or one of true, false, on, off, yes, no, 1 and 0; not \"%s\"", name,
                  text.substr(equals + 3));
}

// In the host's words: which word is wrong, and what it could have been.
std::string usage_error(const CLI::App& app, const CLI::ParseError& error) {
  for (const auto& rewording : {swallowed_option, missing_value, repeated_option, switch_value}) {
    if (const std::string text = rewording(app, error); !text.empty()) {
      return text;
    }
  }
  if (const std::string word = unknown_option(app); !word.empty()) {
    const std::vector<std::string> names = option_names(app);
    return app.get_name() + " has no option " + word + gen_nearest_names(word, {names.begin(), names.end()});
  }
  if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
    std::string words;
    bool ended_options = false;
    for (const std::string& extra : extras) {
      if (extra == END_OF_OPTIONS && !ended_options) {
        ended_options = true;
        continue;
      }
      words += ' ' + extra;
    }
    return app.get_name() + " was given more arguments than it takes:" + words +
           (ended_options ? "; after --, every word is an argument, so give the options before it" : "");
  }
  return error.what();
}

// An assignment that check_assignment has taken: the name, and the value after the first '='.
std::pair<std::string_view, std::string_view> split_assignment(std::string_view text) {
  const std::size_t equals = text.find('=');
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// CLI11 takes the word after an option as its value, whatever it is, so that "-o --no-codebook" would write a file
// named --no-codebook and lose the flag. A value that begins with "-" is taken as missing; a path that does is given
// as "./-x". The error escapes CLI11's validation, which would prefix it with the option's name a second time.
void refuse_options_as_values(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_positional() || option->get_items_expected_max() == 0) {
      continue;
    }
    option->check(CLI::Validator(
        [option](const std::string& value) {
          if (is_option_word(value)) {
            throw CLI::ArgumentMismatch(option_as_value(*option, value));
          }
          return std::string();
        },
        ""));
  }
}

// The level of --debug: a word of digits alone, within the levels.
std::string check_debug_level(const std::string& word) {
  const bool is_number = !word.empty() && word.size() < 3 &&
                         std::ranges::all_of(word, [](unsigned char digit) { return std::isdigit(digit) != 0; });
  if (is_number && std::stoi(word) >= MSG_D_MIN && std::stoi(word) <= MSG_D_MAX) {
    return "";
  }
  return msg_text("the level is a number from %d to %d, not \"%s\"", MSG_D_MIN, MSG_D_MAX, gen_shown_text(word));
}

class COMMON_OPTIONS {
 public:
  explicit COMMON_OPTIONS(CLI::App& app) : m_host(app.get_name()) {
    app.add_option("--devices", m_devices, "The devices directory; by default the sample devices")
        ->check(host_not_empty("a devices folder"))
        ->option_text("DIR");
    app.add_option("--ini", m_ini_file, "Read settings from an ini file")
        ->check(host_not_empty("a settings file"))
        ->option_text("FILE");
    app.add_option("--set", m_settings, "Give a setting, over that of the ini file; may be repeated")
        ->allow_extra_args(false)
        ->check([host = m_host](const std::string& text) { return check_assignment(host, text); })
        ->option_text("KEY=VALUE");
    app.add_option("--debug", m_debug_level, "Show the debug lines up to a level, 0 to 4")
        ->check(check_debug_level)
        ->option_text("LEVEL");
    app.set_version_flag("--version", app.get_name() + ' ' + ver_get_full_version(false));
  }

  // The values of --set were checked with the command line, and win over the ini file's.
  void apply() const {
    msg_set_debug_level(m_debug_level);
    gen_set_device_db_fullpath(m_devices);
    if (!m_ini_file.empty()) {
      fio_require_input(m_ini_file, "settings file");
      const std::vector<std::string> known = cfg_get_known_names();
      for (const std::string& name : cfg_read_ini_file(m_ini_file)) {
        std::cerr << "Warning: " << gen_shown_text(m_ini_file) << ": " << gen_shown_name(name) << " is no setting of "
                  << m_host << ", which leaves it to other tools"
                  << gen_nearest_names(name, {known.begin(), known.end()}) << '\n';
      }
    }
    for (const std::string_view setting : m_settings) {
      const auto [name, value] = split_assignment(setting);
      cfg_set_value(name, value);
    }
  }

 private:
  std::string m_host;
  std::string m_devices;
  std::string m_ini_file;
  std::vector<std::string> m_settings;
  MSG_D_LEVEL m_debug_level = MSG_D_OFF;
};

}  // namespace

int host_main(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& work,
              const std::function<void()>& load_libraries) {
  const bool report_open = host_hold_standard_streams();
  FIO_INPUTS::keep();
  COMMON_OPTIONS options(app);
  refuse_options_as_values(app);
  // The settings of --set are checked against the declarations of the libraries, which must be loaded first.
  if (load_libraries) {
    const HOST_MESSAGE_PRINTER printer;
    try {
      load_libraries();
    } catch (const std::exception& error) {
      printer.print_thrown_error(error);
      return FAILURE;
    }
  }
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  try {
    if (const std::string text = other_dash_option(app, words); !text.empty()) {
      throw CLI::ValidationError(text);
    }
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end the parsing too.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      return app.exit(error);
    }
    std::cerr << "Error: " << usage_error(app, error) << "\nRun " << app.get_name() << " --help for its options.\n";
    return BAD_USAGE;
  }

  // A write past a file-size limit then fails like any other, and its half-written file is removed.
  std::signal(SIGXFSZ, SIG_IGN);

  HOST_MESSAGE_PRINTER printer;
  try {
    options.apply();
    work();
  } catch (const std::exception& error) {
    printer.print_thrown_error(error);
    return FAILURE;
  }
  // The report holds what the run found, as the root digest: one that is lost fails the run.
  if (const std::string failure = host_finish_report(report_open); !failure.empty()) {
    printer.print_thrown_error("The report cannot be written to standard output: " + failure);
    return FAILURE;
  }
  return msg_was_error_posted() ? FAILURE : SUCCESS;
}

std::function<std::string(const std::string&)> host_not_empty(std::string_view what) {
  return [what = std::string(what)](const std::string& path) {
    return path.empty() ? "the path of " + what + " is empty" : std::string();
  };
}

CLI::Validator host_output_path(std::string_view what) {
  return {[empty = host_not_empty(what)](std::string& path) {
            if (path == "-") {
              path = "/dev/stdout";
            }
            return empty(path);
          },
          ""};
}

std::string host_refuse_choice(std::string_view word, const std::vector<std::string_view>& names) {
  std::string text = '"' + std::string(word) + "\" is not one of ";
  for (const std::string_view name : names) {
    text += std::string(name) + (name == names.back() ? "" : ", ");
  }
  return text;
}
