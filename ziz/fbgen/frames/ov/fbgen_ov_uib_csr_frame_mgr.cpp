#include "frames/ov/fbgen_ov_uib_csr_frame_mgr.h"

#include "frames/common/fbgen_user_data.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_uib_csr_frame_mgr");

namespace {

constexpr std::uint32_t PAYLOAD_HEADER_BYTES = 32;
constexpr std::uint32_t RECORD_HEADER_BYTES = 16;
constexpr std::uint32_t HEADER_MARK = 0x20;
constexpr std::uint32_t CNT_WRITE_CHAINS = 6;
constexpr std::uint32_t CNT_AREG_CHAINS = 6;
// The chains that the data may leave out, and the frames that carry them.
constexpr std::uint32_t OPTIONAL_CHAINS = 2;

}  // namespace

bool FBGEN_OV_UIB_CSR_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  m_chain_sizes = config.get_param_values(NPCF_PARAMETER_CSR_OFFSETS);
  m_chain_offsets = {0};
  m_slot_sizes.clear();
  for (const std::uint32_t bits : m_chain_sizes) {
    m_chain_offsets.push_back(m_chain_offsets.back() + cvtl_bytes_for_bits(std::uint64_t{bits}));
    m_slot_sizes.push_back(cvtl_ceil_div(bits, FBGEN_DWORD_BITS) * FBGEN_DWORD_BYTES);
  }
  read_channel_map(config);
  FBGEN_ASSERT(!m_frame_chains.empty(), "m_num_frames > 0");
  m_headers = fbgen_array_headers(block);
  return true;
}

// A row of the map places a chain: its frame, and its position there. A position that no row names carries chain 0.
void FBGEN_OV_UIB_CSR_FRAME_MGR::read_channel_map(const FBGEN_BLOCK_CONFIG& config) {
  const auto chains = static_cast<std::uint32_t>(m_chain_sizes.size());
  m_frame_chains.clear();
  if (config.get_arg(NPCF_ARGUMENT_CHANNEL_MAP) == nullptr) {
    for (std::uint32_t chain = 0; chain < chains; ++chain) {
      m_frame_chains.push_back({chain});
    }
    return;
  }
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(NPCF_ARGUMENT_CHANNEL_MAP);
  FBGEN_ASSERT(rows.width() == 2 && rows.size() == chains, "arg_width == 2 && arg_list.size() == m_num_chains");
  for (std::uint32_t chain = 0; chain < chains; ++chain) {
    const std::uint32_t frame = rows[chain][0];
    const std::uint32_t position = rows[chain][1];
    FBGEN_ASSERT(frame < chains && position < chains, "CHANNEL_MAP places chain %d at frame %d, position %d", chain,
                 frame, position);
    m_frame_chains.resize(std::max<std::size_t>(m_frame_chains.size(), frame + 1));
    std::vector<std::uint32_t>& list = m_frame_chains[frame];
    list.resize(std::max<std::size_t>(list.size(), position + 1));
    list[position] = chain;
  }
}

std::uint64_t FBGEN_OV_UIB_CSR_FRAME_MGR::bits_through(std::size_t chain) const {
  return 8 * m_chain_offsets[chain + 1];
}

const FBGEN_USER_DATA* FBGEN_OV_UIB_CSR_FRAME_MGR::verify_user_data() const {
  const FBGEN_USER_DATA& given = parent()->user_data(FBGEN_BLOCK_DATA_CSR);
  if (given.bits == 0 || m_chain_sizes.empty()) {
    msg_require(given.bits == 0, "UIB bbus or csr data size (%d bits) doesn't mach the expected size is %d bits",
                given.bits, 0);
    return nullptr;
  }
  const std::size_t chains = m_chain_sizes.size();
  const std::uint64_t full = bits_through(chains - 1);
  const bool short_form = given.bits < full && chains > OPTIONAL_CHAINS;
  const std::uint64_t expected = short_form ? bits_through(chains - 1 - OPTIONAL_CHAINS) : full;
  msg_require(given.bits == expected, "UIB bbus or csr data size (%d bits) doesn't mach the expected size is %d bits",
              given.bits, expected);
  return given.data == nullptr ? nullptr : &given;
}

FBGEN_FRAME FBGEN_OV_UIB_CSR_FRAME_MGR::create_frame(const FBGEN_USER_DATA& data, std::uint32_t frame_no) const {
  const std::vector<std::uint32_t>& chains = m_frame_chains[frame_no];
  std::uint64_t payload = PAYLOAD_HEADER_BYTES;
  for (const std::uint32_t chain : chains) {
    payload += m_slot_sizes[chain] + RECORD_HEADER_BYTES;
  }
  const bool headers = mgr_param().skip_sector_headers == 0;
  const std::uint32_t hdr = headers ? m_headers.size() : 0;
  const auto length = static_cast<std::uint32_t>(hdr + payload);

  FBGEN_FRAME frame;
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, length});
  if (headers) {
    m_headers.write(
        fbgen_sector_of(*parent()),
        {.cnoc_length = length, .operation = CNT_WRITE_CHAINS, .cnt_length = length / 4, .areg = CNT_AREG_CHAINS},
        core.data());
  }
  std::uint8_t* at = core.data() + hdr;
  FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(payload), at);
  FBGEN_UTIL::write_dword_safely(HEADER_MARK, at + 4);
  FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(chains.size()), at + 12);
  at += PAYLOAD_HEADER_BYTES;
  const auto frames = static_cast<std::uint32_t>(m_frame_chains.size());
  for (std::uint32_t position = 0; position < chains.size(); ++position) {
    const std::uint32_t chain = chains[position];
    const std::uint32_t slot = m_slot_sizes[chain];
    FBGEN_UTIL::write_dword_safely(slot + RECORD_HEADER_BYTES, at);
    FBGEN_UTIL::write_dword_safely(position, at + 4);
    at += RECORD_HEADER_BYTES;
    if (data.bits < m_chain_sizes[chain] + 8 * m_chain_offsets[chain]) {
      msg_require(frames > OPTIONAL_CHAINS, "m_num_frames > 2");
      msg_require(frame_no >= frames - OPTIONAL_CHAINS, "frame_no >= m_num_frames - 2");
    } else {
      const std::uint32_t bits = m_chain_sizes[chain];
      const std::uint32_t words = slot / 4;
      for (std::uint32_t word = 0; word < words; ++word) {
        FBGEN_UTIL::bit_copy(data.data + m_chain_offsets[chain], 32 * std::size_t{word}, at + 4 * (words - 1 - word), 0,
                             std::min(32U, bits - 32 * word));
      }
    }
    at += slot;
  }
  return frame;
}

std::vector<FBGEN_FRAME> FBGEN_OV_UIB_CSR_FRAME_MGR::make_frames(const FBGEN_USER_DATA& data, std::uint32_t first,
                                                                 std::uint32_t last) const {
  std::vector<FBGEN_FRAME> frames;
  for (std::uint32_t frame = first; frame < last; ++frame) {
    msg_require(frame < m_frame_chains.size(), "Block %s has %d UIB CSR frames, not %d", parent()->type_name(),
                m_frame_chains.size(), frame + 1);
    frames.push_back(create_frame(data, frame));
  }
  return frames;
}

bool FBGEN_OV_UIB_CSR_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                       std::uint32_t first, std::uint32_t last) {
  if (const FBGEN_USER_DATA* data = verify_user_data()) {
    block.append_frames(make_frames(*data, first, last));
  }
  return true;
}

bool FBGEN_OV_UIB_CSR_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const FBGEN_USER_DATA* data = verify_user_data();
  std::vector<FBGEN_FRAME> frames = data == nullptr
                                        ? std::vector<FBGEN_FRAME>{}
                                        : make_frames(*data, 0, static_cast<std::uint32_t>(m_frame_chains.size()));
  block.clear_frames();
  block.append_frames(std::move(frames));
  return true;
}

void FBGEN_OV_UIB_CSR_FRAME_MGR::dump_expected_data(const std::string& path) {
  msg_require(!path.empty(), "!path.empty()");
  if (const FBGEN_USER_DATA* data = verify_user_data()) {
    fbgen_dump_chains(path, data->data, cvtl_bytes_for_bits(data->bits), m_chain_offsets);
  }
}
