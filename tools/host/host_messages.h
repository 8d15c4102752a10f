#pragma once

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

  // Some errors, such as a failed write, are posted and then thrown. Of those it prints only what the throw adds.
  void print_thrown_error(std::string_view text) const;

 private:
  void print(const MSG_RECORD& record);

  MSG_SINK m_sink_before;
  std::string m_last_posted_error;
};
