#include "msg_sys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <iostream>
#include <map>
#include <string_view>
#include <utility>

#include "services_singleton.h"

namespace {

constexpr MSG_MODULE MODULE{"MSG", "h/msg_sys"};

struct PLACEHOLDER {
  std::size_t begin;
  std::size_t end;
  unsigned argument;  // counted from 1
  bool is_text;
};

std::vector<PLACEHOLDER> find_placeholders(std::string_view text) {
  constexpr std::size_t CONVERSION_LENGTH = 3;
  std::vector<PLACEHOLDER> found;
  for (std::size_t begin = text.find('%'); begin != text.npos; begin = text.find('%', begin + 1)) {
    unsigned argument = 0;
    const std::size_t digits_end =
        std::from_chars(text.data() + begin + 1, text.data() + text.size(), argument).ptr - text.data();
    const std::string_view conversion = text.substr(digits_end, CONVERSION_LENGTH);
    if (argument > 0 && (conversion == "!s!" || conversion == "!d!")) {
      found.push_back({begin, digits_end + CONVERSION_LENGTH, argument, conversion == "!s!"});
    }
  }
  return found;
}

// A va_list can only be read in order, and only the placeholders tell the types.
std::vector<std::string> read_arguments(const std::vector<PLACEHOLDER>& placeholders, va_list args) {
  std::map<unsigned, bool> is_text_by_argument;
  for (const PLACEHOLDER& placeholder : placeholders) {
    is_text_by_argument.emplace(placeholder.argument, placeholder.is_text);
  }
  std::vector<std::string> arguments;
  for (const auto& [argument, is_text] : is_text_by_argument) {
    MSG_ASSERT(MODULE, argument == arguments.size() + 1, "No placeholder for argument %u", arguments.size() + 1);
    arguments.push_back(is_text ? va_arg(args, const char*) : std::to_string(va_arg(args, int)));
  }
  return arguments;
}

std::string expand(std::string_view text, va_list args) {
  const std::vector<PLACEHOLDER> placeholders = find_placeholders(text);
  const std::vector<std::string> arguments = read_arguments(placeholders, args);
  std::string result;
  std::size_t copied = 0;
  for (const PLACEHOLDER& placeholder : placeholders) {
    result += text.substr(copied, placeholder.begin - copied);
    result += arguments[placeholder.argument - 1];
    copied = placeholder.end;
  }
  // A text that ends in an empty argument ("... bits. %2!s!" without a hint) would end in the blank before it.
  result.append(text.substr(copied));
  return result.erase(result.find_last_not_of(' ') + 1);
}

std::string_view without_key(std::string_view entry) { return entry.substr(0, entry.rfind('/')); }

[[gnu::format(printf, 3, 4)]] void debug_line(const char* tag, MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  msg_local_vdebug(tag, level, format, args);
  va_end(args);
}

void print_record(const MSG_RECORD& record) {
  (record.type == MSG_POST_INFO ? std::cout : std::cerr) << msg_to_string(record) + '\n';
}

// The hold that this thread's posts go to; null when they are sent.
constinit thread_local MSG_POST_HOLD* s_hold = nullptr;

struct POST_OFFICE {
  std::mutex mutex;
  MSG_SINK sink = print_record;
  std::atomic<bool> error_posted = false;
};

}  // namespace

MSG_BASE::~MSG_BASE() = default;

void MSG_BASE::fill_args(const char* entry, ...) {
  va_list args;
  va_start(args, entry);
  fill_args(entry, args);
  va_end(args);
}

void MSG_BASE::fill_args(const char* entry, va_list args) {
  m_text = expand(has_key() ? without_key(entry) : entry, args);
}

void MSG_POST::send(MSG_POST_TYPE type, int depth) const {
  deliver({type, m_id, m_option, depth, text()});
  post_submessages(depth);
}

void MSG_POST::deliver(const MSG_RECORD& record) {
  if (s_hold != nullptr) {
    s_hold->m_records.push_back(record);
    return;
  }
  auto& office = services_singleton<POST_OFFICE>();
  if (record.type == MSG_POST_ERROR) {
    office.error_posted = true;
  }
  const std::scoped_lock lock(office.mutex);
  office.sink(record);
}

MSG_POST_HOLD::MSG_POST_HOLD() : m_outer(std::exchange(s_hold, this)) {}

MSG_POST_HOLD::~MSG_POST_HOLD() {
  s_hold = m_outer;
  for (const MSG_RECORD& record : m_records) {
    MSG_POST::deliver(record);
  }
}

std::optional<MSG_RECORD> MSG_POST_HOLD::take_error() {
  const auto error = std::ranges::find_if(
      m_records, [](const MSG_RECORD& record) { return record.type == MSG_POST_ERROR && record.depth == 0; });
  if (error == m_records.end()) {
    return std::nullopt;
  }
  const auto below =
      std::find_if(error + 1, m_records.end(), [](const MSG_RECORD& record) { return record.depth == 0; });
  MSG_RECORD taken = *error;
  m_records.erase(error, below);
  return taken;
}

void MSG_POST::post_submessages(int depth) const {
  for (const auto& message : m_submessages) {
    message->post_at(depth + 1);
  }
}

void MSG_D::post_at(int depth) const {
  debug_line(m_tag.c_str(), m_level, "%s", text().c_str());
  post_submessages(depth);
}

MSG_INDEX* MSG_INDEX::get_default_index() { return &services_singleton<MSG_INDEX>(); }

std::optional<MSG_POST_TYPE> MSG_INDEX::get_type(int id) const {
  const std::scoped_lock lock(m_mutex);
  const auto found = m_types.find(id);
  return found == m_types.end() ? std::nullopt : std::optional(found->second);
}

bool MSG_INDEX::is_suppressed(int id) const {
  const std::scoped_lock lock(m_mutex);
  return m_suppressed.contains(id);
}

void MSG_INDEX::suppress(int id, bool suppressed) {
  const std::scoped_lock lock(m_mutex);
  if (suppressed) {
    m_suppressed.insert(id);
  } else {
    m_suppressed.erase(id);
  }
}

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(std::span<const int> ids, std::span<const MSG_POST_TYPE> types) {
  MSG_ASSERT(MODULE, ids.size() == types.size(), "ids.size() == types.size()");
  MSG_INDEX& index = *MSG_INDEX::get_default_index();
  const std::scoped_lock lock(index.m_mutex);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    index.m_types[ids[i]] = types[i];
  }
}

std::string msg_to_string(const MSG_RECORD& record) {
  constexpr std::array TYPE_NAMES{"Error", "Info", "Warning"};
  constexpr int INDENT = 4;
  if (record.type == MSG_POST_REASON) {
    return fmt::format("{:{}}{}", "", record.depth * INDENT, record.text);
  }
  if (record.id == 0) {
    return fmt::format("{:{}}{}: {}", "", record.depth * INDENT, TYPE_NAMES.at(record.type), record.text);
  }
  return fmt::format("{:{}}{} ({}): {}", "", record.depth * INDENT, TYPE_NAMES.at(record.type), record.id, record.text);
}

MSG_MESSAGE_ERROR::MSG_MESSAGE_ERROR(const MSG_RECORD& record)
    : MSG_USER_ERROR(msg_to_string(record)), m_id(record.id) {}

MSG_MESSAGE_ERROR::MSG_MESSAGE_ERROR(int id, const std::string& line) : MSG_USER_ERROR(line), m_id(id) {}

MSG_MESSAGE_ERROR::~MSG_MESSAGE_ERROR() = default;

void MSG_MESSAGE_ERROR::rethrow_with_context(const std::string& context, int id) const {
  if (id != 0) {
    throw *this;  // a message already, which names what it is about
  }
  const std::string_view line = what();
  constexpr std::string_view HEAD_END = "): ";
  const std::size_t head = line.find(HEAD_END);
  const std::size_t text = head == std::string_view::npos ? 0 : head + HEAD_END.size();
  throw_with_text(std::string(line.substr(0, text)).append(context).append(line.substr(text)));
  __builtin_unreachable();  // a virtual call, which the compiler does not take for one that never returns
}

void MSG_MESSAGE_ERROR::throw_with_text(const std::string& text) const { throw MSG_MESSAGE_ERROR(m_id, text); }

MSG_SINK msg_set_sink(MSG_SINK sink) {
  auto& office = services_singleton<POST_OFFICE>();
  const std::scoped_lock lock(office.mutex);
  return std::exchange(office.sink, std::move(sink));
}

bool msg_was_error_posted() { return services_singleton<POST_OFFICE>().error_posted; }
