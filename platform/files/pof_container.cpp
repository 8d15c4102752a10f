/*
 * Writes and reads the frame around a payload that the caller handles itself. A writer calls
 * pof_write_front, puts out its payload and calls pof_write_end, and a reader goes through the
 * matching read functions in the same order. Each reader takes the fields exactly as its writer
 * laid them down, so the two must change together. Lengths found in a file are held to a limit
 * before they are used. The names of the file kinds, for messages and for format files, come from
 * one table here.
 */
#include "pof_container.h"

#include <algorithm>
#include <array>

#include "cvtl_bits.h"
#include "cvtl_zstream.h"
#include "gen_string.h"
#include "pb_sys.h"
#include "pof_module.h"

namespace {

// The last byte keeps the file from passing as text.
constexpr std::array<std::uint8_t, POF_LEADING_BYTES> MAGIC{'C', 'O', 'R', 'V', 'A', 'N', 'E', 0};
// pof_read_header accepts this version alone, so raising it shuts out the files written before.
constexpr std::uint16_t VERSION = 1;

// The size limits hold for writing as well as reading, so a field that a reader would refuse never
// gets into a file.
constexpr std::size_t MAX_PART_NAME_BYTES = 1024;
// A parsed message takes many times the room of its bytes. The manifest of 1,000 sectors stays below 200 KiB.
constexpr std::size_t MAX_MANIFEST_BYTES = std::size_t{2} << 20;
constexpr std::size_t MAX_ATTACHMENT_BYTES = std::size_t{1} << 30;

constexpr std::size_t GROWTH_BYTES = 64 * 1024;

// How texts name each kind of container, in the order of POF_FILE_KIND, which starts at 1: alone, as a reader tells
// what it expected and found, and with its article, as a host tells a user what a file is instead of what it needs.
// The generation is the reader's concern, not the user's, so the article's form leaves it out.
struct KIND_NAME {
  const char* m_noun;
  const char* m_with_article;
  // Null for kinds that no format file lays out. pof_format_file_name asserts that it is set.
  const char* m_format_file;
};

constexpr std::array KIND_NAMES{
    KIND_NAME{"SOF", "a SOF", "sof_meta.pb"},
    KIND_NAME{"MSF", "an MSF", "msf_meta.pb"},
    KIND_NAME{"PMSF", "a PMSF", "pmsf_meta.pb"},
    KIND_NAME{"SMH", "an SMH", "smh_meta.pb"},
    KIND_NAME{"first-generation SOF", "a SOF", nullptr},
    KIND_NAME{"first-generation MSF", "an MSF", nullptr},
    KIND_NAME{"first-generation PMSF", "a PMSF", nullptr},
    KIND_NAME{"first-generation SMH", "an SMH", nullptr},
};

const KIND_NAME* find_kind(POF_FILE_KIND kind) {
  // The kind may be any 16-bit number from a file. Kind 1 gives index 0, while 0 wraps round to
  // the largest std::size_t and so fails the same test as a kind past the end of the table.
  const std::size_t index = static_cast<std::size_t>(kind) - 1;
  return index < KIND_NAMES.size() ? &KIND_NAMES[index] : nullptr;
}

// The type of the number sets its width in the file, which is why callers cast: two bytes for the
// version and the kind, four for a length.
template <class NUMBER>
void write_number(POF_IOUTPUT_TRANSPORT& transport, NUMBER number) {
  std::array<std::uint8_t, sizeof(NUMBER)> bytes;
  cvtl_store<NUMBER>(bytes.data(), number);
  transport.write(bytes);
}

template <class NUMBER>
NUMBER read_number(POF_IINPUT_TRANSPORT& transport) {
  std::array<std::uint8_t, sizeof(NUMBER)> bytes;
  transport.read(bytes);
  return cvtl_load<NUMBER>(bytes.data());
}

void write_sized(POF_IOUTPUT_TRANSPORT& transport, std::string_view bytes, std::size_t max_size) {
  // This also keeps the cast below from cutting the size, as the largest limit is 2^30.
  msg_require(bytes.size() <= max_size, "A field of %d bytes is too large for the file.", bytes.size());
  write_number(transport, static_cast<std::uint32_t>(bytes.size()));
  transport.write(gen_as_bytes(bytes));
}

template <class BUFFER>
BUFFER read_growing(POF_IINPUT_TRANSPORT& transport, std::size_t size) {
  BUFFER buffer;
  while (buffer.size() < size) {
    const std::size_t start = buffer.size();
    // A size of 150,000 is read in steps of 65,536, 65,536 and 18,928 bytes, and the buffer grows
    // before each. A size of 0 reads nothing and gives an empty buffer.
    const std::size_t count = std::min(GROWTH_BYTES, size - start);
    buffer.resize(start + count);
    transport.read({reinterpret_cast<std::uint8_t*>(buffer.data()) + start, count});
  }
  return buffer;
}

std::string read_sized(POF_IINPUT_TRANSPORT& transport, std::size_t max_size) {
  const auto size = read_number<std::uint32_t>(transport);
  msg_require(size <= max_size, "The file is damaged: a length is out of range.");
  return read_growing<std::string>(transport, size);
}

}  // namespace

void pof_write_front(POF_IOUTPUT_TRANSPORT& transport, POF_FILE_KIND kind, std::string_view part_name,
                     const google::protobuf::Message& manifest) {
  transport.write(MAGIC);
  write_number(transport, VERSION);
  write_number(transport, static_cast<std::uint16_t>(kind));
  write_sized(transport, part_name, MAX_PART_NAME_BYTES);
  // The header has a CRC of its own, so that pof_read_header can check it without going on to the
  // manifest.
  transport.write_crc();

  write_sized(transport, pb_serialize(manifest), MAX_MANIFEST_BYTES);
  transport.write_crc();
}

void pof_write_attachment(POF_IOUTPUT_TRANSPORT& transport, std::string_view bytes) {
  // No CRC follows here, since an attachment is part of the payload, which pof_write_end closes.
  write_sized(transport, bytes, MAX_ATTACHMENT_BYTES);
}

void pof_write_end(POF_IOUTPUT_TRANSPORT& transport) {
  // Needed even for an empty payload, because pof_read_end expects a CRC there.
  transport.write_crc();
  transport.finish();
}

bool pof_may_begin_container(std::string_view first) {
  const std::string_view magic(reinterpret_cast<const char*>(MAGIC.data()), MAGIC.size());
  // The test runs both ways because `first` may be shorter or longer than the magic: "COR" passes
  // as its beginning, and so does an empty file. Gzip data passes by its own mark, as its contents
  // show only once unpacked.
  return cvtl_is_gzip(first) || magic.starts_with(first) || first.starts_with(magic);
}

POF_PROGRAMMING_OBJECT pof_read_header(POF_IINPUT_TRANSPORT& transport) {
  std::array<std::uint8_t, MAGIC.size()> magic;
  transport.read(magic);
  // Comes before the CRC check, so that a file of another sort is called just that and not a
  // damaged one.
  msg_require(magic == MAGIC, "It is not a programming file.");

  const auto version = read_number<std::uint16_t>(transport);
  const auto kind = static_cast<POF_FILE_KIND>(read_number<std::uint16_t>(transport));
  std::string part_name = read_sized(transport, MAX_PART_NAME_BYTES);
  // The version is judged only after the CRC, so a damaged version number counts as damage and not
  // as a format that is not supported.
  transport.check_crc();

  msg_require(version == VERSION, "The file has the format version %d, and only %d is supported.", version, VERSION);
  // Callers hand the name on as a C string.
  msg_require(part_name.find('\0') == std::string::npos, "The file is damaged: its part name holds a null byte.");
  // The kind is passed on as found, even if it is in no table. pof_read_front compares it with the
  // one expected.
  return {kind, std::move(part_name)};
}

std::string pof_read_front(POF_IINPUT_TRANSPORT& transport, POF_FILE_KIND kind, google::protobuf::Message& manifest) {
  POF_PROGRAMMING_OBJECT header = pof_read_header(transport);
  // Comes before the manifest is read, because another kind's bytes would be parsed as the wrong
  // message.
  msg_require(header.kind == kind, "The file is of the wrong kind: expected %s, found %s.", pof_file_kind_name(kind),
              pof_file_kind_name(header.kind));

  const std::string bytes = read_sized(transport, MAX_MANIFEST_BYTES);
  transport.check_crc();
  msg_require(manifest.ParseFromString(bytes), "The file is damaged: its manifest does not parse.");
  // A member is not moved on return by itself, so without std::move the name would be copied.
  return std::move(header.part_name);
}

std::string pof_read_attachment(POF_IINPUT_TRANSPORT& transport) { return read_sized(transport, MAX_ATTACHMENT_BYTES); }

std::vector<std::uint8_t> pof_read_bytes(POF_IINPUT_TRANSPORT& transport, std::size_t size) {
  return read_growing<std::vector<std::uint8_t>>(transport, size);
}

void pof_read_end(POF_IINPUT_TRANSPORT& transport) {
  transport.check_crc();
  transport.finish();
}

PB::POF::LEGACY pof_describe_legacy(const POF_ILEGACY& legacy) {
  PB::POF::LEGACY record;
  record.set_jtag_user_code(legacy.get_jtag_user_code());
  record.set_use_checksum_for_jtag_usercode(legacy.get_use_checksum_for_jtag_usercode());
  return record;
}

void pof_apply_legacy(const PB::POF::LEGACY& record, POF_ILEGACY& legacy) {
  legacy.set_jtag_user_code(record.jtag_user_code());
  legacy.set_use_checksum_for_jtag_usercode(record.use_checksum_for_jtag_usercode());
}

// A kind outside the table gets a wording and not null, so the result can go straight into a
// message, as it does for a header with an unexpected kind.
const char* pof_file_kind_name(POF_FILE_KIND kind, POF_KIND_WORDING wording) {
  const KIND_NAME* name = find_kind(kind);
  if (wording == POF_KIND_WORDING::WITH_ARTICLE) {
    return name != nullptr ? name->m_with_article : "a file of an unknown kind";
  }
  return name != nullptr ? name->m_noun : "an unknown kind";
}

std::string pof_format_file_name(POF_FILE_KIND kind) {
  const KIND_NAME* name = find_kind(kind);
  // Only the first four kinds have a format file, so a first-generation kind fails here as an
  // unknown one does.
  POF_ASSERT(name != nullptr && name->m_format_file != nullptr, "No format file lays out files of the kind %d",
             static_cast<int>(kind));
  return name->m_format_file;
}
