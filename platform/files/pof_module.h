// The internal errors of the programming-file libraries.
#pragma once

#include "msg_check.h"

inline constexpr MSG_MODULE POF_MODULE{"POF", "platform/files"};

#define POF_ASSERT(condition, ...) MSG_ASSERT(POF_MODULE, condition, __VA_ARGS__)

// The implementation behind an interface. The libraries read and write only the objects that they made themselves.
template <class OWN, class INTERFACE>
OWN& pof_own(INTERFACE& object) {
  OWN* const own = dynamic_cast<OWN*>(&object);
  POF_ASSERT(own != nullptr, "The object was not made by this library");
  return *own;
}
