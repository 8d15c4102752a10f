#include "frames/ov/fbgen_ov_regscan_frame_mgr.h"

#include <algorithm>

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_regscan_frame_mgr");

namespace {

constexpr std::uint32_t CORE_FRAME_BYTES = 4096;
constexpr std::uint64_t WORD_FLAG_IMAGE_BYTES = 11808;
// Behind a word-flag frame: the word of the flag alone, then a word of zeros.
constexpr std::uint64_t WORD_FLAG_END_BYTES = 8;
constexpr std::uint8_t WORD_FLAG = 0x80;

struct CNT_TARGET {
  std::uint32_t operation;
  std::uint32_t areg;
  std::uint32_t offset;
};
constexpr CNT_TARGET PLAIN_TARGET{3, 0, 0x21000};
constexpr CNT_TARGET WORD_FLAG_TARGET{5, 4, 0};

}  // namespace

bool FBGEN_OV_REGSCAN_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  m_headers = FBGEN_PACKET_HEADERS(generator());
  FBGEN_ASSERT(m_headers.found(), "m_cnt_blk != NULL && m_cnoc_blk != NULL");
  // This frame type counts its frame size in bytes.
  m_core_frame_size = block.frame_info().frame_words;
  // The family file is the user's to give: one whose frames would hold no byte is refused, not run.
  msg_require(m_core_frame_size > 0, "Block %s of frame type OV_REGSCAN has frame_words 0: its frames hold no byte",
              block.type_name());
  return true;
}

std::uint32_t FBGEN_OV_REGSCAN_FRAME_MGR::frame_count(std::uint64_t user_bytes) const {
  const std::vector<std::uint32_t>& custom = parent()->custom_frame_sizes();
  return static_cast<std::uint32_t>(custom.empty() ? cvtl_ceil_div(user_bytes, m_core_frame_size) : custom.size());
}

FBGEN_FRAME FBGEN_OV_REGSCAN_FRAME_MGR::create_frame(const FBGEN_USER_DATA& data, const PIECE& piece, bool last) const {
  const bool headers = mgr_param().skip_sector_headers == 0;
  const std::uint64_t hdr = headers ? m_headers.size() : 0;
  const std::uint64_t user_bytes = cvtl_bytes_for_bits(data.bits);
  const std::uint64_t words = cvtl_ceil_div(piece.bits, FBGEN_DWORD_BITS);
  const std::uint64_t copied = word_flags() ? 4 * words : cvtl_bytes_for_bits(piece.bits);
  msg_require(piece.offset + copied <= user_bytes && hdr + copied <= piece.length,
              "A register-scan frame of block %s takes bytes %d to %d of %d", parent()->type_name(), piece.offset,
              piece.offset + copied, user_bytes);

  FBGEN_FRAME frame;
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, piece.length});
  const auto length = static_cast<std::uint32_t>(piece.length);
  if (headers) {
    const CNT_TARGET target = word_flags() ? WORD_FLAG_TARGET : PLAIN_TARGET;
    m_headers.write(fbgen_sector_of(*parent()),
                    {.cnoc_length = length,
                     .operation = target.operation,
                     .cnt_length = length / 4,
                     .offset = target.offset,
                     .areg = target.areg},
                    core.data());
  }
  std::uint8_t* out = core.data() + hdr;
  if (!word_flags()) {
    FBGEN_UTIL::bit_copy(data.data + piece.offset, 0, out, 0, piece.bits);
    return frame;
  }
  std::copy_n(data.data + piece.offset, copied, out);
  for (std::uint64_t word = 0; word < words; ++word) {
    out[4 * word + 3] |= WORD_FLAG;
  }
  if (last) {
    out[4 * words + 3] = WORD_FLAG;
  }
  return frame;
}

std::vector<FBGEN_FRAME> FBGEN_OV_REGSCAN_FRAME_MGR::make_frames(const FBGEN_USER_DATA& data, std::uint32_t first,
                                                                 std::uint32_t last) const {
  const std::vector<std::uint32_t>& custom = parent()->custom_frame_sizes();
  const std::uint64_t user_bytes = cvtl_bytes_for_bits(data.bits);
  const std::uint32_t count = frame_count(user_bytes);
  const std::uint64_t hdr = mgr_param().skip_sector_headers == 0 ? m_headers.size() : 0;
  const std::uint64_t end_bytes = word_flags() ? WORD_FLAG_END_BYTES : 0;
  std::vector<FBGEN_FRAME> frames;
  std::uint64_t offset = 0;
  for (std::uint64_t index = 0; index <= last && first <= last; ++index) {
    msg_require(index < count, "Block %s has %d register-scan frames, not %d", parent()->type_name(), count, index + 1);
    const bool final_frame = index + 1 == count;
    const std::uint64_t size = custom.empty() ? m_core_frame_size : custom[index];
    if (custom.empty()) {
      offset = index * m_core_frame_size;
    }
    PIECE piece{.offset = offset, .bits = 8 * size, .length = hdr + size};
    const std::uint64_t rest = user_bytes % m_core_frame_size;
    if (final_frame && custom.empty() && rest != 0) {
      piece.bits = data.bits - 8 * offset;
      piece.length = cvtl_round_up(hdr + rest, FBGEN_DWORD_BYTES);
    }
    piece.length += final_frame ? end_bytes : 0;
    if (index >= first) {
      frames.push_back(create_frame(data, piece, final_frame));
    }
    offset += size;
  }
  return frames;
}

bool FBGEN_OV_REGSCAN_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                       std::uint32_t first, std::uint32_t last) {
  const FBGEN_USER_DATA& data = block.user_data(FBGEN_BLOCK_DATA_REGSCAN);
  if (data.bits != 0 && data.data != nullptr) {
    block.append_frames(make_frames(data, first, last));
  }
  return true;
}

bool FBGEN_OV_REGSCAN_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const FBGEN_USER_DATA& data = block.user_data(FBGEN_BLOCK_DATA_REGSCAN);
  std::vector<FBGEN_FRAME> frames;
  if (data.bits != 0) {
    FBGEN_ASSERT(!block.custom_frame_sizes().empty() || m_core_frame_size == CORE_FRAME_BYTES,
                 "Mismatch in core frame size: m_core_frame_size (%d bytes) != expected size (%d bytes)",
                 m_core_frame_size, CORE_FRAME_BYTES);
    if (word_flags()) {
      const std::uint64_t user_bytes = cvtl_bytes_for_bits(data.bits);
      msg_require(user_bytes == WORD_FLAG_IMAGE_BYTES,
                  "Mismatch in user data size: regscan_user_size (%d bytes) != expected size (%d bytes)", user_bytes,
                  WORD_FLAG_IMAGE_BYTES);
      // The image goes as one frame, and the block keeps that size.
      const auto size = static_cast<std::uint32_t>(WORD_FLAG_IMAGE_BYTES);
      block.set_custom_frame_sizes(&size, 1);
    }
    const std::uint32_t count = frame_count(cvtl_bytes_for_bits(data.bits));
    if (data.data != nullptr && count > 0) {
      frames = make_frames(data, 0, count - 1);
    }
  }
  block.clear_frames();
  block.append_frames(std::move(frames));
  return true;
}
