#pragma once

#include <memory>

// The one instance of a factory that a host gets through an exported function. It is made at the first call and lives
// until the host deletes it, if it ever does; a call after that makes a new one. FACTORY derives from this.
template <typename FACTORY>
class FBGEN_HOST_SINGLETON {
 public:
  FBGEN_HOST_SINGLETON(const FBGEN_HOST_SINGLETON&) = delete;
  FBGEN_HOST_SINGLETON& operator=(const FBGEN_HOST_SINGLETON&) = delete;

  static FACTORY* get_instance() {
    if (s_instance == nullptr) {
      s_instance = std::make_unique<FACTORY>().release();
    }
    return s_instance;
  }

 protected:
  FBGEN_HOST_SINGLETON() = default;
  ~FBGEN_HOST_SINGLETON() { s_instance = nullptr; }

 private:
  static inline FACTORY* s_instance = nullptr;
};
