// Mutexes.
#pragma once

#include <memory>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

struct THR_MUTEX;

THR_MUTEX* thr_mutex_create();
void thr_mutex_lock(THR_MUTEX* mutex);
void thr_mutex_unlock(THR_MUTEX* mutex);
void thr_mutex_destroy(THR_MUTEX* mutex);

// A mutex that is destroyed with its owner.
class THR_OWNED_MUTEX {
 public:
  THR_MUTEX* get() const { return m_mutex.get(); }

 private:
  // The deleter is a plain function pointer, so THR_MUTEX can stay an incomplete type here. The
  // unique_ptr also keeps the owner from being copied, so thr_mutex_destroy runs once for a mutex.
  std::unique_ptr<THR_MUTEX, void (*)(THR_MUTEX*)> m_mutex{thr_mutex_create(), thr_mutex_destroy};
};

class THR_SCOPED_LOCK {
 public:
  // Keeps only the bare pointer, so the THR_OWNED_MUTEX must outlive the lock.
  explicit THR_SCOPED_LOCK(const THR_OWNED_MUTEX& mutex) : m_mutex(mutex.get()) { thr_mutex_lock(m_mutex); }
  ~THR_SCOPED_LOCK() { thr_mutex_unlock(m_mutex); }
  THR_SCOPED_LOCK(const THR_SCOPED_LOCK&) = delete;
  THR_SCOPED_LOCK& operator=(const THR_SCOPED_LOCK&) = delete;

 private:
  THR_MUTEX* m_mutex;
};

CORVANE_PLATFORM_END
