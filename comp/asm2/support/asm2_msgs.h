// The catalogue of vantor's messages. Each function makes one, which the caller owns: hand it to `asm2_post`, or attach
// it to another message. A suppressed information or warning comes as a null message.
#pragma once

#include <string>

#include "msg_check.h"
#include "msg_sys.h"

namespace MSG_ASM2 {

namespace E {
MSG_POST* ASM2_PR_MISSING_REFERENCE_MSF_FILE(const std::string& file, const std::string& region);
MSG_POST* ASM2_PR_MISSING_STATIC_MSF_FILE(const std::string& file);
MSG_POST* ASM2_PR_MISSING_BASE_SOF_FILE(const std::string& file);
MSG_POST* ASM2_PR_MISSING_MASK(const std::string& file);
MSG_POST* ASM2_PR_MISSING_REFERENCE_SMSF_FILE(const std::string& file, const std::string& region);
MSG_POST* ASM2_PR_INVALID_MASK(const std::string& mask, const std::string& detail);
MSG_POST* ASM2_PR_LOGIC_VERIFICATION_FAIL(const std::string& bits, const std::string& detail);
MSG_POST* ASM2_PR_BIT_ERROR_INFO(const std::string& bit, int original_value, int current_value);
MSG_POST* ASM2_MISSING_ACR_XML_FILE(const std::string& file);
MSG_POST* ASM2_MISSING_MSAR_PROGSEQ_FILE();
MSG_POST* ASM2_UNSUPPORTED_ASD_REGION_ID(int region_id, int maximum_id);
MSG_POST* ASM2_HPR_NOT_SUPPORTED();
MSG_POST* ASM2_FAILED_TO_READ_FILE(const std::string& file);
MSG_POST* ASM2_FAILED_TO_WRITE_FILE(const std::string& file);
}  // namespace E

namespace I {
MSG_POST* ASM2_PR_BASE_MSF_FILE(const std::string& revision, const std::string& region);
MSG_POST* ASM2_PR_BASE_STATIC_MSF_FILE(const std::string& revision);
MSG_POST* ASM2_PR_BASE_SOF_FILE(const std::string& revision, const std::string& region);
MSG_POST* ASM2_ASD_DATA_SIZE(int bytes);
MSG_POST* ASM2_ASD_SENSITIVITY_PERCENT(int percent);
MSG_POST* ASM2_ASD_SENSITIVITY_PERCENT_TOTAL(int percent, int regions);
MSG_POST* ASM2_ASD_REGION_SENSITIVITY_PERCENT(int percent, int region);
}  // namespace I

namespace W {
MSG_POST* ASM2_PR_MISSING_NEW_REVISIONS(const std::string& sof_file);
// A warning that no catalogue entry covers: it has no id, so it cannot be suppressed and shows no number.
MSG_POST* WITHOUT_ID(const std::string& text);
}  // namespace W

// A message for the debug channel, with the catalogue's kind of placeholders. The second form has level 2.
MSG_POST* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...);
MSG_POST* DEBUG_MSG(const char* format, ...);

}  // namespace MSG_ASM2

// Posts the message and deletes it.
void asm2_post(MSG_POST* message);

// Posts ASM2_FAILED_TO_WRITE_FILE, with the reason, if given, on a line of its own below it.
void asm2_post_write_failure(const std::string& file, const std::string& reason);

inline constexpr int ASM2_FAILED_TO_READ_FILE_ID = 23732;

// ASM2_FAILED_TO_READ_FILE of `file`, its path shown escaped, as an input error that keeps its number. A reason, if
// given, follows its text.
MSG_MESSAGE_ERROR asm2_read_failure(const std::string& file, const std::string& reason = {});

// Whether a failure to read a file is also posted, where the reader tells every file that it could not take.
enum class ASM2_READ_FAILURE { THROWN, POSTED };

// Posts ASM2_FAILED_TO_READ_FILE of `file`, its path shown escaped.
void asm2_post_read_failure(const std::string& file);

// Runs `body`, which reads `file`, and gives its result. An input error that it throws passes on as
// ASM2_FAILED_TO_READ_FILE of the file, with the error's text as the reason, unless it is a numbered message already.
template <class BODY>
decltype(auto) asm2_reading(const std::string& file, BODY&& body,
                            ASM2_READ_FAILURE failure = ASM2_READ_FAILURE::THROWN) {
  return msg_with_context_from(
      body,
      [&] {
        if (failure == ASM2_READ_FAILURE::POSTED) {
          asm2_post_read_failure(file);
        }
        return std::string(asm2_read_failure(file).what()) + ' ';
      },
      ASM2_FAILED_TO_READ_FILE_ID);
}

// The text of ASM2_FAILED_TO_WRITE_FILE, for input errors. A reason, if given, follows.
std::string asm2_write_failure_text(const std::string& file, const std::string& reason = {});
