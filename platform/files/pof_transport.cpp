#include "pof_transport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cvtl_bits.h"
#include "fio_sys.h"
#include "msg_check.h"
#include "pof_sums.h"

namespace {

// Few enough bytes to be still in the cache when the CRC and the stream have both had them.
constexpr std::size_t BLOCK_BYTES = 256 * 1024;

using STORED_CRC = std::array<std::uint8_t, sizeof(std::uint32_t)>;

template <class BYTE, class ACTION>
void for_each_block(std::span<BYTE> bytes, const ACTION& action) {
  for (std::size_t start = 0; start < bytes.size(); start += BLOCK_BYTES) {
    action(bytes.subspan(start, std::min(BLOCK_BYTES, bytes.size() - start)));
  }
}

// Mask files are nearly all zero. A whole block of zeros is summed by zlib's combination of its CRC, made once, with
// the CRC so far, which costs a comparison of the block in place of the CRC's pass over it.
std::uint32_t continue_crc(std::span<const std::uint8_t> block, std::uint32_t crc) {
  const bool is_zero = block.size() == BLOCK_BYTES && block[0] == 0 &&
                       std::memcmp(block.data(), block.data() + 1, block.size() - 1) == 0;
  if (!is_zero) {
    return pof_crc32(block, crc);
  }
  struct ZEROS {
    uLong m_crc;
    uLong m_op;  // appends the CRC of a block to another
  };
  static const ZEROS s_zeros = [] {
    const std::vector<std::uint8_t> zeros(BLOCK_BYTES);
    return ZEROS{crc32_z(0, zeros.data(), zeros.size()), crc32_combine_gen(BLOCK_BYTES)};
  }();
  return static_cast<std::uint32_t>(crc32_combine_op(crc, s_zeros.m_crc, s_zeros.m_op));
}

class POF_TRANSPORT_FACTORY final : public POF_ITRANSPORT_FACTORY {
 public:
  POF_IINPUT_TRANSPORT* create_input_transport(std::istream& in) const override { return new POF_INPUT_TRANSPORT(in); }
  POF_IOUTPUT_TRANSPORT* create_output_transport(std::ostream& out) const override {
    return new POF_OUTPUT_TRANSPORT(out);
  }
};

}  // namespace

void POF_INPUT_TRANSPORT::read(std::span<std::uint8_t> bytes) {
  for_each_block(bytes, [this](std::span<std::uint8_t> block) {
    get(block);
    m_crc = continue_crc(block, m_crc);
  });
}

void POF_INPUT_TRANSPORT::check_crc() {
  STORED_CRC stored;
  get(stored);
  msg_require(cvtl_load<std::uint32_t>(stored.data()) == m_crc, "The file is damaged: a checksum does not match.");
}

void POF_INPUT_TRANSPORT::finish() {
  // Looking for the end also makes the stream check gzip's own trailer.
  const bool is_at_end = m_in.peek() == std::istream::traits_type::eof();
  require_sound_stream();
  msg_require(is_at_end, "The file is damaged: bytes follow its end.");
}

void POF_INPUT_TRANSPORT::get(std::span<std::uint8_t> bytes) {
  m_in.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  require_sound_stream();
  msg_require(m_in.gcount() == std::ssize(bytes), "The file is cut short.");
}

void POF_INPUT_TRANSPORT::require_sound_stream() const { msg_require(!m_in.bad(), "The file %s.", FIO_UNSOUND_READ); }

void POF_OUTPUT_TRANSPORT::write(std::span<const std::uint8_t> bytes) {
  for_each_block(bytes, [this](std::span<const std::uint8_t> block) {
    m_crc = continue_crc(block, m_crc);
    put(block);
  });
}

void POF_OUTPUT_TRANSPORT::write_crc() {
  STORED_CRC stored;
  cvtl_store<std::uint32_t>(stored.data(), m_crc);
  put(stored);
}

void POF_OUTPUT_TRANSPORT::finish() {
  m_out.flush();
  require_sound_stream();
}

void POF_OUTPUT_TRANSPORT::put(std::span<const std::uint8_t> bytes) {
  m_out.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  require_sound_stream();
}

void POF_OUTPUT_TRANSPORT::require_sound_stream() const { msg_require(!m_out.fail(), "The file cannot be written."); }

const POF_ITRANSPORT_FACTORY* pof_get_transport_factory() {
  static const POF_TRANSPORT_FACTORY s_factory;
  return &s_factory;
}
