#include "put_sys.h"

#include <algorithm>
#include <atomic>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>

namespace {
constinit std::atomic<int> s_max_threads = 0;
}

int PUT_PROCESSOR_MANAGER::get_max_threads(int limit) {
  const int chosen = s_max_threads;
  return std::min(chosen > 0 ? chosen : tbb::info::default_concurrency(), limit);
}

void PUT_PROCESSOR_MANAGER::set_max_threads(int count) { s_max_threads = count; }

struct PUT_SCOPED_PARALLEL_CLAIM::LIMIT : tbb::global_control {
  // oneTBB sets memory aside for every thread that it is allowed, though it starts no more than there are processors.
  explicit LIMIT(int threads)
      : global_control(max_allowed_parallelism, std::clamp(threads, 1, tbb::info::default_concurrency())) {}
};

PUT_SCOPED_PARALLEL_CLAIM::PUT_SCOPED_PARALLEL_CLAIM(int /*deferred_start*/, int threads, int /*thread_policy*/)
    : m_limit(std::make_unique<LIMIT>(threads)) {}

PUT_SCOPED_PARALLEL_CLAIM::~PUT_SCOPED_PARALLEL_CLAIM() = default;
