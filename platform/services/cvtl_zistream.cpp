/*
 * Provides input streams that inflate gzip data and pass anything else through, judging by the
 * first two bytes. A CVTL_ZISTREAM reads through a DECODING_BUFFER laid over the source's own
 * buffer; small reads pass through its decoded block, large ones go directly to the caller, and
 * both get their bytes from produce(). With no usable source nothing is attached, and the stream
 * is bad from the start.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "cvtl_gzip.h"
#include "cvtl_zstream.h"

namespace {

// Failures are thrown. The stream catches them and turns bad.
class DECODING_BUFFER final : public std::streambuf {
 public:
  explicit DECODING_BUFFER(std::streambuf& source) : m_source(source) {}
  // For plain input the z_stream is still zeroed; inflateEnd() then just returns an error code,
  // which is ignored.
  ~DECODING_BUFFER() override { inflateEnd(&m_zlib); }

 private:
  enum class FORM { UNKNOWN, PLAIN, GZIP };

  int_type underflow() override {
    const std::size_t count = produce(m_decoded.data(), m_decoded.size());
    setg(m_decoded.data(), m_decoded.data(), m_decoded.data() + count);
    return count == 0 ? traits_type::eof() : traits_type::to_int_type(m_decoded.front());
  }

  // A large read goes straight into the caller's memory.
  std::streamsize xsgetn(char* out, std::streamsize size) override {
    if (size < std::ssize(m_decoded)) {
      return std::streambuf::xsgetn(out, size);
    }
    // Bytes already decoded come first, or the output would be out of order. Asking for exactly
    // what is buffered causes no refill.
    std::streamsize done = std::streambuf::xsgetn(out, egptr() - gptr());
    while (done < size) {
      const std::size_t count = produce(out + done, std::min<std::size_t>(size - done, GZIP_MAX_PIECE));
      if (count == 0) {
        break;
      }
      done += static_cast<std::streamsize>(count);
    }
    return done;
  }

  // At least one byte, or none at the end.
  std::size_t produce(char* out, std::size_t size) {
    if (m_form == FORM::UNKNOWN) {
      detect_form();
    }
    return m_form == FORM::GZIP ? produce_inflated(out, size) : produce_plain(out, size);
  }

  void detect_form() {
    read_input(GZIP_MAGIC.size());
    // The bytes looked at stay in m_input for whichever path follows. An input shorter than the
    // magic counts as plain.
    m_form = std::string_view(m_input.data(), m_zlib.avail_in) == GZIP_MAGIC ? FORM::GZIP : FORM::PLAIN;
    if (m_form == FORM::GZIP && inflateInit2(&m_zlib, GZIP_WINDOW_BITS) != Z_OK) {
      throw std::bad_alloc();
    }
  }

  std::size_t produce_plain(char* out, std::size_t size) {
    // Once the bytes read for the detection are used up, the source is read without a copy through
    // m_input.
    if (m_zlib.avail_in == 0) {
      return m_source.sgetn(out, static_cast<std::streamsize>(size));
    }
    const uInt count = std::min<std::size_t>(size, m_zlib.avail_in);
    std::copy_n(m_zlib.next_in, count, out);
    m_zlib.next_in += count;
    m_zlib.avail_in -= count;
    return count;
  }

  // Loops until there is some output, since inflate() may use up input, such as a header, without
  // producing a byte. Returning 0 would be taken for the end.
  std::size_t produce_inflated(char* out, std::size_t size) {
    m_zlib.next_out = reinterpret_cast<Bytef*>(out);
    m_zlib.avail_out = size;
    while (m_zlib.avail_out == size) {
      if (m_zlib.avail_in == 0) {
        read_input(m_input.size());
      }
      // The refill above comes first, so no input here means that the source is exhausted. Then
      // m_status stays Z_STREAM_END, and later calls return 0 again.
      if (m_status == Z_STREAM_END) {
        if (m_zlib.avail_in == 0) {
          break;
        }
        inflateReset(&m_zlib);  // a gzip file may hold several members
      }
      m_status = inflate(&m_zlib, Z_NO_FLUSH);
      // A file cut short ends here too: with no input left and no progress possible, inflate()
      // returns Z_BUF_ERROR. So do stray bytes after a member, which do not parse as a gzip
      // header.
      if (m_status != Z_OK && m_status != Z_STREAM_END) {
        throw std::ios::failure("damaged gzip data");
      }
    }
    return size - m_zlib.avail_out;
  }

  // Overwrites m_input, so it may be called only when avail_in is 0.
  void read_input(std::size_t size) {
    m_zlib.next_in = reinterpret_cast<const Bytef*>(m_input.data());
    m_zlib.avail_in = m_source.sgetn(m_input.data(), static_cast<std::streamsize>(size));
  }

  std::streambuf& m_source;
  FORM m_form = FORM::UNKNOWN;
  z_stream m_zlib{};
  int m_status = Z_OK;
  std::array<char, GZIP_BUFFER_BYTES> m_input;
  std::array<char, GZIP_BUFFER_BYTES> m_decoded;
};

}  // namespace

CVTL_ZISTREAM::CVTL_ZISTREAM() : std::istream(nullptr) {}

CVTL_ZISTREAM::CVTL_ZISTREAM(std::istream& source) : CVTL_ZISTREAM() {
  if (source) {
    attach(source.rdbuf());
  }
}

CVTL_ZISTREAM::~CVTL_ZISTREAM() = default;

// The buffer keeps a reference to the source, which must outlive its use.
void CVTL_ZISTREAM::attach(std::streambuf* source) {
  m_buffer = std::make_unique<DECODING_BUFFER>(*source);
  // Also clears the bad state that construction with a null buffer has set.
  rdbuf(m_buffer.get());
}

CVTL_ZIFSTREAM::CVTL_ZIFSTREAM(const std::string& path) {
  std::error_code ignored;
  // Opening a directory can succeed on some platforms and fail only at the first read, so it is
  // ruled out beforehand.
  if (!std::filesystem::is_directory(path, ignored) && m_file.open(path, std::ios::in | std::ios::binary) != nullptr) {
    attach(&m_file);
  }
}

bool cvtl_is_gzip(std::string_view first) { return first.starts_with(GZIP_MAGIC); }

std::string cvtl_read_all(std::istream& stream) {
  std::string content;
  while (stream) {
    const std::size_t done = content.size();
    // Grows by half, but by at least 65536 bytes, to keep the number of reallocations low.
    const std::size_t piece = std::max(done / 2, GZIP_BUFFER_BYTES);
    content.resize(done + piece);
    stream.read(content.data() + done, static_cast<std::streamsize>(piece));
    // Trims to what arrived. For 100000 bytes the reads yield 65536 and 34464; the second falls
    // short, which sets the fail state and ends the loop.
    content.resize(done + stream.gcount());
  }
  return content;
}
