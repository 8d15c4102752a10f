#include "pb_sys.h"

#include <algorithm>
#include <limits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include "cvtl_zstream.h"
#include "fio_output_file.h"
#include "msg_check.h"

namespace protobuf = google::protobuf;

namespace {

class FIRST_ERROR final : public protobuf::io::ErrorCollector {
 public:
  void AddError(int line, protobuf::io::ColumnNumber column, const std::string& message) override {
    if (m_text.empty()) {
      // Both count from 0, and an error of the whole message has no line.
      m_text = line < 0 ? ": " + message : fmt::format(":{}:{}: {}", line + 1, column + 1, message);
    }
  }

  // What follows the file's name.
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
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

bool parse_text(std::string_view text, protobuf::Message& message, FIRST_ERROR& error) {
  constexpr int MAX_NESTING = 100;
  protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&error);
  parser.SetRecursionLimit(MAX_NESTING);
  protobuf::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
  return parser.Parse(&input, &message);
}

}  // namespace

void pb_parse(std::string_view bytes, const std::string& name, protobuf::Message& message) {
  msg_require(bytes.size() <= std::numeric_limits<int>::max(), "%s: the file is too large", name);
  if (has_control_bytes(bytes)) {
    msg_require(parse_binary(bytes, message), "%s: damaged, or no %s file", name, message.GetDescriptor()->name());
    return;
  }
  FIRST_ERROR error;
  msg_require(parse_text(bytes, message, error) || parse_printable_binary(bytes, message), "%s%s", name, error.text());
}

void pb_read_file(const std::string& path, protobuf::Message& message) {
  CVTL_ZIFSTREAM file(path);
  msg_require(file.is_open(), "%s: cannot open the file", path);
  const std::string bytes = cvtl_read_all(file);
  msg_require(!file.bad(), "%s: cannot read the file", path);
  pb_parse(bytes, path, message);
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
