#include "msg_check.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <typeinfo>

#include "msg_sys.h"

namespace {

thread_local int s_call_depth = 0;

// A guarded call may come from a destructor at exit, after the thread's own objects are gone.
thread_local bool s_last_error_destroyed = false;

struct LAST_ERROR {
  ~LAST_ERROR() { s_last_error_destroyed = true; }
  std::string text;
  std::exception_ptr failure;  // the error itself, while it is the last
};

thread_local LAST_ERROR s_last_error;

}  // namespace

MSG_USER_ERROR::~MSG_USER_ERROR() = default;

void MSG_USER_ERROR::rethrow_with_context(const std::string& context, int id) const {
  if (id != 0) {
    throw MSG_MESSAGE_ERROR(id, context + what());
  }
  throw_with_text(context + what());
  __builtin_unreachable();  // a virtual call, which the compiler does not take for one that never returns
}

void MSG_USER_ERROR::throw_with_text(const std::string& text) const {
  if (typeid(*this) != typeid(MSG_USER_ERROR)) {
    MSG_INTERNAL_ERROR::report(
        msg_text("The input error %s does not keep its kind: derive it from MSG_USER_ERROR_KIND", typeid(*this).name())
            .c_str(),
        "MSG", "platform/services/msg_check", __LINE__);
  }
  throw MSG_USER_ERROR(text);
}

const std::string& msg_last_error() {
  static const std::string& s_none = *new std::string;
  return s_last_error_destroyed ? s_none : s_last_error.text;
}

void MSG_DETAIL::set_last_error(const char* text) {
  if (!s_last_error_destroyed) {
    s_last_error.text = text;
    s_last_error.failure = nullptr;
  }
}

void MSG_DETAIL::set_last_failure(const std::exception& error) {
  if (!s_last_error_destroyed) {
    s_last_error.text = error.what();
    s_last_error.failure = std::current_exception();
  }
}

void msg_require_success(bool succeeded, std::string_view none_left) {
  if (succeeded) {
    return;
  }
  if (!s_last_error_destroyed && s_last_error.failure) {
    std::rethrow_exception(s_last_error.failure);
  }
  throw MSG_USER_ERROR(msg_last_error().empty() ? std::string(none_left) : msg_last_error());
}

MSG_CALL_SCOPE::MSG_CALL_SCOPE() { ++s_call_depth; }

MSG_CALL_SCOPE::~MSG_CALL_SCOPE() { --s_call_depth; }

int MSG_CALL_SCOPE::depth() { return s_call_depth; }

void MSG_INTERNAL_ERROR::report(const char* text, const char* component, const char* source_path, int line,
                                const char* file) {
  std::cout.flush();
  std::fflush(stdout);
  std::fprintf(stderr, "Internal Error: component %s, module %s (%s:%d)\n%s\n", component, source_path, file, line,
               text);
  std::abort();
}
