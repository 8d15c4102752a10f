#include "host_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <tuple>
#include <utility>

#include <CLI/App.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "host_messages.h"
#include "msg_check.h"
#include "msg_sys.h"

namespace fs = std::filesystem;

namespace {

// Device and inode, for an existing file.
std::optional<std::pair<dev_t, ino_t>> identity_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return std::pair{status.st_dev, status.st_ino};
}

bool is_regular_or_absent(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !fs::exists(status) || fs::is_regular_file(status);
}

bool write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno != EINTR) {
      return false;
    }
    const auto count = static_cast<std::size_t>(std::max<ssize_t>(written, 0));
    bytes += count;
    size -= count;
  }
  return true;
}

// The files that the common options read: the ini file, when one is given.
std::vector<HOST_INPUT> common_inputs(const CLI::App& app) {
  // The option that host_main adds to every host.
  const CLI::Option* ini = app.get_option("--ini");
  return ini->count() > 0 ? std::vector{HOST_INPUT{ini->as<std::string>()}} : std::vector<HOST_INPUT>{};
}

// Notes the inputs in FIO_INPUTS, with the files that the run has read so far.
void refuse_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<HOST_INPUT>& inputs) {
  FIO_INPUTS::keep();
  for (const HOST_INPUT& input : inputs) {
    FIO_INPUTS::note(input.m_path);
  }
  for (const std::string& output : outputs) {
    if (const std::string input = FIO_INPUTS::noted_as(output); !input.empty()) {
      msg_fail("The output %s is %s", output, FIO_INPUTS::refusal(input));
    }
  }
}

void refuse_folders_as_inputs(const std::vector<HOST_INPUT>& inputs) {
  for (const HOST_INPUT& input : inputs) {
    std::error_code error;
    if (fs::is_directory(input.m_path, error)) {
      fio_require_input(input.m_path, input.m_noun);
    }
  }
}

// The first output is the SOF or the bitstream; those after it are the region files that go beside it, and after
// them come the logs, from index `logs`.
const char* noun_of_output(std::size_t index, std::size_t logs) {
  return index == 0 ? "output" : index < logs ? "region file" : "file";
}

// Two outputs that are one file would be written one over the other, and the report would name a file that holds the
// other. Compared as the files that the writers replace, so that a link or another spelling of the path is caught.
void refuse_outputs_that_share_a_file(const std::vector<std::string>& outputs, std::size_t logs) {
  std::vector<std::string> targets;
  for (const std::string& output : outputs) {
    targets.push_back(fs::path(fio_final_path(output)).lexically_normal().string());
  }
  for (std::size_t later = 1; later < targets.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (!targets[later].empty() && targets[later] == targets[earlier]) {
        msg_fail(
            "The %s %s and the %s %s of the run are one file, which the run would write twice; give one of them "
            "another name",
            noun_of_output(earlier, logs), gen_shown_text(outputs[earlier]), noun_of_output(later, logs),
            gen_shown_text(outputs[later]));
      }
    }
  }
}

// What can be seen before the work: that no output is a folder, and that each has a folder to go into.
void require_writable_outputs(const std::vector<std::string>& outputs) {
  for (const std::string& output : outputs) {
    fio_require_output(output);
  }
}

void refuse_files_beside_a_stream(const std::vector<std::string>& outputs) {
  if (outputs.size() > 1 && !is_regular_or_absent(outputs.front())) {
    msg_fail("The output %s is no regular file, and %s would be written beside it; give a file in a folder",
             outputs.front(), outputs[1]);
  }
}

void keep_standard_output_for(const std::vector<std::string>& outputs) {
  // A device (/dev/null, a terminal) holds no stream that the report could spoil, and a run silenced as a whole,
  // -o /dev/null >/dev/null, stays silent.
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0 || S_ISCHR(status.st_mode)) {
    return;
  }
  const std::pair standard_output{status.st_dev, status.st_ino};
  if (std::ranges::any_of(outputs, [&](const std::string& output) { return identity_of(output) == standard_output; })) {
    std::cout.flush();
    std::cout.rdbuf(std::cerr.rdbuf());
  }
}

}  // namespace

void host_check_files(const CLI::App& app, const std::vector<HOST_INPUT>& inputs,
                      const std::vector<std::string>& outputs, const std::vector<std::string>& logs) {
  std::vector<HOST_INPUT> all = common_inputs(app);
  all.insert(all.end(), inputs.begin(), inputs.end());
  std::vector<std::string> written = outputs;
  written.insert(written.end(), logs.begin(), logs.end());
  refuse_outputs_over_inputs(written, all);
  refuse_outputs_that_share_a_file(written, outputs.size());
  refuse_folders_as_inputs(all);
  require_writable_outputs(written);
  refuse_files_beside_a_stream(written);
  keep_standard_output_for(written);
}

namespace {

// Takes the outputs out of the set and says that none was written, and why: `reason`, or the file that failed.
[[noreturn]] void hold_outputs(FIO_OUTPUT_SET& files, const std::vector<std::string>& outputs,
                               const std::string& reason) {
  const std::string failed = files.failed().empty() ? "" : files.failed().front();
  files.drop(outputs);
  std::ignore = files.land();
  const char* beside = outputs.size() > 1 ? ", nor any file beside it" : "";
  // A file that its writer refused, as one that became an input of the run while it worked, is refused for what the
  // checks before the work tell; other failures were told by their writers.
  if (const std::string fault = failed.empty() ? "" : fio_output_fault(failed); !fault.empty()) {
    msg_fail("%s; so %s was not written%s", fault, gen_shown_text(outputs.front()), beside);
  }
  if (!failed.empty()) {
    msg_fail("%s was not written%s, as %s could not be", gen_shown_text(outputs.front()), beside,
             gen_shown_text(failed));
  }
  msg_fail("%s%s was not written%s", reason, gen_shown_text(outputs.front()), beside);
}

}  // namespace

void host_hold_outputs_of_failed_run(FIO_OUTPUT_SET& files, const std::vector<std::string>& outputs) {
  if (msg_was_error_posted() || !files.failed().empty()) {
    hold_outputs(files, outputs, "The run had errors, so ");
  }
}

void host_hold_outputs_without_report(FIO_OUTPUT_SET& files, const std::vector<std::string>& outputs) {
  if (const std::string failure = host_report_failure(); !failure.empty()) {
    hold_outputs(files, outputs, "The report cannot be written to standard output: " + failure + "; so ");
  }
}

HOST_OUTPUT::HOST_OUTPUT(std::string path)
    : m_path(std::move(path)), m_writer_path(m_path), m_final_path(fio_final_path(m_path)) {
  if (is_regular_or_absent(m_path)) {
    return;
  }
  std::array<int, 2> ends{};
  msg_require(pipe2(ends.data(), O_CLOEXEC) == 0, "Cannot write %s: %s", m_path, std::strerror(errno));
  m_pipe_read = ends[0];
  m_pipe_write = ends[1];
  m_writer_path = "/proc/self/fd/" + std::to_string(m_pipe_write);
  m_forward = std::thread([this] { pass_on(); });
}

HOST_OUTPUT::~HOST_OUTPUT() { close_pipe(); }

std::uint64_t HOST_OUTPUT::finish(const FIO_OUTPUT_SET* files) {
  if (m_pipe_read < 0) {
    const std::string waiting = files != nullptr ? files->waiting_file(m_path) : "";
    std::error_code error;
    const std::uintmax_t size = fs::file_size(waiting.empty() ? m_final_path : waiting, error);
    msg_require(!error, "Cannot read back the size of %s: %s", m_path, error.message());
    return size;
  }
  close_pipe();
  msg_require(m_error == 0, "Cannot write %s: %s", m_path, std::strerror(m_error));
  return m_forwarded;
}

// Reads the pipe to its end, and so never blocks the writer. The target is opened at the first bytes: a FIFO waits
// for a reader only when there is something to read.
void HOST_OUTPUT::pass_on() {
  constexpr std::size_t PIECE_BYTES = 1 << 16;
  int target = -1;
  std::vector<char> piece(PIECE_BYTES);
  while (true) {
    const ssize_t count = read(m_pipe_read, piece.data(), piece.size());
    if (count == 0 || (count < 0 && errno != EINTR)) {
      break;
    }
    if (count < 0 || m_error != 0) {
      continue;
    }
    if (target < 0 && (target = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) < 0) {
      m_error = errno;
    } else if (!write_all(target, piece.data(), static_cast<std::size_t>(count))) {
      m_error = errno;
    } else {
      m_forwarded += static_cast<std::uint64_t>(count);
    }
  }
  if (target >= 0 && close(target) != 0 && m_error == 0) {
    m_error = errno;
  }
}

// The writer has closed its own end by now; closing ours lets the thread see the end of the pipe.
void HOST_OUTPUT::close_pipe() {
  if (m_pipe_write >= 0) {
    close(m_pipe_write);
    m_pipe_write = -1;
  }
  if (m_forward.joinable()) {
    m_forward.join();
  }
  if (m_pipe_read >= 0) {
    close(m_pipe_read);
    m_pipe_read = -1;
  }
}
