#include "stream_require.h"

#include "msg_check.h"

void stream_require(bool success, const char* call) {
  if (!success) {
    throw MSG_USER_ERROR(msg_last_error().empty() ? msg_text("The bitstream generator failed in %s", call)
                                                  : msg_last_error());
  }
}
