// Output streams whose lines go to the debug channel.
#pragma once

#include <ostream>
#include <string>

#include "msg_debug.h"
#include "thr_sys.h"

namespace IASM2 {

// Sends each finished line, without its line end, as one debug line. A flush sends nothing, and an unfinished line is
// dropped at the end.
class VDEBUG_BUF final : public std::streambuf {
 public:
  explicit VDEBUG_BUF(MSG_D_LEVEL level) : m_level(level) {}

  MSG_D_LEVEL level() const { return m_level; }

 private:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;

  THR_OWNED_MUTEX m_mutex;
  MSG_D_LEVEL m_level;
  std::string m_line;
};

// Formatted insertion races on the stream's own state, so a worker builds its line first and hands it over with one
// `write`, which arrives in one piece.
class VDEBUG_STREAM final : public std::ostream {
 public:
  explicit VDEBUG_STREAM(MSG_D_LEVEL level) : std::ostream(nullptr), m_buffer(level) { rdbuf(&m_buffer); }

  // Whether it is worth formatting anything.
  bool is_on() const { return msg_is_debug_on(m_buffer.level()); }

 private:
  VDEBUG_BUF m_buffer;
};

// Inline, so that they are made before, and outlive, the statics of every source file that can name them.
inline VDEBUG_STREAM s_vdebug_min(MSG_D_MIN);
inline VDEBUG_STREAM s_vdebug_med(MSG_D_MED);
inline VDEBUG_STREAM s_vdebug_max(MSG_D_MAX);

}  // namespace IASM2
