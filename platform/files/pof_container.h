// The container that all programming files share: a header, a manifest and a payload, each closed by a CRC. See
// docs/file-formats.md. The functions throw MSG_USER_ERROR with a reason that `pof_result_of` turns into a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msg_check.h"
#include "pof_io.h"
#include "pof_manifest.pb.h"

// Everything up to the payload.
void pof_write_front(POF_IOUTPUT_TRANSPORT& transport, POF_FILE_KIND kind, std::string_view part_name,
                     const google::protobuf::Message& manifest);
// Bytes of the payload whose size the manifest does not give, behind their size.
void pof_write_attachment(POF_IOUTPUT_TRANSPORT& transport, std::string_view bytes);
void pof_write_end(POF_IOUTPUT_TRANSPORT& transport);

// How many bytes tell whether a file may be a container, and whether those that a file begins with (fewer for a
// shorter one) may: plain or gzip data.
inline constexpr std::size_t POF_LEADING_BYTES = 8;
bool pof_may_begin_container(std::string_view first);

POF_PROGRAMMING_OBJECT pof_read_header(POF_IINPUT_TRANSPORT& transport);
// Refuses a file of another kind. Gives the part name.
std::string pof_read_front(POF_IINPUT_TRANSPORT& transport, POF_FILE_KIND kind, google::protobuf::Message& manifest);
// These two take memory only as the bytes arrive, so a file cannot claim more than it holds.
std::string pof_read_attachment(POF_IINPUT_TRANSPORT& transport);
std::vector<std::uint8_t> pof_read_bytes(POF_IINPUT_TRANSPORT& transport, std::size_t size);
void pof_read_end(POF_IINPUT_TRANSPORT& transport);

// Between the legacy options and their record.
PB::POF::LEGACY pof_describe_legacy(const POF_ILEGACY& legacy);
void pof_apply_legacy(const PB::POF::LEGACY& record, POF_ILEGACY& legacy);

template <class BODY>
POF_RESULT pof_result_of(const BODY& body) {
  try {
    body();
    return POF_RESULT::success();
  } catch (const MSG_USER_ERROR& error) {
    return POF_RESULT::failure(error.what());
  }
}
