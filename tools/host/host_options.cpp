#include "host_options.h"

#include <csignal>

#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "cfg_sys.h"
#include "gen_paths.h"
#include "host_messages.h"
#include "ver_sys.h"

namespace {

enum EXIT_STATUS { SUCCESS = 0, FAILURE = 1, BAD_USAGE = 2 };

std::string check_assignment(const std::string& text) {
  const std::size_t equals = text.find('=');
  return equals == 0 || equals == std::string::npos ? '"' + text + "\" is not of the form KEY=VALUE" : "";
}

class COMMON_OPTIONS {
 public:
  explicit COMMON_OPTIONS(CLI::App& app) {
    app.add_option("--devices", m_devices, "The devices directory; by default the sample devices")->option_text("DIR");
    app.add_option("--ini", m_ini_file, "Read settings from an ini file")->option_text("FILE");
    app.add_option("--set", m_settings, "Give a setting, over that of the ini file; may be repeated")
        ->allow_extra_args(false)
        ->check(check_assignment)
        ->option_text("KEY=VALUE");
    app.add_option("--debug", m_debug_level, "Show the debug lines up to a level, 0 to 4")
        ->check(CLI::Range(MSG_D_MIN, MSG_D_MAX))
        ->option_text("LEVEL");
    app.set_version_flag("--version", app.get_name() + ' ' + ver_get_full_version(false));
  }

  void apply() const {
    msg_set_debug_level(m_debug_level);
    gen_set_device_db_fullpath(m_devices);
    if (!m_ini_file.empty()) {
      cfg_read_ini_file(m_ini_file);
    }
    for (const std::string_view setting : m_settings) {
      const std::size_t equals = setting.find('=');
      cfg_set_value(setting.substr(0, equals), setting.substr(equals + 1));
    }
  }

 private:
  std::string m_devices;
  std::string m_ini_file;
  std::vector<std::string> m_settings;
  MSG_D_LEVEL m_debug_level = MSG_D_OFF;
};

}  // namespace

int host_main(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& work) {
  COMMON_OPTIONS options(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end the parsing too.
    return app.exit(error) == 0 ? SUCCESS : BAD_USAGE;
  }

  // A write past a file-size limit then fails like any other, and its half-written file is removed.
  std::signal(SIGXFSZ, SIG_IGN);

  HOST_MESSAGE_PRINTER printer;
  try {
    options.apply();
    work();
  } catch (const std::exception& error) {
    printer.print_thrown_error(error.what());
    return FAILURE;
  }
  return msg_was_error_posted() ? FAILURE : SUCCESS;
}
