/*
 * Passes success through and hands a failure to msg_require_success with the call's name.
 */
#include "stream_require.h"

#include "msg_check.h"

void stream_require(bool success, const char* call) {
  if (!success) {
    msg_require_success(false, msg_text("The bitstream generator failed in %s", call));
  }
}
