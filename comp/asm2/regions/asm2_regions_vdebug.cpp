/*
 * Picks the target of the regions debug lines and keeps that choice in one static object, which
 * the static methods of the interface share. A scope object passes its path to open_vdebug_stream,
 * which reads the switches, opens a log if one is wanted and sets the flag that is_vdebug()
 * returns. Writers then fetch the stream through get_vdebug(), which falls back to the debug
 * channel when there is no log. An open log outlasts the scope, and while it is open, later open
 * calls leave everything as it is.
 */
#include "regions/asm2_regions_vdebug.h"

#include <memory>

#include "cfg_sys.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "support/asm2_vdebug.h"

namespace {

// Either of two names turns the lines to the debug channel.
constexpr std::string_view DEBUG_MSG_MEANING =
    "Either turns on the debug lines of the PR and ASD steps, with the counts that are made only for them, and sends "
    "them to the debug channel at level 0 in place of a log file. Either wins over `asm_debug_regions`.";
const CFG_SWITCH DEBUG_MSG{"debug_msg", false, DEBUG_MSG_MEANING};
const CFG_SWITCH ASM2_DEBUG_MSG{"asm2_debug_msg", false, DEBUG_MSG_MEANING};
const CFG_SWITCH DEBUG_REGIONS{
    "asm_debug_regions", false,
    "Writes the debug lines of the PR and ASD steps to `NAME.asm_debug_regions.log` beside the region files, and "
    "points to it from their error messages. The first log of a process stays open for its later assemblies. "
    "`debug_msg` and `asm2_debug_msg` send the lines to the debug channel instead."};

// The log and its hint are the process's, for every PR and ASD step that follows the first. The log is an output file
// of the run like the others, so that it never replaces one of the run's inputs, through a link either. It lands when
// it is closed, or at the end of the process.
class ASM2_REGIONS_VDEBUG final : public ASM2_IREGIONS_VDEBUG {
 public:
  static ASM2_REGIONS_VDEBUG& get_instance() {
    static ASM2_REGIONS_VDEBUG s_instance;
    return s_instance;
  }

  ASM2_REGIONS_VDEBUG() = default;
  ~ASM2_REGIONS_VDEBUG() override { close(); }
  ASM2_REGIONS_VDEBUG(const ASM2_REGIONS_VDEBUG&) = delete;
  ASM2_REGIONS_VDEBUG& operator=(const ASM2_REGIONS_VDEBUG&) = delete;

  void open(const FIO_PATH& path);
  void close();

  std::unique_ptr<FIO_OUTPUT_FILE> m_vdebug;
  std::string m_vdebug_msg;
  bool m_is_vdebug = false;
};

// The flag is set even when the file cannot be opened: m_vdebug then stays null, the costly
// figures are still made, and get_vdebug() hands out the debug channel. Both messages go to that
// channel, since a line in the log could not tell anyone where the log is.
void ASM2_REGIONS_VDEBUG::open(const FIO_PATH& path) {
  close();
  auto log = std::make_unique<FIO_OUTPUT_FILE>(path.fullpath());
  if (log->is_open()) {
    m_vdebug = std::move(log);
    m_vdebug_msg = "Refer to \"" + path.filename() + "\" file for more detailed information.";
    IASM2::s_vdebug_min << "Dumping regions assembler debug information to " << path.fullpath() << '\n';
  } else {
    IASM2::s_vdebug_min << "Unable to redirect regions assembler debug information to " << path.fullpath()
                        << ". Fail to open the file.\n";
  }
  m_is_vdebug = true;
}

// finish() must run before reset(), because the failure text is read from the same file object.
// Without a log this only clears the hint and the flag.
void ASM2_REGIONS_VDEBUG::close() {
  if (m_vdebug && !m_vdebug->finish()) {
    IASM2::s_vdebug_min << "Unable to write the regions assembler debug information: " << m_vdebug->failure() << '\n';
  }
  m_vdebug.reset();
  m_vdebug_msg.clear();
  m_is_vdebug = false;
}

}  // namespace

void ASM2_IREGIONS_VDEBUG::open_vdebug_stream(const char* path) {
  ASM2_REGIONS_VDEBUG& debug = ASM2_REGIONS_VDEBUG::get_instance();
  // This tests the log and not the flag, so after a failed open the next call reads the switches
  // again and makes a new attempt.
  if (debug.m_vdebug) {
    return;
  }
  if (DEBUG_MSG.is_on() || ASM2_DEBUG_MSG.is_on()) {
    debug.m_is_vdebug = true;
  } else if (const std::optional<std::string> log = log_path(path)) {
    debug.open(FIO_PATH(*log));
  } else {
    debug.m_is_vdebug = false;
  }
}

std::optional<std::string> ASM2_IREGIONS_VDEBUG::log_path(const std::string& path) {
  if (ASM2_REGIONS_VDEBUG::get_instance().m_vdebug || DEBUG_MSG.is_on() || ASM2_DEBUG_MSG.is_on() ||
      !DEBUG_REGIONS.is_on()) {
    return std::nullopt;
  }
  FIO_PATH log(path);
  log.extension("asm_debug_regions", "log");
  return log.fullpath();
}

std::ostream& ASM2_IREGIONS_VDEBUG::get_vdebug() {
  ASM2_REGIONS_VDEBUG& debug = ASM2_REGIONS_VDEBUG::get_instance();
  // The cast gives both branches of the conditional one type, a reference to the base stream.
  return debug.m_vdebug ? debug.m_vdebug->stream() : static_cast<std::ostream&>(IASM2::s_vdebug_min);
}

// The reference is to the shared object's own string, so its text changes with the next open or
// close.
const std::string& ASM2_IREGIONS_VDEBUG::get_vdebug_msg() { return ASM2_REGIONS_VDEBUG::get_instance().m_vdebug_msg; }

bool ASM2_IREGIONS_VDEBUG::is_vdebug() { return ASM2_REGIONS_VDEBUG::get_instance().m_is_vdebug; }

// This can differ from is_vdebug(): after a failed open the flag is on, yet lines are shown only
// if the debug channel is.
bool ASM2_IREGIONS_VDEBUG::is_shown() {
  return ASM2_REGIONS_VDEBUG::get_instance().m_vdebug != nullptr || IASM2::s_vdebug_min.is_on();
}

void ASM2_IREGIONS_VDEBUG::close_vdebug_stream() { ASM2_REGIONS_VDEBUG::get_instance().close(); }

ASM2_REGIONS_VDEBUG_SCOPE::ASM2_REGIONS_VDEBUG_SCOPE(const std::string& path) {
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(path.c_str());
}

ASM2_REGIONS_VDEBUG_SCOPE::~ASM2_REGIONS_VDEBUG_SCOPE() { ASM2_IREGIONS_VDEBUG::get_vdebug().flush(); }
