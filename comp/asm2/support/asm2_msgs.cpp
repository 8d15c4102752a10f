/*
 * Turns a fixed table of message texts into message objects, and posts them or converts them to
 * text and exceptions. A function for a numbered message names its entry by id; `entry` finds it
 * at compile time, and `create` fills the placeholders and sets the id, or hands out a null
 * message if the id is suppressed. The same table feeds the registrar, so a new entry is
 * registered with no further step. Messages travel as raw pointers that the receiver owns, until
 * `asm2_post` or `text_of` consumes them. The helpers for failed reads and writes are built on top
 * of these.
 */
#include "support/asm2_msgs.h"

#include <algorithm>
#include <array>
#include <memory>

#include "fio_output_file.h"
#include "gen_names.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_msgs");

namespace {

struct ENTRY {
  int id;
  MSG_POST_TYPE type;
  const char* text;
};

// The keys, with their doubled "ASM2_", are what other tools know these messages by.
constexpr std::array CATALOGUE{
    ENTRY{16019, MSG_POST_ERROR,
          "The MSF file \"%1!s!\" from the base revision of partial reconfiguration partition cannot be located. "
          "Region mask verification will be skipped for %2!s!/EASM2_ASM2_PR_MISSING_REFERENCE_MSF_FILE"},
    ENTRY{16020, MSG_POST_ERROR,
          "The static MSF file \"%1!s!\" from the base revision cannot be located. Static region verification will be "
          "skipped./EASM2_ASM2_PR_MISSING_STATIC_MSF_FILE"},
    ENTRY{16024, MSG_POST_ERROR,
          "The SOF file \"%1!s!\" from base revision cannot be located. Preserved logic verification will be "
          "skipped./EASM2_ASM2_PR_MISSING_BASE_SOF_FILE"},
    ENTRY{20357, MSG_POST_ERROR,
          "Partial reconfiguration region PMSF file \"%1!s!\" was generated in an older Corvane version and is missing "
          "required information. Regenerate the PMSF file with the current version of the Kestra Corvane Talvine "
          "software./EASM2_ASM2_PR_MISSING_MASK"},
    ENTRY{20367, MSG_POST_ERROR,
          "Unable to perform region %2!s! security mask verification. Reference SMSF file \"%1!s!\" could not be "
          "located./EASM2_ASM2_PR_MISSING_REFERENCE_SMSF_FILE"},
    ENTRY{16025, MSG_POST_ERROR,
          "Partial reconfiguration region mask verification failed for %1!s! mask. The mask does not match the mask "
          "from the base revision. %2!s!/EASM2_ASM2_PR_INVALID_MASK"},
    ENTRY{16026, MSG_POST_ERROR,
          "Preserved logic verification failed for %1!s! bits. %2!s!/EASM2_ASM2_PR_LOGIC_VERIFICATION_FAIL"},
    ENTRY{18935, MSG_POST_ERROR,
          "The bit at %1!s!, original value: %2!d!, current value: %3!d!/EASM2_ASM2_PR_BIT_ERROR_INFO"},
    ENTRY{18936, MSG_POST_INFO,
          "Using revision %1!s! as a baseline for %2!s! mask verification/IASM2_ASM2_PR_BASE_MSF_FILE"},
    ENTRY{18938, MSG_POST_INFO,
          "Using revision %1!s! as a baseline for static mask verification/IASM2_ASM2_PR_BASE_STATIC_MSF_FILE"},
    ENTRY{18937, MSG_POST_INFO,
          "Using revision %1!s! as a baseline for %2!s! region logic preservation "
          "verification/IASM2_ASM2_PR_BASE_SOF_FILE"},
    ENTRY{20949, MSG_POST_WARNING,
          "All the logic in partial reconfiguration regions was already compiled into the SOF \"%1!s!\" by the base "
          "project revision./WASM2_ASM2_PR_MISSING_NEW_REVISIONS"},
    ENTRY{19766, MSG_POST_INFO, "ASD data size is %1!d! bytes/IASM2_ASM2_ASD_DATA_SIZE"},
    ENTRY{19767, MSG_POST_INFO, "Device has %1!d!% critical bits/IASM2_ASM2_ASD_SENSITIVITY_PERCENT"},
    ENTRY{19768, MSG_POST_INFO,
          "%1!d!% device bits are design critical bits, with some bits shared across the %2!d! ASD "
          "regions./IASM2_ASM2_ASD_SENSITIVITY_PERCENT_TOTAL"},
    ENTRY{19769, MSG_POST_INFO,
          "%1!d!% device bits are critical for ASD region %2!d!/IASM2_ASM2_ASD_REGION_SENSITIVITY_PERCENT"},
    ENTRY{22885, MSG_POST_ERROR,
          "The XML file \"%1!s!\" from the ACR_CONFIGURATION_FILE assignment cannot be "
          "located./EASM2_ASM2_MISSING_ACR_XML_FILE"},
    ENTRY{22884, MSG_POST_ERROR,
          "The current device does not support the ACR_CONFIGURATION_FILE "
          "assignment/EASM2_ASM2_MISSING_MSAR_PROGSEQ_FILE"},
    ENTRY{23504, MSG_POST_ERROR,
          "Found ASD region ID %1!d! in the design. Maximum supported ASD region ID for selected device is %2!d!. For "
          "more information about ASD region IDs, refer to the hierarchy tagging information in the SEU mitigation "
          "documentation for your device family/EASM2_ASM2_UNSUPPORTED_ASD_REGION_ID"},
    ENTRY{23279, MSG_POST_ERROR,
          "Hierarchical PR designs do not support PR bitstream security verification./EASM2_ASM2_HPR_NOT_SUPPORTED"},
    ENTRY{ASM2_FAILED_TO_READ_FILE_ID, MSG_POST_ERROR,
          "Failed to open input file \"%1!s!\" for reading./EASM2_ASM2_FAILED_TO_READ_FILE"},
    ENTRY{23734, MSG_POST_ERROR,
          "Failed to write in file \"%1!s!\" check for required permissions and enough working "
          "space./EASM2_ASM2_FAILED_TO_WRITE_FILE"},
};

// An id that the catalogue lacks does not compile.
consteval ENTRY entry(int id) { return *std::ranges::find(CATALOGUE, id, &ENTRY::id); }

// Copies one field out of every entry, in the table's order. Two columns therefore stay parallel:
// place 0 holds 16019 in the ids and MSG_POST_ERROR in the types.
template <class T>
constexpr auto column(T ENTRY::*field) {
  std::array<T, CATALOGUE.size()> values{};
  std::ranges::transform(CATALOGUE, values.begin(), field);
  return values;
}

const MSG_ID_REGISTRAR s_registrar(column(&ENTRY::id), column(&ENTRY::type));

// Gives an empty message of the right class, without text or id. A type that is neither error nor
// information falls through to a warning, the only class that gets an option set here.
std::unique_ptr<MSG_POST> create_blank(MSG_POST_TYPE type) {
  if (type == MSG_POST_ERROR) {
    return std::make_unique<MSG_E>(nullptr);
  }
  if (type == MSG_POST_INFO) {
    return std::make_unique<MSG_I>(nullptr);
  }
  auto warning = std::make_unique<MSG_W>(nullptr);
  warning->set_option(1);
  return warning;
}

// Makes the message of an entry. The arguments must agree with the placeholders in number, order
// and kind: the first goes to %1, and strings come as C strings. A unique_ptr holds the message
// until the end, so that nothing leaks if a step before throws.
template <class... ARGS>
MSG_POST* create(ENTRY entry, ARGS... args) {
  // The type is tested first, so an error is made even if the index would call its id suppressed.
  if (entry.type != MSG_POST_ERROR && MSG_INDEX::get_default_index()->is_suppressed(entry.id)) {
    // An object and not a null pointer, because `asm2_post` and `text_of` call methods on what
    // they get without a test.
    return std::make_unique<MSG_NULL>().release();
  }
  std::unique_ptr<MSG_POST> message = create_blank(entry.type);
  message->fill_args(entry.text, args...);
  message->set_id(entry.id);
  return message.release();
}

// Takes a va_list so that both forms of DEBUG_MSG can share it; starting and ending the list stays
// with them. The tag is the component of this file's module, whoever asks for the message.
MSG_POST* create_debug(MSG_D_LEVEL level, const char* format, va_list args) {
  auto message = std::make_unique<MSG_D>(nullptr);
  message->fill_args(format, args);
  message->set_tag(s_module.component);
  message->set_level(level);
  return message.release();
}

// Consumes the message: the text is taken first, and then the temporary owner deletes it. The
// pointer must not be used again.
std::string text_of(MSG_POST* message) { return std::unique_ptr<MSG_POST>(message)->text(); }

}  // namespace

namespace MSG_ASM2 {

MSG_POST* E::ASM2_PR_MISSING_REFERENCE_MSF_FILE(const std::string& file, const std::string& region) {
  return create(entry(16019), file.c_str(), region.c_str());
}

MSG_POST* E::ASM2_PR_MISSING_STATIC_MSF_FILE(const std::string& file) { return create(entry(16020), file.c_str()); }

MSG_POST* E::ASM2_PR_MISSING_BASE_SOF_FILE(const std::string& file) { return create(entry(16024), file.c_str()); }

MSG_POST* E::ASM2_PR_MISSING_MASK(const std::string& file) { return create(entry(20357), file.c_str()); }

// The text names the region before the file, but the placeholders are numbered: the file is %1 and
// the region %2, so the file is passed first.
MSG_POST* E::ASM2_PR_MISSING_REFERENCE_SMSF_FILE(const std::string& file, const std::string& region) {
  return create(entry(20367), file.c_str(), region.c_str());
}

MSG_POST* E::ASM2_PR_INVALID_MASK(const std::string& mask, const std::string& detail) {
  return create(entry(16025), mask.c_str(), detail.c_str());
}

MSG_POST* E::ASM2_PR_LOGIC_VERIFICATION_FAIL(const std::string& bits, const std::string& detail) {
  return create(entry(16026), bits.c_str(), detail.c_str());
}

// An error like the mismatches it details, despite its name. With 0 and 1 it reads "original
// value: 0, current value: 1"; swapping the two integers would compile and mislead.
MSG_POST* E::ASM2_PR_BIT_ERROR_INFO(const std::string& bit, int original_value, int current_value) {
  return create(entry(18935), bit.c_str(), original_value, current_value);
}

MSG_POST* I::ASM2_PR_BASE_MSF_FILE(const std::string& revision, const std::string& region) {
  return create(entry(18936), revision.c_str(), region.c_str());
}

MSG_POST* I::ASM2_PR_BASE_STATIC_MSF_FILE(const std::string& revision) {
  return create(entry(18938), revision.c_str());
}

MSG_POST* I::ASM2_PR_BASE_SOF_FILE(const std::string& revision, const std::string& region) {
  return create(entry(18937), revision.c_str(), region.c_str());
}

MSG_POST* W::ASM2_PR_MISSING_NEW_REVISIONS(const std::string& sof_file) {
  return create(entry(20949), sof_file.c_str());
}

// Bypasses `create`, and with it the suppression check. The text goes in as an argument and not as
// the format, so that a percent sign in it is not taken for a placeholder.
MSG_POST* W::WITHOUT_ID(const std::string& text) {
  std::unique_ptr<MSG_POST> warning = create_blank(MSG_POST_WARNING);
  warning->fill_args("%1!s!", text.c_str());
  return warning.release();
}

MSG_POST* I::ASM2_ASD_DATA_SIZE(int bytes) { return create(entry(19766), bytes); }

// Takes a whole percentage, not a fraction: 12 reads "Device has 12% critical bits". The last
// percent sign in the entry is plain text after the placeholder.
MSG_POST* I::ASM2_ASD_SENSITIVITY_PERCENT(int percent) { return create(entry(19767), percent); }

// The second number is a count of regions: 12 and 3 read "12% device bits" and "the 3 ASD
// regions".
MSG_POST* I::ASM2_ASD_SENSITIVITY_PERCENT_TOTAL(int percent, int regions) {
  return create(entry(19768), percent, regions);
}

// Here the second number tells which region is meant, unlike the count that the total takes.
MSG_POST* I::ASM2_ASD_REGION_SENSITIVITY_PERCENT(int percent, int region) {
  return create(entry(19769), percent, region);
}

MSG_POST* E::ASM2_MISSING_ACR_XML_FILE(const std::string& file) { return create(entry(22885), file.c_str()); }

MSG_POST* E::ASM2_MISSING_MSAR_PROGSEQ_FILE() { return create(entry(22884)); }

// The offending id comes first, then the limit: 40 and 31 read "Found ASD region ID 40" and "is
// 31".
MSG_POST* E::ASM2_UNSUPPORTED_ASD_REGION_ID(int region_id, int maximum_id) {
  return create(entry(23504), region_id, maximum_id);
}

MSG_POST* E::ASM2_HPR_NOT_SUPPORTED() { return create(entry(23279)); }

// The id is a constant of the header because `asm2_reading`, a template there, passes the same
// number on. A literal here could drift away from it.
MSG_POST* E::ASM2_FAILED_TO_READ_FILE(const std::string& file) {
  return create(entry(ASM2_FAILED_TO_READ_FILE_ID), file.c_str());
}

MSG_POST* E::ASM2_FAILED_TO_WRITE_FILE(const std::string& file) { return create(entry(23734), file.c_str()); }

MSG_POST* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  MSG_POST* message = create_debug(level, format, args);
  va_end(args);
  return message;
}

// Starts a list of its own, since a variadic function cannot forward its arguments to another one.
// Both forms meet in `create_debug`.
MSG_POST* DEBUG_MSG(const char* format, ...) {
  va_list args;
  va_start(args, format);
  MSG_POST* message = create_debug(MSG_D_MED, format, args);
  va_end(args);
  return message;
}

}  // namespace MSG_ASM2

// The temporary owner deletes the message even if posting throws. A message must not be posted
// twice, nor after it was attached to another.
void asm2_post(MSG_POST* message) { std::unique_ptr<MSG_POST>(message)->post(); }

// Asks first whether the path itself has a fault that can be told. If so, that text is posted
// alone as an error without an id, and `reason` is dropped; otherwise the numbered message goes
// out, with the reason below it unless that is empty.
void asm2_post_write_failure(const std::string& file, const std::string& reason) {
  // What could be told before the write is told as it is; the message of the catalogue is for what only the write
  // finds, such as a full disk.
  if (const std::string fault = fio_output_fault(file); !fault.empty()) {
    const std::unique_ptr<MSG_POST> cause = create_blank(MSG_POST_ERROR);
    // An argument and not the format, as the fault may quote a path with a percent sign.
    cause->fill_args("%1!s!", fault.c_str());
    cause->post();
    return;
  }
  MSG_POST* message = MSG_ASM2::E::ASM2_FAILED_TO_WRITE_FILE(file);
  if (!reason.empty()) {
    message->add_submessage(new MSG_REASON(reason));
  }
  asm2_post(message);
}

// Only posts, so the caller goes on after it; `asm2_read_failure` makes an exception of the same
// message.
void asm2_post_read_failure(const std::string& file) {
  asm2_post(MSG_ASM2::E::ASM2_FAILED_TO_READ_FILE(gen_shown_text(file)));
}

// Returns the exception without throwing or posting it, so a caller can throw it or, as
// `asm2_reading` does, just use its text. The reason is joined with one space, and an empty one
// adds nothing.
MSG_MESSAGE_ERROR asm2_read_failure(const std::string& file, const std::string& reason) {
  const std::unique_ptr<MSG_POST> message(MSG_ASM2::E::ASM2_FAILED_TO_READ_FILE(gen_shown_text(file)));
  const std::string text = reason.empty() ? message->text() : message->text() + ' ' + reason;
  // Id and option are copied from the message, which dies here, so that the exception still
  // carries its number.
  return MSG_MESSAGE_ERROR({MSG_POST_ERROR, message->id(), message->option(), 0, text});
}

// Neither posts nor looks for a fault of the path, unlike `asm2_post_write_failure`; it only
// builds the text.
std::string asm2_write_failure_text(const std::string& file, const std::string& reason) {
  const std::string text = text_of(MSG_ASM2::E::ASM2_FAILED_TO_WRITE_FILE(file));
  return reason.empty() ? text : text + ' ' + reason;
}
