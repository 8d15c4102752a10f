#pragma once

#include <type_traits>
#include <typeinfo>

// The object as our own final class, or null when it is somebody else's implementation of the interface. Cheaper than
// dynamic_cast, which searches the class hierarchy.
template <class FINAL, class INTERFACE>
FINAL* lumet_exact_cast(INTERFACE& object) {
  static_assert(std::is_final_v<FINAL>);
  return typeid(object) == typeid(FINAL) ? static_cast<FINAL*>(&object) : nullptr;
}
