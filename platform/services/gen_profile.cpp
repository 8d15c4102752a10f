#include "gen_profile.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

#include "msg_check.h"

namespace {

constexpr MSG_MODULE MODULE{"GEN", "h/gen_profile"};
constexpr int MAX_OPEN_STEPS = 64;

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constinit std::atomic<GEN_PROFILE_BINS::CLOCK> s_clock = steady_seconds;
constinit std::atomic<GEN_PROFILE_BINS::OBSERVER> s_observer = nullptr;

struct OPEN_STEPS {
  std::array<GEN_PROFILE_BIN, MAX_OPEN_STEPS> bins;
  int count = 0;
};

constinit thread_local OPEN_STEPS s_open;

bool is_same_step(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

}  // namespace

double GEN_PROFILE_BIN::elapsed_seconds() const {
  for (const GEN_PROFILE_BIN& bin : s_open.bins) {
    if (&bin == this || (bin.m_step != nullptr && is_same_step(bin.m_step, m_step))) {
      return s_clock.load()() - bin.m_start;
    }
  }
  return 0;
}

const GEN_PROFILE_BIN* GEN_PROFILE_BINS::open(const char* tag, const char* step, int /*flags*/) {
  OPEN_STEPS& steps = s_open;
  MSG_ASSERT(MODULE, steps.count < MAX_OPEN_STEPS, "Too many open profiler steps at %s", step);
  if (const OBSERVER observer = s_observer.load()) {
    observer(tag, step);
  }
  GEN_PROFILE_BIN& bin = steps.bins[steps.count++];
  bin.m_step = step;
  bin.m_start = s_clock.load()();
  return &bin;
}

void GEN_PROFILE_BINS::open_with_tag(const char* tag, const char* step, int flags, const char* /*detail*/) {
  open(tag, step, flags);
}

void GEN_PROFILE_BINS::close(const char* step) {
  OPEN_STEPS& steps = s_open;
  for (int i = steps.count - 1; i >= 0; --i) {
    if (step == nullptr || is_same_step(steps.bins[i].m_step, step)) {
      steps.count = i;
      return;
    }
  }
}

GEN_PROFILE_BINS::OBSERVER GEN_PROFILE_BINS::set_observer(OBSERVER observer) { return s_observer.exchange(observer); }

GEN_PROFILE_BINS::CLOCK GEN_PROFILE_BINS::set_clock(CLOCK clock) { return s_clock.exchange(clock); }
