// The two kinds of failure.
//
// An input error is one that a user can cause. It is thrown as MSG_USER_ERROR and turned into a failure value at the
// outermost call into a library. An internal error is one that no input should reach. It stops the process.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "export_sys.h"
#include "morvik_format.h"

CORVANE_PLATFORM_BEGIN

// The text of a failure: `text` as it stands, or formatted printf-style when arguments follow it.
template <class... ARGS>
std::string msg_text(const char* text, const ARGS&... args) {
  if constexpr (sizeof...(args) == 0) {
    return text;
  } else {
    return MORVIK::fmt_sprintf(text, args...);
  }
}

// Input errors

class CORVANE_EXPORT MSG_USER_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ~MSG_USER_ERROR() override;

  // Throws the same error again, of its own kind and with its number where it has one, with `context` told before its
  // text. A numbered message keeps its head first ("Error (23732): "), so that it is still printed as it stands. Where
  // `id` is not 0, `context` is the line of the numbered message `id` ("Error (23732): Failed to open ... "), which a
  // plain input error becomes, its text the message's reason.
  [[noreturn]] virtual void rethrow_with_context(const std::string& context, int id = 0) const;

  // Throws a copy of this error, of its own kind and with its own fields, whose text is `text`. Every kind of input
  // error keeps it, by deriving from MSG_USER_ERROR_KIND, so that a caller still tells it apart by its type after it
  // passed a seam; this one is for MSG_USER_ERROR itself, and a kind that does not keep it is an internal error.
  [[noreturn]] virtual void throw_with_text(const std::string& text) const;
};

// The base of a kind of input error: `class MISSING_FILE : public MSG_USER_ERROR_KIND<MISSING_FILE> { ... };`.
template <class KIND, class BASE = MSG_USER_ERROR>
class MSG_USER_ERROR_KIND : public BASE {
 public:
  using BASE::BASE;

  [[noreturn]] void throw_with_text(const std::string& text) const override {
    KIND error(static_cast<const KIND&>(*this));
    static_cast<std::runtime_error&>(error) = std::runtime_error(text);
    throw error;
  }
};

template <class... ARGS>
[[noreturn, gnu::cold, gnu::noinline]] void msg_fail(const char* text, const ARGS&... args) {
  throw MSG_USER_ERROR(msg_text(text, args...));
}

// The text is formatted only on failure, but the arguments are always evaluated: keep them cheap.
template <class CONDITION, class... ARGS>
void msg_require(const CONDITION& condition, const char* text, const ARGS&... args) {
  if (!condition) [[unlikely]] {
    msg_fail(text, args...);
  }
}

// The one seam through which an input error passes a file or a place on its way up: runs `body` and gives its result.
// An input error that it throws is thrown again, of its kind and with its number, with the text that `context()` gives
// in front of its text. `context` is called only then, so that it may cost a look-up. With an `id`, the context is
// that numbered message's line, as MSG_USER_ERROR::rethrow_with_context takes it.
template <class BODY, class CONTEXT>
decltype(auto) msg_with_context_from(BODY&& body, CONTEXT&& context, int id = 0) {
  try {
    return body();
  } catch (const MSG_USER_ERROR& error) {
    error.rethrow_with_context(std::string(context()), id);
    __builtin_unreachable();  // a virtual call, which the compiler does not take for one that never returns
  }
}

// The same with `context` formatted as by `msg_text`. It ends in its own separator, as in
//
//   msg_with_context([&] { load(record); }, "Bad part catalogue %s: ", path);
//
// Like those of `msg_require`, the arguments are always evaluated.
template <class BODY, class... ARGS>
decltype(auto) msg_with_context(BODY&& body, const char* context, const ARGS&... args) {
  return msg_with_context_from(body, [&] { return msg_text(context, args...); });
}

// The text of the failure that this thread's last guarded call ended in; empty when it succeeded.
const std::string& msg_last_error();

// After a guarded call that answered a failure (`succeeded` false): throws again the error that it ended in, of its own
// kind and with its number, as the call had let it pass. Where the call left none, it throws an input error with the
// text `none_left`.
void msg_require_success(bool succeeded, std::string_view none_left = "The call failed and gave no reason");

// While one lives, this thread is inside a library: `msg_guard` lets exceptions pass. A caller that wants the exception
// itself, in place of a failure value, opens one around the call.
class MSG_CALL_SCOPE {
 public:
  MSG_CALL_SCOPE();
  ~MSG_CALL_SCOPE();
  MSG_CALL_SCOPE(const MSG_CALL_SCOPE&) = delete;
  MSG_CALL_SCOPE& operator=(const MSG_CALL_SCOPE&) = delete;

  // How many live on this thread. Inside a guarded operation, 1 means that the host itself called it.
  static int depth();
};

namespace MSG_DETAIL {

void set_last_error(const char* text);
// The same for the error being handled, which msg_require_success throws again.
void set_last_failure(const std::exception& error);

template <class BODY>
auto result_of(BODY& body) {
  if constexpr (std::is_void_v<decltype(body())>) {
    body();
    return true;
  } else {
    return body();
  }
}

template <class BODY>
using RESULT = decltype(result_of(std::declval<BODY&>()));

}  // namespace MSG_DETAIL

// Runs `body` and gives its result, or true when it has none. When it throws, the result is `failure` (false, 0, null
// or empty unless given) and the exception's text is left in `msg_last_error()`.
template <class BODY>
MSG_DETAIL::RESULT<BODY> msg_guard_at_any_depth(BODY&& body, MSG_DETAIL::RESULT<BODY> failure = {}) {
  const MSG_CALL_SCOPE scope;
  MSG_DETAIL::set_last_error("");
  try {
    return MSG_DETAIL::result_of(body);
  } catch (const std::exception& error) {
    MSG_DETAIL::set_last_failure(error);
    return failure;
  }
}

// The same for the outermost call only, so that an operation which the library itself calls never turns a failure into
// a 0:
//
//   bool FBGEN_GEN::do_all_blocks() { return msg_guard([&] { ... }); }
template <class BODY>
MSG_DETAIL::RESULT<BODY> msg_guard(BODY&& body, MSG_DETAIL::RESULT<BODY> failure = {}) {
  if (MSG_CALL_SCOPE::depth() == 0) {
    return msg_guard_at_any_depth(body, std::move(failure));
  }
  const MSG_CALL_SCOPE scope;
  return MSG_DETAIL::result_of(body);
}

// Internal errors

// Who reports: a component's tag and a module's source path, such as "ASM2" and "comp/asm2/asm2_state".
struct MSG_MODULE {
  const char* component;
  const char* path;
};

class MSG_INTERNAL_ERROR {
 public:
  // Flushes standard output, writes the report to standard error and aborts. `text` is never used as a format.
  [[noreturn, gnu::cold]] static void report(const char* text, const char* component, const char* source_path, int line,
                                             const char* file = __builtin_FILE());
};

namespace MSG_DETAIL {

template <class... ARGS>
[[noreturn, gnu::cold, gnu::noinline]] void stop(MSG_MODULE module, const char* file, int line, const char* text,
                                                 const ARGS&... args) {
  MSG_INTERNAL_ERROR::report(msg_text(text, args...).c_str(), module.component, module.path, line, file);
}

}  // namespace MSG_DETAIL

// Both take a text and, printf-style, its arguments. These are evaluated only on failure.
#define MSG_FAIL(module, ...) MSG_DETAIL::stop(module, __FILE__, __LINE__, __VA_ARGS__)
#define MSG_ASSERT(module, condition, ...) \
  (__builtin_expect(static_cast<bool>(condition), 1) ? void() : MSG_FAIL(module, __VA_ARGS__))

CORVANE_PLATFORM_END
