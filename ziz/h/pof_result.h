#pragma once

#include <optional>
#include <string>
#include <utility>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The outcome of reading or writing a programming file. No bytes, however wrong, lead to anything but a failed result.
class [[nodiscard]] POF_RESULT {
 public:
  static POF_RESULT success() { return POF_RESULT(std::nullopt); }
  static POF_RESULT failure(std::string reason) { return POF_RESULT(std::move(reason)); }

  explicit operator bool() const { return !m_reason; }

  // A sentence for the user, such as "The file is cut short."; empty after a success.
  std::string reason() const { return m_reason.value_or(""); }

 private:
  explicit POF_RESULT(std::optional<std::string> reason) : m_reason(std::move(reason)) {}

  std::optional<std::string> m_reason;
};

CORVANE_PLATFORM_END
