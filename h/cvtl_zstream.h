// Streams over plain and gzip data.
#pragma once

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "export_sys.h"
#include "fio_output_file.h"

CORVANE_PLATFORM_BEGIN

// Reads plain or gzip data, told apart by its first bytes, from a stream that must outlive it. It reads ahead, and
// cannot seek. A read error, and damaged or cut gzip data, make it `bad()`, which the mere end does not. A gzip
// checksum is met only by a read that reaches the end.
class CVTL_ZISTREAM : public std::istream {
 public:
  explicit CVTL_ZISTREAM(std::istream& source);
  ~CVTL_ZISTREAM() override;

 protected:
  CVTL_ZISTREAM();
  void attach(std::streambuf* source);

 private:
  std::unique_ptr<std::streambuf> m_buffer;
};

// The same over a file. A directory does not open.
class CVTL_ZIFSTREAM final : public CVTL_ZISTREAM {
 public:
  explicit CVTL_ZIFSTREAM(const std::string& path);

  bool is_open() const { return m_file.is_open(); }

 private:
  std::filebuf m_file;
};

// Writes a gzip file, with no name or time in its header, that replaces its target only at a successful `close`. A
// failed open, write or close shows in the stream's state.
class CVTL_ZOFSTREAM final : public std::ostream {
 public:
  explicit CVTL_ZOFSTREAM(const std::string& path);
  ~CVTL_ZOFSTREAM() override;

  bool is_open() const { return m_file.is_open(); }
  [[nodiscard]] bool close();
  // After a failure: why, as FIO_OUTPUT_FILE::failure says it.
  std::string failure() const { return m_file.failure(); }

 private:
  class BUFFER;

  FIO_OUTPUT_FILE m_file;
  std::unique_ptr<BUFFER> m_buffer;
};

// Whether data that begins with `first` is gzip data, as CVTL_ZISTREAM tells them apart.
bool cvtl_is_gzip(std::string_view first);

// All that is left in a stream. The caller looks at `bad()` afterwards.
std::string cvtl_read_all(std::istream& stream);

CORVANE_PLATFORM_END
