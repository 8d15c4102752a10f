// Posted messages: how a library tells its user about results. Posting an error ends nothing, but a host can ask
// whether one was posted.
#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "export_sys.h"
#include "msg_check.h"
#include "msg_debug.h"

CORVANE_PLATFORM_BEGIN

// Where a message is reported. There is only the default place, named by a null pointer.
class MSG_REPORT;
struct MSG_RECORD;

// A reason is a line of plain text below an error, which says why it failed (as "No such file or directory").
enum MSG_POST_TYPE : int { MSG_POST_ERROR = 0, MSG_POST_INFO = 1, MSG_POST_WARNING = 2, MSG_POST_REASON = 3 };

class MSG_BASE {
 public:
  virtual ~MSG_BASE();
  MSG_BASE(const MSG_BASE&) = delete;
  MSG_BASE& operator=(const MSG_BASE&) = delete;

  // Sets the text from a catalogue entry. "%N!s!" is argument N as a C string and "%N!d!" as an int, in any order;
  // every other "%" is plain text. The entry's key, from its last "/" on, is not shown.
  void fill_args(const char* entry, ...);
  void fill_args(const char* entry, va_list args);

  const std::string& text() const { return m_text; }

 protected:
  MSG_BASE() = default;

 private:
  virtual bool has_key() const { return true; }

  std::string m_text;
};

class MSG_POST : public MSG_BASE {
 public:
  int id() const { return m_id; }
  void set_id(int id) { m_id = id; }

  // Carried to the sink, which may give it a meaning.
  int option() const { return m_option; }
  void set_option(int option) { m_option = option; }

  // Takes the message over. Sub-messages are shown below this one, in the order attached.
  void add_submessage(MSG_POST* message) { m_submessages.emplace_back(message); }

  void post() const { post_at(0); }

 protected:
  // `depth` is 0 for a posted message and one more for each level of sub-messages.
  virtual void post_at(int depth) const = 0;
  void send(MSG_POST_TYPE type, int depth) const;
  void post_submessages(int depth) const;

 private:
  friend class MSG_POST_HOLD;

  // To the sink, or to this thread's hold.
  static void deliver(const MSG_RECORD& record);

  int m_id = 0;
  int m_option = 0;
  std::vector<std::unique_ptr<MSG_POST>> m_submessages;
};

template <MSG_POST_TYPE TYPE>
class MSG_OF_TYPE final : public MSG_POST {
 public:
  explicit MSG_OF_TYPE(MSG_REPORT* /*report*/) {}

 private:
  void post_at(int depth) const override { send(TYPE, depth); }
};

using MSG_E = MSG_OF_TYPE<MSG_POST_ERROR>;
using MSG_I = MSG_OF_TYPE<MSG_POST_INFO>;
using MSG_W = MSG_OF_TYPE<MSG_POST_WARNING>;

// The reason of the error that it is a sub-message of: shown indented, without type or number.
class MSG_REASON final : public MSG_POST {
 public:
  explicit MSG_REASON(const std::string& reason) { fill_args("%1!s!", reason.c_str()); }

 private:
  bool has_key() const override { return false; }
  void post_at(int depth) const override { send(MSG_POST_REASON, depth); }
};

// Stands for a suppressed message: it takes sub-messages, and posting it does nothing.
class MSG_NULL final : public MSG_POST {
 private:
  void post_at(int /*depth*/) const override {}
};

using MSG_I_NULL = MSG_NULL;
using MSG_W_NULL = MSG_NULL;

// Goes to the debug channel. Its text is in no catalogue, so it has no key to cut off.
class MSG_D final : public MSG_POST {
 public:
  explicit MSG_D(MSG_REPORT* /*report*/) {}

  void set_tag(std::string tag) { m_tag = std::move(tag); }
  void set_level(MSG_D_LEVEL level) { m_level = level; }

 private:
  bool has_key() const override { return false; }
  void post_at(int depth) const override;

  std::string m_tag;
  MSG_D_LEVEL m_level = MSG_D_MED;
};

// The ids that the loaded libraries have, and which of them a host has suppressed.
class MSG_INDEX {
 public:
  static MSG_INDEX* get_default_index();

  std::optional<MSG_POST_TYPE> get_type(int id) const;
  bool is_suppressed(int id) const;
  void suppress(int id, bool suppressed = true);

 private:
  friend class MSG_ID_REGISTRAR;

  mutable std::mutex m_mutex;
  std::unordered_map<int, MSG_POST_TYPE> m_types;
  std::unordered_set<int> m_suppressed;
};

// Enters a library's ids, given as parallel tables, in the default index.
class MSG_ID_REGISTRAR {
 public:
  MSG_ID_REGISTRAR(std::span<const int> ids, std::span<const MSG_POST_TYPE> types);
};

// One message as the sink gets it. Its sub-messages follow it with a greater depth.
struct MSG_RECORD {
  MSG_POST_TYPE type;
  int id;
  int option;
  int depth;
  std::string text;
};

// "Error (23732): text", indented by its depth; "Warning: text" for a message that no catalogue numbers (id 0); a
// reason is its text alone.
std::string msg_to_string(const MSG_RECORD& record);

// An input error told as the numbered message that it is: its text is the whole line, "Error (23732): text", so that
// a caller that has only the text, as a script's `catch` does, still has the number. Whoever prints it puts no head of
// its own before it.
class CORVANE_EXPORT MSG_MESSAGE_ERROR : public MSG_USER_ERROR {
 public:
  explicit MSG_MESSAGE_ERROR(const MSG_RECORD& record);
  // The same error as a caller met it again, with more lines after it (where in a script it arose): `line` begins
  // with what the first one's text was.
  MSG_MESSAGE_ERROR(int id, const std::string& line);
  ~MSG_MESSAGE_ERROR() override;

  int id() const { return m_id; }

  // The context comes after the head "Error (23732): ", before the message's text. A numbered context leaves the
  // message as it is: it is a message of its own already.
  [[noreturn]] void rethrow_with_context(const std::string& context, int id = 0) const override;
  // The same message with the whole line `text`.
  [[noreturn]] void throw_with_text(const std::string& text) const override;

 private:
  int m_id;
};

// While one lives, what this thread posts is kept in it rather than sent: an operation whose failure goes back to its
// caller as an error, as a script's command does, must not also post it, or a failure that the caller handles would
// still be printed and fail the run. What it holds when it ends is sent then, in the order posted, to an outer hold if
// there is one.
class MSG_POST_HOLD {
 public:
  MSG_POST_HOLD();
  ~MSG_POST_HOLD();
  MSG_POST_HOLD(const MSG_POST_HOLD&) = delete;
  MSG_POST_HOLD& operator=(const MSG_POST_HOLD&) = delete;

  // The first error held, taken out with the reasons below it, so that neither is sent; none when none was posted.
  std::optional<MSG_RECORD> take_error();

 private:
  friend class MSG_POST;

  std::vector<MSG_RECORD> m_records;
  MSG_POST_HOLD* m_outer;
};

using MSG_SINK = std::function<void(const MSG_RECORD&)>;

// Replaces the sink, which at first writes information to standard output and the rest to standard error. Gives the one
// that was there before.
MSG_SINK msg_set_sink(MSG_SINK sink);

// Whether an error has been posted in this process.
bool msg_was_error_posted();

CORVANE_PLATFORM_END
