/*
 * Prints posted messages on the standard streams and remembers the last top-level error, so that
 * an exception repeating it prints only what it adds. It also tells whether the report reached
 * standard output: host_hold_standard_streams has to run before host_report_failure, which reads
 * the state it leaves in s_report_open.
 */
#include "host_messages.h"

#include <cerrno>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view BLANKS = " \n";
  const std::size_t first = text.find_first_not_of(BLANKS);
  // For " ab\n", first is 1 and the last non-blank is 2, so the length is 2 + 1 - 1 = 2.
  return first == std::string_view::npos ? "" : text.substr(first, text.find_last_not_of(BLANKS) + 1 - first);
}

bool s_report_open = true;

}  // namespace

HOST_MESSAGE_PRINTER::HOST_MESSAGE_PRINTER()
    : m_sink_before(msg_set_sink([this](const MSG_RECORD& record) { print(record); })) {}

// The sink captures this, so it must be replaced before the object is gone.
HOST_MESSAGE_PRINTER::~HOST_MESSAGE_PRINTER() { msg_set_sink(std::move(m_sink_before)); }

void HOST_MESSAGE_PRINTER::print(const MSG_RECORD& record) {
  const std::string line = msg_to_string(record);
  (record.type == MSG_POST_INFO ? std::cout : std::cerr) << line << '\n';
  if (record.type == MSG_POST_ERROR && record.depth == 0) {
    m_last_posted_error = record.text;
    m_last_posted_line = line;
  }
}

void HOST_MESSAGE_PRINTER::print_thrown_error(const std::exception& error) const {
  if (dynamic_cast<const MSG_MESSAGE_ERROR*>(&error) != nullptr) {
    print_thrown(error.what(), "", m_last_posted_line);
  } else {
    print_thrown_error(error.what());
  }
}

void HOST_MESSAGE_PRINTER::print_thrown_error(std::string_view text) const {
  print_thrown(text, "Error: ", m_last_posted_error);
}

void HOST_MESSAGE_PRINTER::print_thrown(std::string_view text, std::string_view head, std::string_view posted) const {
  // With "Cannot write x" posted, a thrown "Cannot write x\ndisk full" prints only the indented
  // "disk full", and an identical text prints nothing.
  if (posted.empty() || !text.starts_with(posted)) {
    std::cerr << head << trimmed(text) << '\n';
  } else if (const std::string_view reason = trimmed(text.substr(posted.size())); !reason.empty()) {
    std::cerr << "    " << reason << '\n';
  }
}

bool host_hold_standard_streams() {
  bool output_open = true;
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) != -1) {
      continue;
    }
    output_open = output_open && stream != STDOUT_FILENO;
    const int null = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number, so null is usually the stream itself and must then stay
    // open.
    if (null >= 0 && null != stream) {
      dup2(null, stream);
      close(null);
    }
  }
  s_report_open = output_open;
  return output_open;
}

std::string host_finish_report(bool report_open) {
  if (!report_open) {
    return "standard output is closed";
  }
  // Cleared first, so that an older error is not given as the reason; it can still be 0 when an
  // earlier write failed.
  errno = 0;
  std::cout.flush();
  const int error = errno;
  if (std::cout) {
    return "";
  }
  return error != 0 ? std::generic_category().message(error) : "the system gave no reason";
}

std::string host_report_failure() { return host_finish_report(s_report_open); }
