// Processors for parallel work.
#pragma once

#include <memory>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class PUT_PROCESSOR_MANAGER {
 public:
  // The number of processors that the process may use, at most `limit`.
  static int get_max_threads(int limit);

  // Answers `count` in place of the number of processors; 0 goes back to that.
  static void set_max_threads(int count);
};

// Limits oneTBB to `threads` threads while it lives. The start is never deferred, and there is one thread policy.
class PUT_SCOPED_PARALLEL_CLAIM {
 public:
  PUT_SCOPED_PARALLEL_CLAIM(int deferred_start, int threads, int thread_policy);
  ~PUT_SCOPED_PARALLEL_CLAIM();

 private:
  struct LIMIT;
  std::unique_ptr<LIMIT> m_limit;
};

CORVANE_PLATFORM_END
