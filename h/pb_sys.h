// Reads and writes the project's own file formats, which are all protobuf messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

namespace google::protobuf {
class Message;
}

// The largest file of ours, which is the largest message that protobuf parses.
constexpr std::uint64_t PB_MAX_FILE_BYTES = std::numeric_limits<int>::max();

// Replaces `message` with what `bytes` hold, in the binary or the text form, told apart by content. Empty bytes give an
// empty message. Throws MSG_USER_ERROR with a text that begins with `name`, and for the text form the line and column.
void pb_parse(std::string_view bytes, const std::string& name, google::protobuf::Message& message);

// The same for a plain or gzip file. A missing or unreadable one throws too, as does a folder and one that holds more
// than PB_MAX_FILE_BYTES.
void pb_read_file(const std::string& path, google::protobuf::Message& message);

// Where the values of a message's fields began in the text that it was read from, so that what is wrong in a value can
// be shown where a person wrote it. A message read from the binary form has no places.
class PB_TEXT_PLACES {
 public:
  // One step down from a message: the `index`th value of its field `field`; the index of a single field is ignored.
  struct STEP {
    std::string_view field;
    int index = 0;
  };

  PB_TEXT_PLACES();
  ~PB_TEXT_PLACES();
  PB_TEXT_PLACES(const PB_TEXT_PLACES&) = delete;
  PB_TEXT_PLACES& operator=(const PB_TEXT_PLACES&) = delete;

  // "name:line:column" of the value that the steps lead to from the top message, both counted from 1; `name` alone
  // where the text gave none. A field that the message type lacks, and a step below a field that holds no message, are
  // internal errors.
  std::string locate(const std::string& name, std::initializer_list<STEP> steps) const;

 private:
  friend void pb_read_file(const std::string& path, google::protobuf::Message& message, PB_TEXT_PLACES& places);

  struct TREE;
  std::unique_ptr<TREE> m_tree;  // null when there are no places
};

// The same, keeping the places of the text form.
void pb_read_file(const std::string& path, google::protobuf::Message& message, PB_TEXT_PLACES& places);

enum class PB_FORM { BINARY, TEXT };

// The same message always gives the same bytes.
std::string pb_serialize(const google::protobuf::Message& message, PB_FORM form = PB_FORM::BINARY);

// Throws MSG_USER_ERROR when the file cannot be written.
void pb_write_file(const std::string& path, const google::protobuf::Message& message, PB_FORM form = PB_FORM::BINARY);

CORVANE_PLATFORM_END
