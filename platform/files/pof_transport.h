// The transports over streams.
#pragma once

#include "cvtl_zstream.h"
#include "pof_io.h"

// The running CRC covers just what read() delivers. check_crc() fetches the stored value through
// get(), so those four bytes stay out of the sum.
class POF_INPUT_TRANSPORT final : public POF_IINPUT_TRANSPORT {
 public:
  explicit POF_INPUT_TRANSPORT(std::istream& in) : m_in(in) {}

  std::uint32_t get_crc() const override { return m_crc; }
  void read(std::span<std::uint8_t> bytes) override;
  void check_crc() override;
  void finish() override;

 private:
  void get(std::span<std::uint8_t> bytes);
  void require_sound_stream() const;

  CVTL_ZISTREAM m_in;
  std::uint32_t m_crc = 0;
};

// write() sums each block before putting it out, while write_crc() goes through put() and leaves
// m_crc as it was.
class POF_OUTPUT_TRANSPORT final : public POF_IOUTPUT_TRANSPORT {
 public:
  explicit POF_OUTPUT_TRANSPORT(std::ostream& out) : m_out(out) {}

  std::uint32_t get_crc() const override { return m_crc; }
  void write(std::span<const std::uint8_t> bytes) override;
  void write_crc() override;
  void finish() override;

 private:
  void put(std::span<const std::uint8_t> bytes);
  void require_sound_stream() const;

  // Held by reference, so the stream must outlive the transport.
  std::ostream& m_out;
  std::uint32_t m_crc = 0;
};
