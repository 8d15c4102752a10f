#include "fio_output_file.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "fio_sys.h"
#include "msg_check.h"

namespace fs = std::filesystem;

namespace {

// Makes an empty file under a name that nobody else has. Empty on failure.
std::string create_unique_file(const fs::path& directory) {
  constexpr mode_t READ_WRITE_FOR_ALL = 0666;  // less the umask
  static std::atomic<unsigned> s_serial = 0;
  while (true) {
    std::string path = directory / fmt::format(".corvane-{}-{}.tmp", getpid(), s_serial++);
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
    : m_target(fio_final_path(path)), m_input(FIO_INPUTS::noted_as(path)) {
  m_stream.std::ios::rdbuf(&m_buffer);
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

FIO_OUTPUT_FILE::~FIO_OUTPUT_FILE() { discard(); }

bool FIO_OUTPUT_FILE::finish() {
  errno = 0;
  close();
  std::error_code error;
  // An input that the run read after the open.
  if (m_input.empty() && !m_target.empty()) {
    m_input = FIO_INPUTS::noted_as(m_target);
  }
  if (m_stream && m_input.empty() && !m_temporary.empty()) {
    fs::rename(m_temporary, m_target, error);
  }
  if (!m_stream || !m_input.empty() || error) {
    if (m_error == 0) {
      m_error = m_buffer.error() != 0 ? m_buffer.error() : error ? error.value() : errno;
    }
    discard();
    return false;
  }
  m_temporary.clear();
  m_length_before.reset();
  return true;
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
  m_temporary = create_unique_file(fs::path(m_target).parent_path());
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

void fio_write_file(const std::string& path, std::string_view content) {
  FIO_OUTPUT_FILE file(path);
  file.stream() << content;
  file.finish_or_fail(path + ": cannot write the file");
}
