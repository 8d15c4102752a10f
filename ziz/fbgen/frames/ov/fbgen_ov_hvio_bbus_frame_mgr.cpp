#include "frames/ov/fbgen_ov_hvio_bbus_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_sector.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_hvio_bbus_frame_mgr");

namespace {

constexpr std::uint64_t PAYLOAD_HEADER_BYTES = 48;
constexpr std::uint32_t HEADER_MARK = 0x20;
// A sector's row of BBUS_CHAIN_SIZES: the chain that is framed, and one that only the size counts.
constexpr std::uint32_t ROW_VALUES = 2;

}  // namespace

bool FBGEN_OV_HVIO_BBUS_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const FBGEN_EBLOCK& array = fbgen_array_of(block);
  const FBGEN_MBLOCK& sector = fbgen_sector_of(block);
  FBGEN_ASSERT(array.config().get_arg(NPCF_ARGUMENT_BBUS_CHAIN_SIZES) != nullptr, "arg != nullptr");
  const NPCF_ROWS<std::uint32_t> rows = array.config().get_rows(NPCF_ARGUMENT_BBUS_CHAIN_SIZES);
  FBGEN_ASSERT(rows.width() == ROW_VALUES, "arg_width == 1");
  const std::uint64_t row =
      std::uint64_t{array.config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT)} * sector.array_y() + sector.array_x();
  FBGEN_ASSERT(row < rows.size(), "BBUS_CHAIN_SIZES has no row %u", row);
  m_chain_bits = rows[row][0];
  m_bbus_pcf_size = std::uint64_t{rows[row][0]} + rows[row][1];

  const FBGEN_PACKET_HEADERS headers = fbgen_array_headers(block);
  const std::uint64_t frame_size = 4 * std::uint64_t{block.frame_info().frame_words};
  FBGEN_ASSERT(frame_size >= headers.size() + PAYLOAD_HEADER_BYTES, "m_frame_size >= m_hdr_size + 48");
  m_payload_size = static_cast<std::uint32_t>(frame_size - headers.size());
  return true;
}

const std::uint8_t* FBGEN_OV_HVIO_BBUS_FRAME_MGR::verify_user_data() const {
  const FBGEN_USER_DATA& given = parent()->user_data(FBGEN_BLOCK_DATA_CSR);
  const std::uint64_t given_bytes = cvtl_bytes_for_bits(given.bits);
  const std::uint64_t expected = cvtl_bytes_for_bits(m_bbus_pcf_size);
  msg_require(given.bits == 0 || given_bytes == expected,
              "Mismatch in user data size: csr_user_size (%d bytes) != csr_pcf_size (%d bytes)", given_bytes, expected);
  return given.bits == 0 ? nullptr : given.data;
}

// The frames carry the turned chain Z in order: the first frame what its payload leaves, each further one a whole
// payload, the last the rest.
std::vector<FBGEN_FRAME> FBGEN_OV_HVIO_BBUS_FRAME_MGR::cut_chain(const std::uint8_t* chain) const {
  const std::uint64_t bytes = cvtl_bytes_for_bits(std::uint64_t{m_chain_bits});
  const std::uint64_t padded = cvtl_round_up(bytes, FBGEN_DWORD_BYTES);
  std::vector<std::uint8_t> turned(padded);
  FBGEN_UTIL::reverse_bit_copy(chain, 0, turned.data(), 0, 8 * bytes);

  const std::uint64_t payload = m_payload_size;
  const std::uint64_t count = payload - PAYLOAD_HEADER_BYTES >= bytes
                                  ? 1
                                  : std::max<std::uint64_t>(2, cvtl_ceil_div(bytes + PAYLOAD_HEADER_BYTES, payload));
  std::vector<FBGEN_FRAME> frames;
  std::uint64_t from = 0;
  for (std::uint64_t k = 0; k < count; ++k) {
    const bool last = k + 1 == count;
    const std::uint64_t carried = last ? padded - from : k == 0 ? payload - PAYLOAD_HEADER_BYTES : payload;
    const std::uint64_t header = k == 0 ? PAYLOAD_HEADER_BYTES : 0;
    FBGEN_FRAME& frame = frames.emplace_back();
    const auto core = frame.add_frame_segment(
        {FBGEN_FRAME_SEGMENT_CORE, header + (last ? carried : cvtl_round_up(carried, FBGEN_DWORD_BYTES))});
    if (k == 0) {
      FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(padded + PAYLOAD_HEADER_BYTES), core.data());
      FBGEN_UTIL::write_dword_safely(HEADER_MARK, core.data() + 4);
      FBGEN_UTIL::write_dword_safely(1, core.data() + 12);
      FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(padded + 16), core.data() + 32);
    }
    std::copy_n(turned.begin() + static_cast<std::ptrdiff_t>(from), carried,
                core.begin() + static_cast<std::ptrdiff_t>(header));
    from += carried;
  }
  return frames;
}

std::vector<FBGEN_FRAME> FBGEN_OV_HVIO_BBUS_FRAME_MGR::make_frames() {
  const std::uint8_t* chain = verify_user_data();
  if (chain == nullptr) {
    return {};
  }
  std::vector<FBGEN_FRAME> frames = cut_chain(chain);
  m_num_frames = static_cast<std::uint32_t>(frames.size());
  msg_vdebug(MSG_D_MED, "Total number of HVIO BBUS frames generated : %d", m_num_frames);
  return frames;
}
