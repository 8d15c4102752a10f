#pragma once

#include <cstdint>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The JTAG options that a SOF of either generation may carry. A reader calls the setters only when the file has them.
class POF_ILEGACY {
 public:
  virtual ~POF_ILEGACY() = default;

  virtual std::uint32_t get_jtag_user_code() const = 0;
  virtual void set_jtag_user_code(std::uint32_t code) = 0;
  virtual bool get_use_checksum_for_jtag_usercode() const = 0;
  virtual void set_use_checksum_for_jtag_usercode(bool use_checksum) = 0;
};

CORVANE_PLATFORM_END
