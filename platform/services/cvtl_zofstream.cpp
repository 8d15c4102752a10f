/*
 * Compresses what is written to an output stream on its way into a file. Small writes gather in a
 * fixed buffer that is deflated when it is full; large ones are deflated directly, after what the
 * buffer still holds, so that the bytes keep their order. Both end in one loop that hands the
 * output to the file's stream. A complete file needs a call of close(), which ends the compressed
 * stream before it finishes the file.
 */
#include <algorithm>
#include <array>

#include "cvtl_gzip.h"
#include "cvtl_zstream.h"

class CVTL_ZOFSTREAM::BUFFER final : public std::streambuf {
 public:
  explicit BUFFER(std::ostream& sink) : m_sink(sink) {
    constexpr int MEMORY_LEVEL = 8;
    // No digest covers the compressed bytes, so speed decides the level.
    if (deflateInit2(&m_zlib, Z_BEST_SPEED, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
    setp(m_pending.data(), m_pending.data() + m_pending.size());
  }
  ~BUFFER() override { deflateEnd(&m_zlib); }

  bool finish() { return compress_pending(Z_FINISH); }

 private:
  int_type overflow(int_type character) override {
    if (!compress_pending(Z_NO_FLUSH)) {
      return traits_type::eof();
    }
    // For eof there is nothing to store, and 0 reports success as it differs from eof. Otherwise
    // sputc finds room, since compress_pending has just reset the put area.
    return character == traits_type::eof() ? 0 : sputc(traits_type::to_char_type(character));
  }

  // A large write is compressed where it lies.
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (size < std::ssize(m_pending)) {
      return std::streambuf::xsputn(data, size);
    }
    bool good = compress_pending(Z_NO_FLUSH);
    // zlib counts its input in an unsigned int, narrower than a streamsize, so the data goes in
    // pieces.
    for (std::string_view rest(data, size); good && !rest.empty();) {
      const std::string_view piece = rest.substr(0, GZIP_MAX_PIECE);
      good = compress(piece, Z_NO_FLUSH);
      rest.remove_prefix(piece.size());
    }
    return good ? size : 0;
  }

  bool compress_pending(int flush) {
    const std::string_view pending(pbase(), pptr());
    setp(pbase(), epptr());
    return compress(pending, flush);
  }

  bool compress(std::string_view data, int flush) {
    m_zlib.next_in = reinterpret_cast<const Bytef*>(data.data());
    m_zlib.avail_in = data.size();
    // A full output buffer may mean that deflate holds more, so only a call that leaves room ends
    // the loop.
    do {
      m_zlib.next_out = reinterpret_cast<Bytef*>(m_compressed.data());
      m_zlib.avail_out = m_compressed.size();
      if (deflate(&m_zlib, flush) == Z_STREAM_ERROR) {
        return false;
      }
      m_sink.write(m_compressed.data(), std::ssize(m_compressed) - m_zlib.avail_out);
    } while (m_sink && m_zlib.avail_out == 0);
    return m_sink.good();
  }

  std::ostream& m_sink;
  z_stream m_zlib{};
  std::array<char, GZIP_BUFFER_BYTES> m_pending;
  std::array<char, GZIP_BUFFER_BYTES> m_compressed;
};

CVTL_ZOFSTREAM::CVTL_ZOFSTREAM(const std::string& path) : std::ostream(nullptr), m_file(path) {
  if (m_file.is_open()) {
    m_buffer = std::make_unique<BUFFER>(m_file.stream());
    // This also clears the badbit that the null buffer set. If the file did not open, the bit
    // stays, and close() stops at good() before it touches the null m_buffer.
    rdbuf(m_buffer.get());
  }
}

CVTL_ZOFSTREAM::~CVTL_ZOFSTREAM() = default;

bool CVTL_ZOFSTREAM::close() {
  if (!good() || !m_buffer->finish() || !m_file.finish()) {
    setstate(std::ios::badbit);
  }
  return good();
}
