/*
 * Gives tests their files, their child processes and guards over process-wide state. TEMP_FOLDER
 * builds on the temporary folder that a static object sets up for the process, run_program
 * collects a child's output through such a folder, and expect_host_refuses compares a folder's
 * contents around a run. The scoped and capture classes change a limit, setting, sink or directory
 * in the constructor and put it back in the destructor, so guards of one kind must end in the
 * reverse of the order they began.
 */
#include "test_support.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cfg_sys.h"
#include "cvtl_bits.h"
#include "cvtl_zstream.h"
#include "gen_paths.h"
#include "gen_profile.h"

namespace fs = std::filesystem;

namespace {

// Guards the appends of PROFILE_CAPTURE's observer, so that steps reported from several threads do
// not collide. s_steps points into the live capture, so there can be one capture at a time.
std::mutex s_steps_mutex;
std::vector<std::string>* s_steps = nullptr;

// Gives the limit that was set before.
std::size_t set_file_size_limit(std::size_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Just the soft limit changes. The hard limit stays, which lets an unprivileged process raise
  // the soft one back to `before` later.
  const std::size_t before = std::exchange(limit.rlim_cur, bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
  return before;
}

// Each test process keeps its temporary files in one folder of its own, which it removes at its end. The child of a
// death test ends in the internal error's report, without running destructors, so the TEMP_FOLDERs that it made would
// stay; below the folder of its parent, they go with it. A child that re-runs the test program makes a folder of its
// own there too.
class PROCESS_TEMPORARIES : NOT_COPYABLE {
 public:
  PROCESS_TEMPORARIES() {
    std::error_code error;
    std::string path = fs::temp_directory_path(error) / "corvane-tests-XXXXXX";
    // Without a folder of its own, the process keeps to the temporary folder that it was given.
    if (!error && mkdtemp(path.data()) != nullptr && setenv("TMPDIR", path.c_str(), 1) == 0) {
      // Set once the folder exists and TMPDIR names it; an empty m_path tells the destructor that
      // there is nothing to remove.
      m_path = std::move(path);
    }
  }

  ~PROCESS_TEMPORARIES() {
    // A forked child that ends through exit() must not remove what its parent still uses.
    if (!m_path.empty() && getpid() == m_owner) {
      std::error_code ignored;
      fs::remove_all(m_path, ignored);
    }
  }

 private:
  std::string m_path;
  pid_t m_owner = getpid();
};

// Constructed before a test can make a TEMP_FOLDER, so fs::temp_directory_path and the programs
// that tests start already follow the new TMPDIR. It is destroyed at normal exit.
const PROCESS_TEMPORARIES s_process_temporaries;

}  // namespace

std::string input_error_of(const std::function<void()>& action) {
  try {
    // Any exception other than MSG_USER_ERROR passes through. An action that throws nothing gives
    // a text of its own, so it cannot be mistaken for an error with an empty message.
    action();
  } catch (const MSG_USER_ERROR& error) {
    return error.what();
  }
  return "(no input error)";
}

std::string source_path(std::string_view relative) { return fs::path(CORVANE_SOURCE_DIRECTORY) / relative; }

std::string build_path(std::string_view relative) { return fs::path(gen_get_corvane_path()) / relative; }

std::string sample_devices_directory() { return build_path("share/corvane/devices"); }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("The test cannot read " + path);
  }
  return cvtl_read_all(file);
}

std::vector<std::uint8_t> random_bytes(std::size_t count, unsigned seed, double density) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  // At exactly 0.5 a whole byte comes from each draw; other densities take one draw a bit. The
  // same seed therefore gives unrelated bytes on the two paths.
  if (density == 0.5) {
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
    return bytes;
  }
  // Adding 1.0 makes the sum a double, 2^32, where integers could wrap. A density of 0.25 gives
  // 2^30, 0 sets no bit and 1 sets all of them.
  const double threshold = density * (1.0 + std::mt19937::max());
  for (std::size_t bit = 0; bit < 8 * count; ++bit) {
    cvtl_set_bit(bytes.data(), bit, static_cast<double>(random()) < threshold);
  }
  return bytes;
}

std::vector<std::uint8_t> little_endian_words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> bytes(sizeof(std::uint32_t) * words.size());
  std::uint8_t* at = bytes.data();
  for (const std::uint32_t word : words) {
    cvtl_store<std::uint32_t>(at, word);
    at += sizeof word;
  }
  return bytes;
}

PROGRAM_RESULT run_program(const std::vector<std::string>& arguments) {
  constexpr int KILLED_BY_SIGNAL = 128;
  const TEMP_FOLDER folder;
  // Both files must exist before the spawn, as they are opened there without O_CREAT. Files,
  // unlike pipes, also let the child write any amount before it is waited for.
  const std::string out = folder.write("out", "");
  const std::string err = folder.write("err", "");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY, 0);

  std::vector<std::string> words = arguments;
  // The one element more than there are words stays null and ends the argument list.
  std::vector<char*> argv(words.size() + 1);
  std::ranges::transform(words, argv.begin(), [](std::string& word) { return word.data(); });
  pid_t child = 0;
  int status = 0;
  const bool started = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!started || waitpid(child, &status, 0) != child) {
    throw std::runtime_error("The test cannot run " + arguments[0]);
  }
  // A child ended by a signal gives 128 plus its number, as shells do: SIGSEGV, 11, gives 139.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : KILLED_BY_SIGNAL + WTERMSIG(status), read_file(out),
          read_file(err)};
}

PROGRAM_RESULT run_host(const std::string& host, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), build_path("bin/" + host));
  return run_program(arguments);
}

// waitpid has reaped the child, so its id names no process until the system hands it out again.
int ended_process_id() {
  std::string word = "true";
  std::array<char*, 2> argv{word.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child) {
    throw std::runtime_error("The test cannot run true");
  }
  return child;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEMP_FOLDER::TEMP_FOLDER() : m_path(fs::temp_directory_path() / "corvane-test-XXXXXX") {
  if (mkdtemp(m_path.data()) == nullptr) {
    throw std::runtime_error("The test cannot make " + m_path);
  }
}

TEMP_FOLDER::~TEMP_FOLDER() {
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

std::string TEMP_FOLDER::path(std::string_view name) const { return fs::path(m_path) / name; }

std::string TEMP_FOLDER::write(std::string_view name, std::string_view content) const {
  const fs::path file = path(name);
  fs::create_directories(file.parent_path());
  fio_write_file(file, content);
  return file;
}

std::vector<std::string> TEMP_FOLDER::list() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_path)) {
    names.push_back(entry.path().filename());
  }
  std::ranges::sort(names);
  return names;
}

std::map<std::string, std::string> TEMP_FOLDER::contents() const {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_path)) {
    const std::string name = fs::relative(entry.path(), m_path);
    // Asked first because is_regular_file follows links. Keeping the target's name shows a changed
    // link and copes with one that leads nowhere. Directories get no entry.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = read_file(entry.path());
    }
  }
  return files;
}

void expect_host_refuses(const std::string& host, const std::vector<std::string>& arguments, const std::string& error,
                         const TEMP_FOLDER& folder) {
  const std::map<std::string, std::string> before = folder.contents();
  const PROGRAM_RESULT result = run_host(host, arguments);
  EXPECT_EQ(result.status, 1) << error;
  EXPECT_EQ(result.out, "") << error;
  // ElementsAre with one matcher demands exactly one line on the error output.
  EXPECT_THAT(lines_of(result.err),
              ::testing::ElementsAre(::testing::AllOf(::testing::StartsWith("Error: "), ::testing::HasSubstr(error))));
  EXPECT_TRUE(folder.contents() == before) << error;
}

SCOPED_WORKING_DIRECTORY::SCOPED_WORKING_DIRECTORY(const std::string& directory) : m_before(fs::current_path()) {
  fs::current_path(directory);
}

SCOPED_WORKING_DIRECTORY::~SCOPED_WORKING_DIRECTORY() {
  std::error_code ignored;
  fs::current_path(m_before, ignored);
}

SCOPED_FILE_SIZE_LIMIT::SCOPED_FILE_SIZE_LIMIT(std::size_t bytes) : m_before(set_file_size_limit(bytes)) {
  // By default a write beyond the limit kills the process; with the signal ignored it fails with
  // EFBIG instead. Programs started meanwhile inherit both the limit and the ignored signal.
  std::signal(SIGXFSZ, SIG_IGN);
}

SCOPED_FILE_SIZE_LIMIT::~SCOPED_FILE_SIZE_LIMIT() {
  set_file_size_limit(m_before);
  std::signal(SIGXFSZ, SIG_DFL);
}

// The old value is looked up by m_name, since `name` has been moved from; m_name must stay
// declared before m_before.
SCOPED_SETTING::SCOPED_SETTING(std::string name, std::string_view value)
    : m_name(std::move(name)), m_before(cfg_get_value(m_name)) {
  cfg_set_value(m_name, value);
}

SCOPED_SETTING::~SCOPED_SETTING() { cfg_set_value(m_name, m_before); }

// The sink holds `this`, so the capture must stay at its address until the destructor puts the
// earlier sink back.
MESSAGE_CAPTURE::MESSAGE_CAPTURE()
    : m_before(msg_set_sink([this](const MSG_RECORD& record) { m_records.push_back(record); })) {}

MESSAGE_CAPTURE::~MESSAGE_CAPTURE() { msg_set_sink(std::move(m_before)); }

std::vector<int> MESSAGE_CAPTURE::ids() const {
  std::vector<int> ids(m_records.size());
  std::ranges::transform(m_records, ids.begin(), &MSG_RECORD::id);
  return ids;
}

std::vector<std::string> MESSAGE_CAPTURE::texts() const {
  std::vector<std::string> texts(m_records.size());
  std::ranges::transform(m_records, texts.begin(), &MSG_RECORD::text);
  return texts;
}

DEBUG_CAPTURE::DEBUG_CAPTURE(MSG_D_LEVEL level)
    : m_level_before(msg_set_debug_level(level)),
      m_sink_before(msg_set_debug_sink([this](std::string_view /*tag*/, MSG_D_LEVEL /*level*/, std::string_view line) {
        m_lines.emplace_back(line);
      })) {}

DEBUG_CAPTURE::~DEBUG_CAPTURE() {
  msg_set_debug_sink(std::move(m_sink_before));
  msg_set_debug_level(m_level_before);
}

std::string DEBUG_CAPTURE::text() const {
  std::string text;
  for (const std::string& line : m_lines) {
    text += line + '\n';
  }
  return text;
}

PROFILE_CAPTURE::PROFILE_CAPTURE() {
  // Set before the observer, which follows the pointer without a null check; the destructor goes
  // the other way round, removing the observer first.
  s_steps = &m_steps;
  GEN_PROFILE_BINS::set_observer([](const char* /*tag*/, const char* step) {
    const std::scoped_lock lock(s_steps_mutex);
    s_steps->emplace_back(step);
  });
}

PROFILE_CAPTURE::~PROFILE_CAPTURE() {
  GEN_PROFILE_BINS::set_observer(nullptr);
  s_steps = nullptr;
}
