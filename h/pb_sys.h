// Reads and writes the project's own file formats, which are all protobuf messages.
#pragma once

#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

namespace google::protobuf {
class Message;
}

// Replaces `message` with what `bytes` hold, in the binary or the text form, told apart by content. Empty bytes give an
// empty message. Throws MSG_USER_ERROR with a text that begins with `name`, and for the text form the line and column.
void pb_parse(std::string_view bytes, const std::string& name, google::protobuf::Message& message);

// The same for a plain or gzip file. A missing or unreadable one throws too.
void pb_read_file(const std::string& path, google::protobuf::Message& message);

enum class PB_FORM { BINARY, TEXT };

// The same message always gives the same bytes.
std::string pb_serialize(const google::protobuf::Message& message, PB_FORM form = PB_FORM::BINARY);

// Throws MSG_USER_ERROR when the file cannot be written.
void pb_write_file(const std::string& path, const google::protobuf::Message& message, PB_FORM form = PB_FORM::BINARY);

CORVANE_PLATFORM_END
