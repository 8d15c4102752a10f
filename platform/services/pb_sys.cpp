#include "pb_sys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include "cvtl_zstream.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"

namespace protobuf = google::protobuf;

namespace {

constexpr MSG_MODULE MODULE{"PB", "h/pb_sys"};

// What a person calls a message of the type: "a design", "an instance", "a routing node".
std::string noun_of(std::string_view full_type_name) {
  std::string noun = stl_tolower(full_type_name.substr(full_type_name.rfind('.') + 1));
  std::ranges::replace(noun, '_', ' ');
  const bool starts_with_vowel =
      !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
  return (starts_with_vowel ? "an " : "a ") + noun;
}

// The parser's messages name the schema's types ('Message type "PB.DESIGN.SECTOR" has no field named "x".'), which
// are no words of a person who writes a design.
std::string in_plain_words(const std::string& message) {
  constexpr std::string_view TYPE_NAMED = "Message type \"";
  const std::size_t at = message.find(TYPE_NAMED);
  const std::size_t end = at == std::string::npos ? at : message.find('"', at + TYPE_NAMED.size());
  if (end == std::string::npos || end == at + TYPE_NAMED.size()) {
    return message;
  }
  const std::size_t name_at = at + TYPE_NAMED.size();
  return message.substr(0, at) + noun_of(std::string_view(message).substr(name_at, end - name_at)) +
         message.substr(end + 1);
}

// The parser names the token that it did not expect, and at the end of the text that token is empty ("Expected
// identifier, got: "). Where a slip has one likely mend, the text names it.
std::string with_what_to_do(const std::string& message) {
  constexpr std::string_view GOT = ", got: ";
  constexpr std::string_view EXPECTED_STRING = "Expected string";
  if (message.ends_with(GOT)) {
    const std::string ended = message.substr(0, message.size() - GOT.size()) + ", got the end of the file";
    // Only inside a message does the parser wait for a field's name at the end.
    return message.starts_with("Expected identifier") ? ended + " (a } is missing)" : ended;
  }
  const std::size_t got = message.find(GOT);
  if (message.starts_with(EXPECTED_STRING) && got == EXPECTED_STRING.size()) {
    return message + " (a text goes in double quotes: \"" + message.substr(got + GOT.size()) + "\")";
  }
  return message;
}

class FIRST_ERROR final : public protobuf::io::ErrorCollector {
 public:
  void AddError(int line, protobuf::io::ColumnNumber column, const std::string& message) override {
    if (m_place.empty() && m_message.empty()) {
      // Both count from 0, and an error of the whole message has no line.
      m_place = line < 0 ? "" : fmt::format(":{}:{}", line + 1, column + 1);
      m_message = with_what_to_do(in_plain_words(message));
    }
  }

  // What follows the file's name. `kind` is the type of the message when nothing before the error was understood, and
  // then the file is said to be none of that kind.
  std::string text(const protobuf::Descriptor* kind) const {
    return m_place + ": " + (kind != nullptr ? "not " + noun_of(kind->name()) + " file: " : "") + m_message;
  }

 private:
  std::string m_place;
  std::string m_message;
};

bool has_control_bytes(std::string_view bytes) {
  return std::ranges::any_of(bytes, [](unsigned char byte) { return byte < ' ' && (byte < '\t' || byte > '\r'); });
}

bool parse_binary(std::string_view bytes, protobuf::Message& message) {
  const protobuf::LogSilencer silencer;
  return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

// A short binary message can consist of printable bytes alone. It is believed only if all of it is understood.
bool parse_printable_binary(std::string_view bytes, protobuf::Message& message) {
  if (!parse_binary(bytes, message)) {
    return false;
  }
  message.DiscardUnknownFields();
  return message.ByteSizeLong() == bytes.size();
}

bool parse_text(std::string_view text, protobuf::Message& message, FIRST_ERROR& error,
                protobuf::TextFormat::ParseInfoTree* places) {
  constexpr int MAX_NESTING = 100;
  protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&error);
  parser.SetRecursionLimit(MAX_NESTING);
  parser.WriteLocationsTo(places);
  protobuf::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
  return parser.Parse(&input, &message);
}

class SILENT_ERRORS final : public protobuf::io::ErrorCollector {
 public:
  void AddError(int /*line*/, protobuf::io::ColumnNumber /*column*/, const std::string& /*message*/) override {}
};

// Whether the text begins with the name of a field of the message's type: then it is such a message with a slip,
// however little of it was understood.
bool begins_with_a_field(std::string_view text, const protobuf::Descriptor& type) {
  protobuf::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
  SILENT_ERRORS errors;
  protobuf::io::Tokenizer tokenizer(&input, &errors);
  tokenizer.set_comment_style(protobuf::io::Tokenizer::SH_COMMENT_STYLE);
  return tokenizer.Next() && tokenizer.current().type == protobuf::io::Tokenizer::TYPE_IDENTIFIER &&
         type.FindFieldByName(tokenizer.current().text) != nullptr;
}

// Gives whether the bytes were the text form, whose places then are in `places` (when that is not null).
bool parse(std::string_view bytes, const std::string& name, protobuf::Message& message,
           protobuf::TextFormat::ParseInfoTree* places) {
  msg_require(bytes.size() <= PB_MAX_FILE_BYTES, "%s: the file is too large", gen_shown_text(name));
  // Some editors begin a UTF-8 text with a byte-order mark, as the Tcl and XML readers allow. No binary message
  // begins so: its first byte would be a field of wire type 7, which does not exist.
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (bytes.starts_with(BYTE_ORDER_MARK)) {
    bytes.remove_prefix(BYTE_ORDER_MARK.size());
  }
  if (has_control_bytes(bytes)) {
    msg_require(parse_binary(bytes, message), "%s: damaged, or no %s file", gen_shown_text(name),
                noun_of(message.GetDescriptor()->name()).substr(2));
    return false;
  }
  FIRST_ERROR error;
  if (parse_text(bytes, message, error, places)) {
    return true;
  }
  const protobuf::Descriptor* const kind =
      message.ByteSizeLong() == 0 && !begins_with_a_field(bytes, *message.GetDescriptor()) ? message.GetDescriptor()
                                                                                           : nullptr;
  msg_require(parse_printable_binary(bytes, message), "%s%s", gen_shown_text(name), error.text(kind));
  return false;
}

// A file of `message`'s type, decoded; a gzip file is bounded by what it decodes to.
// No file of ours begins with a NUL byte: in the binary form it would be field 0, which no message has, and the text
// form has none. A device that gives NULs is so refused at its first byte.
bool may_begin_message(std::string_view first) { return first.empty() || first.front() != '\0'; }

std::string read_bytes(const std::string& path, const protobuf::Message& message) {
  const std::string noun = noun_of(message.GetDescriptor()->name()).substr(2) + " file";
  return fio_read_file(
      path,
      {.noun = noun, .max_bytes = PB_MAX_FILE_BYTES, .gzip = true, .first_bytes = 1, .may_begin = may_begin_message});
}

}  // namespace

void pb_parse(std::string_view bytes, const std::string& name, protobuf::Message& message) {
  parse(bytes, name, message, nullptr);
}

void pb_read_file(const std::string& path, protobuf::Message& message) {
  pb_parse(read_bytes(path, message), path, message);
}

struct PB_TEXT_PLACES::TREE {
  const protobuf::Descriptor* type;
  protobuf::TextFormat::ParseInfoTree root;
};

PB_TEXT_PLACES::PB_TEXT_PLACES() = default;

PB_TEXT_PLACES::~PB_TEXT_PLACES() = default;

std::string PB_TEXT_PLACES::locate(const std::string& name, std::initializer_list<STEP> steps) const {
  if (!m_tree) {
    return name;
  }
  const protobuf::TextFormat::ParseInfoTree* tree = &m_tree->root;
  const protobuf::Descriptor* type = m_tree->type;
  protobuf::TextFormat::ParseLocation place;
  for (const STEP& step : steps) {
    // Only a message has fields, whether the text gave it or not.
    MSG_ASSERT(MODULE, type != nullptr, "%s: a step follows one to a field that holds no message", name);
    if (tree == nullptr) {
      return name;
    }
    const protobuf::FieldDescriptor* field = type->FindFieldByName(std::string(step.field));
    MSG_ASSERT(MODULE, field != nullptr, "%s has no field %s", type->full_name(), step.field);
    const int index = field->is_repeated() ? step.index : -1;
    place = tree->GetLocation(field, index);
    tree = field->message_type() != nullptr ? tree->GetTreeForNested(field, index) : nullptr;
    type = field->message_type();
  }
  // Both count from 0.
  return place.line < 0 ? name : fmt::format("{}:{}:{}", name, place.line + 1, place.column + 1);
}

void pb_read_file(const std::string& path, protobuf::Message& message, PB_TEXT_PLACES& places) {
  auto tree = std::make_unique<PB_TEXT_PLACES::TREE>();
  tree->type = message.GetDescriptor();
  places.m_tree = parse(read_bytes(path, message), path, message, &tree->root) ? std::move(tree) : nullptr;
}

std::string pb_serialize(const protobuf::Message& message, PB_FORM form) {
  std::string bytes;
  if (form == PB_FORM::TEXT) {
    protobuf::TextFormat::Printer printer;
    printer.SetUseShortRepeatedPrimitives(true);
    printer.PrintToString(message, &bytes);
  } else {
    protobuf::io::StringOutputStream stream(&bytes);
    protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    msg_require(message.SerializePartialToCodedStream(&coded), "The %s is too large", message.GetDescriptor()->name());
  }
  return bytes;
}

void pb_write_file(const std::string& path, const protobuf::Message& message, PB_FORM form) {
  fio_write_file(path, pb_serialize(message, form));
}
