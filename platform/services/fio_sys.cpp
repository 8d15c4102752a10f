/*
 * Splits paths into directory, base and extension, and reads whole input files under a size limit.
 * A read checks the path, opens it, notes it as an input and then takes the content in pieces,
 * through a gzip decoder if the kind asks for one. The noted inputs are shared by the process and
 * keyed by device and inode, so that a path can be recognised as an input under another spelling.
 * Notes are taken only once keep() has been called, so it has to come before the reads that
 * matter.
 */
#include "fio_sys.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "cvtl_zstream.h"
#include "gen_names.h"
#include "msg_check.h"

// The directory keeps its final slash: "a/b.tar.gz" gives "a/", "b.tar" and "gz".
FIO_PATH::FIO_PATH(std::string_view text) {
  const std::size_t name_begin = text.rfind('/') + 1;  // npos + 1 is 0
  m_directory = text.substr(0, name_begin);
  filename(text.substr(name_begin));
}

// A `directory` that ends in ".sof" counts as a file, and the folder that holds it is used:
// "out/top.sof" with "a.txt" gives "out/a.txt". Any directory within `filename` goes below that
// folder.
FIO_PATH::FIO_PATH(std::string_view directory, std::string_view filename) : FIO_PATH(filename) {
  std::string above = directory.ends_with(".sof") ? FIO_PATH(directory).m_directory : std::string(directory);
  if (!above.empty() && !above.ends_with('/')) {
    above += '/';
  }
  m_directory.insert(0, above);
}

void FIO_PATH::extension(std::string_view first, std::string_view second) {
  m_extension = second.empty() ? std::string(first) : std::string(first).append(".").append(second);
}

std::string FIO_PATH::filename() const { return m_extension.empty() ? m_base : m_base + '.' + m_extension; }

void FIO_PATH::filename(std::string_view filename) {
  // A final dot stays in the base, or joining the two again would lose it.
  const std::size_t dot = filename.ends_with('.') ? filename.npos : filename.rfind('.');
  // A copy, so that assigning m_base cannot change it even if `filename` is a view into the old
  // base.
  std::string extension(dot == filename.npos ? "" : filename.substr(dot + 1));
  m_base = filename.substr(0, dot);
  m_extension = std::move(extension);
}

std::string FIO_PATH::full_directory() const { return m_directory.empty() ? "./" : m_directory; }

bool FIO_FILE_SYSTEM::exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

int FIO_FILE_SYSTEM::mkdir(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  // The result decides, not the error of the creation, so a folder that exists already is a
  // success.
  return std::filesystem::is_directory(path, ignored) ? 0 : -1;
}

std::FILE* FIO_FILE_SYSTEM::fopen(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file != nullptr && mode[0] == 'r') {
    FIO_INPUTS::note(path);
  }
  return file;
}

namespace {

using FILE_IDENTITY = std::pair<dev_t, ino_t>;

// stat follows symbolic links, so a link and its target give the same pair, as do two hard links.
// A path that leads to no file gives none.
std::optional<FILE_IDENTITY> identity_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return FILE_IDENTITY{status.st_dev, status.st_ino};
}

// The first path under which each input was noted.
struct NOTED_INPUTS {
  // Atomic, because it is read before the lock is taken.
  std::atomic<bool> m_kept = false;
  std::mutex m_lock;
  std::map<FILE_IDENTITY, std::string> m_paths;
};

NOTED_INPUTS& noted_inputs() {
  static NOTED_INPUTS s_inputs;
  return s_inputs;
}

}  // namespace

void FIO_INPUTS::keep() { noted_inputs().m_kept = true; }

void FIO_INPUTS::note(const std::string& path) {
  NOTED_INPUTS& inputs = noted_inputs();
  if (!inputs.m_kept) {
    return;
  }
  if (const std::optional<FILE_IDENTITY> identity = identity_of(path)) {
    const std::scoped_lock lock(inputs.m_lock);
    inputs.m_paths.try_emplace(*identity, path);
  }
}

// Empty if the path leads to no existing file, if its file was not noted, or if keep() was not
// called.
std::string FIO_INPUTS::noted_as(const std::string& path) {
  NOTED_INPUTS& inputs = noted_inputs();
  const std::optional<FILE_IDENTITY> identity = inputs.m_kept ? identity_of(path) : std::nullopt;
  if (!identity) {
    return "";
  }
  const std::scoped_lock lock(inputs.m_lock);
  const auto found = inputs.m_paths.find(*identity);
  return found == inputs.m_paths.end() ? "" : found->second;
}

std::string FIO_INPUTS::refusal(const std::string& input) {
  return msg_text("the same file as the input %s, which writing it would destroy; give another output path", input);
}

std::string fio_cannot_open(const std::string& path, int error) {
  return msg_text("%s: cannot open the file: %s", gen_shown_text(path), std::strerror(error));
}

void fio_require_input(const std::string& path, std::string_view noun, std::uint64_t max_bytes) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    msg_fail("%s", fio_cannot_open(path, errno));
  }
  msg_require(!S_ISDIR(status.st_mode), "%s is a folder, not a %s", gen_shown_text(path), noun);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Only a regular file is judged by its size here; what a pipe or device gives is counted in
  // read_rest. For a gzip file this limits the packed bytes, and read_rest the unpacked ones.
  msg_require(!S_ISREG(status.st_mode) || size <= max_bytes,
              "%s is %u bytes long, more than the %u bytes that a %s can be", gen_shown_text(path), size, max_bytes,
              noun);
}

namespace {

// Only badbit counts: a read that meets the end sets failbit as well, which is normal here.
void require_sound(const std::istream& stream, const std::string& path) {
  msg_require(!stream.bad(), "%s %s", gen_shown_text(path), FIO_UNSOUND_READ);
}

// Reads the rest of `stream` into `content`, behind what it holds.
void read_rest(std::istream& stream, std::string& content, const std::string& path, std::string_view noun,
               std::uint64_t max_bytes, std::uint64_t expected_bytes) {
  constexpr std::size_t PIECE_BYTES = std::size_t{1} << 20;
  // A byte more than expected, so that the first read already meets the end.
  std::size_t piece = std::max(static_cast<std::size_t>(std::min(expected_bytes, max_bytes)) + 1, PIECE_BYTES);
  // The content may pass the limit within the loop, which is how too long an input is told from
  // one of just max_bytes. With a known size of 3 MiB and a higher limit, the first piece is 3 MiB
  // and one byte, so that read comes up short and ends the loop.
  while (stream && content.size() <= max_bytes) {
    const std::size_t done = content.size();
    content.resize(done + piece);
    stream.read(content.data() + done, static_cast<std::streamsize>(piece));
    content.resize(done + static_cast<std::size_t>(stream.gcount()));
    // Pieces grow with the content, which keeps the resizes few: after 10 MiB, the next piece is 5
    // MiB.
    piece = std::max(content.size() / 2, PIECE_BYTES);
  }
  msg_require(content.size() <= max_bytes, "%s gives more than the %u bytes that a %s can be", gen_shown_text(path),
              max_bytes, noun);
  require_sound(stream, path);
}

}  // namespace

std::string fio_read_input(std::istream& stream, const std::string& path, std::string_view noun,
                           std::uint64_t max_bytes, std::uint64_t expected_bytes) {
  std::string content;
  read_rest(stream, content, path, noun, max_bytes, expected_bytes);
  return content;
}

std::string fio_read_file(const std::string& path, const FIO_INPUT_KIND& kind) {
  fio_require_input(path, kind.noun, kind.max_bytes);
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    msg_fail("%s", fio_cannot_open(path, errno));
  }
  FIO_INPUTS::note(path);
  std::error_code no_size;  // a pipe or a device: read piece by piece
  // A gzip file's own size does not tell the unpacked length, so nothing is expected of it.
  const std::uintmax_t size = kind.gzip ? 0 : std::filesystem::file_size(path, no_size);
  std::optional<CVTL_ZISTREAM> unpacked;
  std::istream& stream = kind.gzip ? unpacked.emplace(file) : static_cast<std::istream&>(file);
  std::string content;
  if (kind.may_begin != nullptr) {
    content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kind.first_bytes, kind.max_bytes)));
    stream.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(stream.gcount()));
    require_sound(stream, path);
    // Content that may_begin turns down is no error here: the caller gets just these first bytes,
    // not the whole file.
    if (!kind.may_begin(content)) {
      return content;
    }
  }
  // The head stays in `content` and counts towards the limit. If the file ended within it, the
  // stream has failed already and nothing more is read. When file_size fails, `size` is no length,
  // so 0 takes its place.
  read_rest(stream, content, path, kind.noun, kind.max_bytes, no_size ? 0 : size);
  return content;
}
