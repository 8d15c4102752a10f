#include "thr_sys.h"

#include <mutex>

struct THR_MUTEX : std::mutex {};

THR_MUTEX* thr_mutex_create() { return std::make_unique<THR_MUTEX>().release(); }

void thr_mutex_lock(THR_MUTEX* mutex) { mutex->lock(); }

void thr_mutex_unlock(THR_MUTEX* mutex) { mutex->unlock(); }

void thr_mutex_destroy(THR_MUTEX* mutex) { const std::unique_ptr<THR_MUTEX> owner(mutex); }
