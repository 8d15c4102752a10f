#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "msg_sys.h"

// While it lives, posted information goes to standard output, and warnings and errors go to standard error.
class HOST_MESSAGE_PRINTER {
 public:
  HOST_MESSAGE_PRINTER();
  ~HOST_MESSAGE_PRINTER();
  HOST_MESSAGE_PRINTER(const HOST_MESSAGE_PRINTER&) = delete;
  HOST_MESSAGE_PRINTER& operator=(const HOST_MESSAGE_PRINTER&) = delete;

  // Some errors, such as a failed write, are posted and then thrown. Of those it prints only what the throw adds. A
  // numbered message that was thrown is printed as it stands, with its own head.
  void print_thrown_error(const std::exception& error) const;
  void print_thrown_error(std::string_view text) const;

 private:
  void print(const MSG_RECORD& record);
  void print_thrown(std::string_view text, std::string_view head, std::string_view posted) const;

  MSG_SINK m_sink_before;
  // Of the last error posted at the top depth: its text, and its line as it was printed.
  std::string m_last_posted_error;
  std::string m_last_posted_line;
};

// Standard input, output and error that are closed are opened on /dev/null, so that no file of the run takes their
// numbers and gets the report or the messages. Gives false when standard output was closed: the report is then lost.
bool host_hold_standard_streams();

// Flushes the report on standard output. Gives the reason, as the system says it, when some of it could not be
// written (a full disk, a closed stream); else empty.
std::string host_finish_report(bool report_open);

// The same, for standard output as host_hold_standard_streams found it.
std::string host_report_failure();
