#include "fio_output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fio_sys.h"
#include "gen_names.h"
#include "msg_check.h"

namespace fs = std::filesystem;

namespace {

constexpr MSG_MODULE MODULE{"FIO", "h/fio_output_file"};

constexpr std::string_view TEMPORARY_MARK = ".corvane-";
constexpr std::string_view TEMPORARY_END = ".tmp";
// Room in a file name for the dot, the mark, a PID, a dash, a serial and the end, each number as long as it can be.
constexpr std::size_t TEMPORARY_NAME_BYTES = 1 + TEMPORARY_MARK.size() + 10 + 1 + 10 + TEMPORARY_END.size();

// The start of the name of each file that is written beside `target`: the target's name, cut so that it fits.
std::string temporary_prefix(const fs::path& target) {
  std::string name = target.filename().string();
  name.resize(std::min(name.size(), std::size_t{NAME_MAX} - TEMPORARY_NAME_BYTES));
  return '.' + name + std::string(TEMPORARY_MARK);
}

// The PID in the name of a file beside a target whose names start with `prefix`, or 0 for any other name.
pid_t pid_of_temporary(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(TEMPORARY_END)) {
    return 0;
  }
  name = name.substr(prefix.size(), name.size() - prefix.size() - TEMPORARY_END.size());
  pid_t pid = 0;
  unsigned serial = 0;
  const char* end = name.data() + name.size();
  const auto [dash, pid_error] = std::from_chars(name.data(), end, pid);
  if (pid_error != std::errc() || pid <= 0 || dash == end || *dash != '-') {
    return 0;
  }
  const auto [last, serial_error] = std::from_chars(dash + 1, end, serial);
  return serial_error == std::errc() && last == end && dash + 1 != end ? pid : 0;
}

// Removes the files that processes now gone left beside `target`. Only regular files named for this target go, and
// only those of a PID that no process has: a live one may be writing its file still.
void remove_stale_temporaries(const fs::path& target) {
  const std::string prefix = temporary_prefix(target);
  std::error_code error;
  for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
    const pid_t pid = pid_of_temporary(entry->path().filename().string(), prefix);
    std::error_code ignored;
    if (pid != 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH &&
        fs::is_regular_file(entry->symlink_status(ignored))) {
      fs::remove(entry->path(), ignored);
    }
  }
}

// Makes an empty file beside `target` under a name that nobody else has. Empty on failure.
std::string create_unique_file(const fs::path& target) {
  constexpr mode_t READ_WRITE_FOR_ALL = 0666;  // less the umask
  static std::atomic<unsigned> s_serial = 0;
  const fs::path prefix = target.parent_path() / temporary_prefix(target);
  while (true) {
    std::string path = fmt::format("{}{}-{}{}", prefix.string(), getpid(), s_serial++, TEMPORARY_END);
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, READ_WRITE_FOR_ALL);
    if (descriptor >= 0) {
      close(descriptor);
      return path;
    }
    if (errno != EEXIST) {
      return {};
    }
  }
}

// Exclusive locks on the folders of a set's files, taken in the order of their names, so that two sets that share
// folders cannot wait for each other. A folder is locked once, however its path is spelt: a second lock of the same
// process on it would wait for the first. A folder that cannot be opened for its lock is left unlocked: its files
// still land, as they did without locks.
class FOLDER_LOCKS {
 public:
  explicit FOLDER_LOCKS(const std::set<std::string>& folders) {
    std::set<std::pair<dev_t, ino_t>> locked;
    for (const std::string& folder : folders) {
      const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      struct stat status {};
      if (descriptor < 0) {
        continue;
      }
      if (fstat(descriptor, &status) != 0 || !locked.emplace(status.st_dev, status.st_ino).second) {
        close(descriptor);
        continue;
      }
      while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
      }
      m_descriptors.push_back(descriptor);
    }
  }
  ~FOLDER_LOCKS() {
    for (const int descriptor : m_descriptors) {
      close(descriptor);
    }
  }
  FOLDER_LOCKS(const FOLDER_LOCKS&) = delete;
  FOLDER_LOCKS& operator=(const FOLDER_LOCKS&) = delete;

 private:
  std::vector<int> m_descriptors;
};

// The set that is open, and the serial that the next one gets. A file made while a set is open keeps its serial, so
// that a file that outlives its set goes on as one of no set.
std::mutex s_set_mutex;
FIO_OUTPUT_SET* s_open_set = nullptr;
std::uint64_t s_next_set_serial = 1;

}  // namespace

std::string fio_final_path(const std::string& text) {
  fs::path path = text;
  constexpr int MAX_LINKS = 40;
  std::error_code error;
  for (int links = 0; links < MAX_LINKS; ++links) {
    if (!fs::is_symlink(path, error)) {
      return fs::absolute(path, error);
    }
    path = path.parent_path() / fs::read_symlink(path, error);
  }
  return {};
}

FIO_OUTPUT_FILE::FIO_OUTPUT_FILE(const std::string& path, MODE mode)
    : m_path(path), m_target(fio_final_path(path)), m_input(FIO_INPUTS::noted_as(path)) {
  m_stream.std::ios::rdbuf(&m_buffer);
  {
    const std::scoped_lock lock(s_set_mutex);
    m_set = s_open_set != nullptr ? s_open_set->m_serial : 0;
  }
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!m_input.empty()) {
    m_stream.setstate(std::ios::failbit);
    return;
  }
  if (m_target.empty() || path.find('\0') != path.npos) {
    m_target.clear();
  } else if (!fs::exists(status)) {
    open_beside_target();
  } else if (!fs::is_regular_file(status)) {
    open(path, std::ios::binary | std::ios::app);
  } else if (mode == MODE::APPEND) {
    const std::uintmax_t length = fs::file_size(m_target, error);
    if (!error) {
      m_length_before = length;
      open(m_target, std::ios::binary | std::ios::app);
    }
  } else if (access(m_target.c_str(), W_OK) == 0) {
    open_beside_target();
    fs::permissions(m_temporary, status.permissions(), error);
  }
  if (!is_open()) {
    // No path, or one cut by a NUL, names no file; else an empty target is a loop of links.
    const bool unnamed = path.empty() || path.find('\0') != path.npos;
    m_error = unnamed ? ENOENT : m_target.empty() ? ELOOP : errno;
    m_stream.setstate(std::ios::failbit);
  }
}

FIO_OUTPUT_FILE::~FIO_OUTPUT_FILE() {
  if (!m_finished) {
    fail_in_set();
  }
  discard();
}

bool FIO_OUTPUT_FILE::finish() {
  errno = 0;
  close();
  m_finished = true;
  std::error_code error;
  // An input that the run read after the open.
  if (m_input.empty() && !m_target.empty()) {
    m_input = FIO_INPUTS::noted_as(m_target);
  }
  if (m_stream && m_input.empty() && !m_temporary.empty() && !wait_in_set()) {
    fs::rename(m_temporary, m_target, error);
  }
  if (!m_stream || !m_input.empty() || error) {
    if (m_error == 0) {
      m_error = m_buffer.error() != 0 ? m_buffer.error() : error ? error.value() : errno;
    }
    fail_in_set();
    discard();
    return false;
  }
  m_temporary.clear();
  m_length_before.reset();
  return true;
}

FIO_OUTPUT_SET* FIO_OUTPUT_FILE::open_set(std::uint64_t serial) {
  return s_open_set != nullptr && s_open_set->m_serial == serial ? s_open_set : nullptr;
}

bool FIO_OUTPUT_FILE::wait_in_set() {
  const std::scoped_lock lock(s_set_mutex);
  FIO_OUTPUT_SET* set = open_set(m_set);
  if (set == nullptr) {
    return false;
  }
  // A target written twice in a set gets the later file.
  std::erase_if(set->m_waiting, [&](const FIO_OUTPUT_SET::WAITING& waiting) {
    std::error_code ignored;
    return waiting.target == m_target && fs::remove(waiting.temporary, ignored);
  });
  set->m_waiting.push_back({m_path, m_target, std::exchange(m_temporary, {})});
  return true;
}

void FIO_OUTPUT_FILE::fail_in_set() {
  const std::scoped_lock lock(s_set_mutex);
  if (FIO_OUTPUT_SET* set = open_set(m_set)) {
    set->m_failed.push_back(m_path);
  }
}

void FIO_OUTPUT_FILE::finish_or_fail(std::string_view text) {
  if (!finish()) {
    msg_fail("%s: %s", text, failure());
  }
}

void FIO_OUTPUT_FILE::open(const std::string& path, std::ios::openmode mode) {
  if (m_buffer.open(path, mode) == nullptr) {
    m_stream.setstate(std::ios::failbit);
  }
}

void FIO_OUTPUT_FILE::close() {
  if (m_buffer.is_open() && m_buffer.close() == nullptr) {
    m_stream.setstate(std::ios::badbit);
  }
}

FIO_OUTPUT_FILE::BUFFER::int_type FIO_OUTPUT_FILE::BUFFER::overflow(int_type c) {
  const int_type result = std::filebuf::overflow(c);
  if (traits_type::eq_int_type(result, traits_type::eof())) {
    note_failure();
  }
  return result;
}

std::streamsize FIO_OUTPUT_FILE::BUFFER::xsputn(const char_type* bytes, std::streamsize count) {
  const std::streamsize written = std::filebuf::xsputn(bytes, count);
  if (written < count) {
    note_failure();
  }
  return written;
}

int FIO_OUTPUT_FILE::BUFFER::sync() {
  const int result = std::filebuf::sync();
  if (result != 0) {
    note_failure();
  }
  return result;
}

void FIO_OUTPUT_FILE::BUFFER::note_failure() {
  if (m_error == 0) {
    m_error = errno;
  }
}

std::string FIO_OUTPUT_FILE::failure() const {
  constexpr const char* UNKNOWN = "the system gave no reason";
  if (!m_input.empty()) {
    return "it is " + FIO_INPUTS::refusal(m_input);
  }
  const int error = m_error != 0 ? m_error : m_buffer.error();
  return error != 0 ? std::generic_category().message(error) : UNKNOWN;
}

void FIO_OUTPUT_FILE::open_beside_target() {
  remove_stale_temporaries(m_target);
  m_temporary = create_unique_file(m_target);
  if (!m_temporary.empty()) {
    // Opened without truncation, which on some file systems makes closing the file wait for the disk.
    open(m_temporary, std::ios::binary | std::ios::in | std::ios::out);
  }
}

void FIO_OUTPUT_FILE::discard() {
  m_buffer.close();
  std::error_code ignored;
  if (!m_temporary.empty()) {
    fs::remove(m_temporary, ignored);
    m_temporary.clear();
  }
  if (m_length_before) {
    fs::resize_file(m_target, *m_length_before, ignored);
    m_length_before.reset();
  }
}

FIO_OUTPUT_SET::FIO_OUTPUT_SET() {
  const std::scoped_lock lock(s_set_mutex);
  MSG_ASSERT(MODULE, s_open_set == nullptr, "An output set is open already");
  m_serial = s_next_set_serial++;
  s_open_set = this;
}

FIO_OUTPUT_SET::~FIO_OUTPUT_SET() {
  if (m_is_open) {
    discard();
  }
}

bool FIO_OUTPUT_SET::land() {
  std::vector<WAITING> waiting;
  {
    const std::scoped_lock lock(s_set_mutex);
    s_open_set = nullptr;
    m_is_open = false;
    if (m_failed.empty()) {
      waiting.swap(m_waiting);
    }
  }
  std::set<std::string> folders;
  for (const WAITING& file : waiting) {
    folders.insert(fs::path(file.target).lexically_normal().parent_path().string());
  }
  const FOLDER_LOCKS locks(folders);
  for (auto file = waiting.begin(); file != waiting.end(); ++file) {
    std::error_code error;
    fs::rename(file->temporary, file->target, error);
    if (error) {
      m_rename_failure = std::generic_category().message(error.value());
      m_failed.push_back(file->path);
      m_waiting.assign(file, waiting.end());
      break;
    }
    m_landed.push_back(file->path);
  }
  discard();
  return m_failed.empty();
}

void FIO_OUTPUT_SET::drop(const std::vector<std::string>& paths) {
  std::set<std::string> targets;
  for (const std::string& path : paths) {
    targets.insert(fio_final_path(path));
  }
  const std::scoped_lock lock(s_set_mutex);
  std::erase_if(m_waiting, [&](const WAITING& file) {
    if (!targets.contains(file.target)) {
      return false;
    }
    std::error_code ignored;
    fs::remove(file.temporary, ignored);
    return true;
  });
}

std::string FIO_OUTPUT_SET::waiting_file(const std::string& path) const {
  const std::string target = fio_final_path(path);
  const std::scoped_lock lock(s_set_mutex);
  const auto found = std::ranges::find(m_waiting, target, &WAITING::target);
  return found != m_waiting.end() ? found->temporary : "";
}

void FIO_OUTPUT_SET::discard() {
  const std::scoped_lock lock(s_set_mutex);
  if (s_open_set == this) {
    s_open_set = nullptr;
  }
  m_is_open = false;
  for (const WAITING& file : m_waiting) {
    std::error_code ignored;
    fs::remove(file.temporary, ignored);
  }
  m_waiting.clear();
}

void fio_write_file(const std::string& path, std::string_view content) {
  FIO_OUTPUT_FILE file(path);
  file.stream() << content;
  file.finish_or_fail(path + ": cannot write the file");
}

std::string fio_output_fault(const std::string& path) {
  if (path.empty()) {
    return "The path of the output is empty";
  }
  const std::string shown = gen_shown_text(path);
  if (path.find('\0') != path.npos) {
    return msg_text("The path of the output %s holds a NUL byte, which ends a file's name", shown);
  }
  if (const std::string input = FIO_INPUTS::noted_as(path); !input.empty()) {
    return msg_text("The output %s is %s", shown, FIO_INPUTS::refusal(input));
  }
  const std::string target = fio_final_path(path);
  if (target.empty()) {
    return msg_text("The output %s is a loop of symbolic links", shown);
  }
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::is_directory(status)) {
    return msg_text("The output %s is a folder", shown);
  }
  if (fs::exists(status)) {
    return "";
  }
  // Not there yet: a link leads to a file in the folder of its target, any other path to one in its own folder.
  const bool is_link = fs::is_symlink(fs::symlink_status(path, error));
  const fs::path parent = is_link ? fs::path(target).parent_path() : fs::path(path).parent_path();
  const std::string folder = gen_shown_text(parent.empty() ? "." : parent.string());
  const fs::file_status folder_status = fs::status(parent.empty() ? fs::path(".") : parent, error);
  if (!fs::exists(folder_status)) {
    return is_link ? msg_text("The output %s is a symbolic link to %s, whose folder %s does not exist", shown,
                              gen_shown_text(target), folder)
                   : msg_text("The folder %s of the output %s does not exist; create it first", folder, shown);
  }
  if (!fs::is_directory(folder_status)) {
    return msg_text("%s is no folder, so the output %s cannot be written in it", folder, shown);
  }
  return "";
}

void fio_require_output(const std::string& path) {
  if (const std::string fault = fio_output_fault(path); !fault.empty()) {
    throw MSG_USER_ERROR(fault);
  }
}
