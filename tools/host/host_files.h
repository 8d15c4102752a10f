// What a host checks of its files before the work: that no output is one of its inputs, and that every output has a
// folder to go into; and an output that counts the bytes that reach it, whatever kind of file it is.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace CLI {
class App;
}
class FIO_OUTPUT_SET;

// A file that a run reads, and what its reader calls it ("SOF", "file"), as a refusal of it says.
struct HOST_INPUT {
  std::string m_path;
  const char* m_noun = "file";
};

// What a host checks of its files before any work; each refusal is a MSG_USER_ERROR that names the files. In this
// order: no output may be the same file as one of the inputs, the files of the common options among them (compared as
// files, device and inode, so that a link or another spelling of the path is caught; the device files that the run
// reads later are refused by the writer of the output); no two outputs may be one file; no input that is there may be
// a folder, which its reader would take for a missing or damaged file; no output may be what fio_output_fault refuses
// (a folder, a path without a folder to go into, a link to one); and the outputs after the first,
// which are written beside it, need the first to be a regular file or absent, not a device or a FIFO. An input that
// does not exist is left to its reader. Then, when an output is the pipe or file of standard output (-o /dev/stdout, or
// a path that names the same file), the report goes to standard error from here on, so that the stream holds the
// output alone. The `logs` (a debug log), which the run writes whether it goes well or not, are held to the same
// checks as the outputs after the first.
void host_check_files(const CLI::App& app, const std::vector<HOST_INPUT>& inputs,
                      const std::vector<std::string>& outputs, const std::vector<std::string>& logs = {});

// The outputs of a run land only when the run has gone well and its report is out. When the check fails, each takes
// `outputs` out of `files` (what else waits there, such as a debug log, still lands) and throws MSG_USER_ERROR, which
// says why (the error of the run, or the file that could not be written, and its fault where fio_output_fault tells
// one) and that the first of them was not written, nor any file beside it.
// Checks that no error was posted.
void host_hold_outputs_of_failed_run(FIO_OUTPUT_SET& files, const std::vector<std::string>& outputs);
// Once the report is printed: checks that standard output took all of it.
void host_hold_outputs_without_report(FIO_OUTPUT_SET& files, const std::vector<std::string>& outputs);

// An output of a writer that takes a path. A regular file, or one not there yet, is written by the writer as it is;
// the size is then the file's. Any other file (a FIFO, a device such as /dev/null) is written straight through a pipe
// that the writer gets in its place, and its size is the count of the bytes that went through.
class HOST_OUTPUT {
 public:
  explicit HOST_OUTPUT(std::string path);
  ~HOST_OUTPUT();
  HOST_OUTPUT(const HOST_OUTPUT&) = delete;
  HOST_OUTPUT& operator=(const HOST_OUTPUT&) = delete;

  // The path that the writer writes.
  const std::string& writer_path() const { return m_writer_path; }

  // Once the writer is done: the bytes of the output, which may wait in `files` to land. Throws MSG_USER_ERROR, with
  // the reason, when they could not all be passed on.
  std::uint64_t finish(const FIO_OUTPUT_SET* files = nullptr);

 private:
  void pass_on();
  void close_pipe();

  std::string m_path;
  std::string m_writer_path;
  // The file that the writer replaces, found before it does: once replaced, a link to the file of a descriptor (as
  // /dev/stdout is) leads to the file left behind.
  std::string m_final_path;
  int m_pipe_read = -1;
  int m_pipe_write = -1;
  std::thread m_forward;
  std::uint64_t m_forwarded = 0;
  int m_error = 0;  // the errno of the first failure to open or write the target
};
