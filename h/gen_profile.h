// The profiler: each thread has a stack of open steps. Opening and closing one takes no lock and allocates nothing.
#pragma once

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Every caller asks for all measurements but one; ours measures time alone.
inline constexpr int GEN_PROFILE_DEFAULT_FLAGS = 0x7ffffeff;

class GEN_PROFILE_BIN {
 public:
  // Since the step was opened; for a step opened again while it is open, since the outer opening.
  double elapsed_seconds() const;

 private:
  friend class GEN_PROFILE_BINS;

  const char* m_step = nullptr;
  double m_start = 0;
};

// Tags and step names must live until the step is closed, and so does a bin.
class GEN_PROFILE_BINS {
 public:
  static const GEN_PROFILE_BIN* open(const char* tag, const char* step, int flags);
  static void open_with_tag(const char* tag, const char* step, int flags, const char* detail);

  // Closes the innermost open step of that name with all inside it, or for null the innermost of all.
  static void close(const char* step);

  // Hears every opening, on the thread that made it. Null for none. Gives the one that was there before.
  using OBSERVER = void (*)(const char* tag, const char* step);
  static OBSERVER set_observer(OBSERVER observer);

  // Seconds from any fixed point. Gives the clock that was there before.
  using CLOCK = double (*)();
  static CLOCK set_clock(CLOCK clock);
};

// A step that is closed however its scope is left.
class GEN_PROFILE_SCOPE {
 public:
  GEN_PROFILE_SCOPE(const char* tag, const char* step) : m_step(step) {
    GEN_PROFILE_BINS::open_with_tag(tag, step, GEN_PROFILE_DEFAULT_FLAGS, nullptr);
  }
  ~GEN_PROFILE_SCOPE() { GEN_PROFILE_BINS::close(m_step); }
  GEN_PROFILE_SCOPE(const GEN_PROFILE_SCOPE&) = delete;
  GEN_PROFILE_SCOPE& operator=(const GEN_PROFILE_SCOPE&) = delete;

 private:
  const char* m_step;
};

CORVANE_PLATFORM_END
