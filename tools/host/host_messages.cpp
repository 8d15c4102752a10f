#include "host_messages.h"

#include <iostream>

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view BLANKS = " \n";
  const std::size_t first = text.find_first_not_of(BLANKS);
  return first == std::string_view::npos ? "" : text.substr(first, text.find_last_not_of(BLANKS) + 1 - first);
}

}  // namespace

HOST_MESSAGE_PRINTER::HOST_MESSAGE_PRINTER()
    : m_sink_before(msg_set_sink([this](const MSG_RECORD& record) { print(record); })) {}

HOST_MESSAGE_PRINTER::~HOST_MESSAGE_PRINTER() { msg_set_sink(std::move(m_sink_before)); }

void HOST_MESSAGE_PRINTER::print(const MSG_RECORD& record) {
  (record.type == MSG_POST_INFO ? std::cout : std::cerr) << msg_to_string(record) << '\n';
  if (record.type == MSG_POST_ERROR && record.depth == 0) {
    m_last_posted_error = record.text;
  }
}

void HOST_MESSAGE_PRINTER::print_thrown_error(std::string_view text) const {
  if (m_last_posted_error.empty() || !text.starts_with(m_last_posted_error)) {
    std::cerr << "Error: " << trimmed(text) << '\n';
  } else if (const std::string_view reason = trimmed(text.substr(m_last_posted_error.size())); !reason.empty()) {
    std::cerr << "    " << reason << '\n';
  }
}
