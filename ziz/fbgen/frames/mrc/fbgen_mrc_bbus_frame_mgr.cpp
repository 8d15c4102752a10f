#include "frames/mrc/fbgen_mrc_bbus_frame_mgr.h"

#include <algorithm>
#include <array>
#include <set>

#include "frames/common/fbgen_bit_transpose.h"
#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_mrc_bbus_frame_mgr");

namespace {

constexpr std::uint32_t PERIPHERY_TYPE = 0;
constexpr std::uint32_t CLOCK_TYPE = 2;
// The bit of the slot that each chain of the kind takes, in chain order.
constexpr std::array<std::uint32_t, 10> PERIPHERY_SLOT_BITS{0, 1, 3, 4, 5, 8, 9, 11, 12, 13};
constexpr std::array<std::uint32_t, 3> CLOCK_SLOT_BITS{0, 1, 2};
constexpr std::uint32_t SLOT_BYTES = 2;
constexpr std::uint32_t PERIPHERY_KIND = 1;
constexpr std::uint32_t CLOCK_KIND = 5;

std::uint64_t reverse_bits(std::uint64_t v) {
  v = (v >> 1 & 0x5555555555555555ULL) | (v & 0x5555555555555555ULL) << 1;
  v = (v >> 2 & 0x3333333333333333ULL) | (v & 0x3333333333333333ULL) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0FULL) | (v & 0x0F0F0F0F0F0F0F0FULL) << 4;
  return __builtin_bswap64(v);
}

}  // namespace

bool FBGEN_MRC_BBUS_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  FBGEN_ASSERT(block.get_parent() != nullptr, "Failed to get FBGEN_GEN");
  m_is_periphery = block.block_type() == NPCF_BLOCK_PERIPHERY_BBUS;
  m_is_clock_p1 = block.block_type() == NPCF_BLOCK_CLOCK_BBUS_P1;
  const std::uint32_t width = block.get_config_data_width();
  FBGEN_ASSERT(width > 0, "config_data_width(%d) must be greater than 0", width);
  // A slot is half a word.
  FBGEN_ASSERT(width == 32, "config_data_width(%d) must be 32", width);
  m_word_bytes = width / 8;
  read_chains(config);

  const NPCF_PARAMETER_TYPE packet =
      m_is_periphery ? NPCF_PARAMETER_PKT_SIZE_PERI_BB : NPCF_PARAMETER_PKT_SIZE_CLOCK_BB;
  m_pkt_size = 2 * config.get_param_value(packet) + 2;
  if (m_is_clock_p1) {
    read_variants(config);
  }
  m_sent_type = m_is_periphery ? PERIPHERY_TYPE : CLOCK_TYPE;
  for (std::uint32_t c = 0; c < m_chains.size(); ++c) {
    if (m_chains[c].type == m_sent_type) {
      m_sent.push_back(c);
    }
  }
  return true;
}

// A block without data makes no frames, so its chains are checked only when there is some to send.
void FBGEN_MRC_BBUS_FRAME_MGR::check_sent_chains() const {
  if (m_is_periphery) {
    FBGEN_ASSERT(m_sent.size() == PERIPHERY_SLOT_BITS.size(),
                 "Periphery beadbus chain count(%d) must be 10, review code implementation if the new device chain "
                 "count is different.",
                 m_sent.size());
  } else {
    FBGEN_ASSERT(m_sent.size() == CLOCK_SLOT_BITS.size(),
                 "Clock beadbus chain count(%d) must be 3, review code implementation if the new device chain count is "
                 "different.",
                 m_sent.size());
  }
}

void FBGEN_MRC_BBUS_FRAME_MGR::read_chains(const FBGEN_BLOCK_CONFIG& config) {
  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_BBUS_CHAIN_SIZES) != nullptr, "NPCF_ARGUMENT_BBUS_CHAIN_SIZES not found");
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(NPCF_ARGUMENT_BBUS_CHAIN_SIZES);
  FBGEN_ASSERT(rows.width() == 2, "NPCF_ARGUMENT_BBUS_CHAIN_SIZES argument width is expected to be 2 but found %d",
               rows.width());
  std::set<std::uint32_t> ended;  // types whose run is over
  for (std::size_t c = 0; c < rows.size(); ++c) {
    const CHAIN chain{.size = rows[c][0], .type = rows[c][1], .offset = m_total_chain_bits};
    if (!m_chains.empty() && m_chains.back().type != chain.type) {
      ended.insert(m_chains.back().type);
    }
    FBGEN_ASSERT(!ended.contains(chain.type),
                 "m_chain_types values(%d) are not in continuous sequence, verify the BBUS_CHAIN_SIZES list defined in "
                 "device xml is in correct form.",
                 chain.type);
    m_chains.push_back(chain);
    m_total_chain_bits += cvtl_round_up(std::uint64_t{chain.size}, 8);
  }
}

// Each variant of the clock network is a run of segments whose lengths add up to its size.
void FBGEN_MRC_BBUS_FRAME_MGR::read_variants(const FBGEN_BLOCK_CONFIG& config) {
  const std::vector<std::uint32_t> sizes = config.get_param(NPCF_PARAMETER_CLK_NTW_VARIANTS_SECTORA2) != nullptr
                                               ? config.get_param_values(NPCF_PARAMETER_CLK_NTW_VARIANTS_SECTORA2)
                                               : std::vector<std::uint32_t>();
  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2) != nullptr,
               "Failed to get NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2");
  const NPCF_ROWS<std::uint32_t> segments = config.get_rows(NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2);
  FBGEN_ASSERT(segments.width() == 3,
               "NPCF_ARGUMENT_CLK_NTW_SEGMENTS_SECTORA2 argument width is expected to be 3 but found %d",
               segments.width());
  if (sizes.empty()) {
    return;
  }
  std::size_t variant = 0;
  std::uint32_t first = 0;
  std::uint64_t sum = 0;
  for (std::uint32_t k = 0; k < segments.size(); ++k) {
    const std::uint32_t length = segments[k][0];
    m_variants_segs.push_back((segments[k][1] << 16) + length);
    sum += length;
    FBGEN_ASSERT(sum <= sizes[variant], "NPCF incorrect bbus variant size: var_size(%d) cur_var_size(%d)",
                 sizes[variant], sum);
    if (sum < sizes[variant]) {
      continue;
    }
    m_variant_ranges.try_emplace(sizes[variant], k << 16 | first);
    ++variant;
    sum = 0;
    first = k + 1;
    if (variant == sizes.size()) {
      FBGEN_ASSERT(k + 1 == segments.size(),
                   "NPCF incorrect bbus segment chain size: arg_line_index(%d), uint_arg_list size(%d)", k,
                   segments.size());
      return;
    }
  }
}

std::uint32_t FBGEN_MRC_BBUS_FRAME_MGR::potential_frames() const {
  std::uint32_t longest = 0;
  for (const std::uint32_t c : m_sent) {
    longest = std::max(longest, m_chains[c].size);
  }
  return cvtl_ceil_div(longest, m_pkt_size);
}

// The Part's texts say bytes, but count bits.
const std::uint8_t* FBGEN_MRC_BBUS_FRAME_MGR::verify_user_data() const {
  return fbgen_sized_user_data(*parent(), FBGEN_BLOCK_DATA_BBUS, m_total_chain_bits,
                               "Mismatch in user data size: bbus_user_size (%d bytes) != bbus_pcf_size (%d bytes)");
}

FBGEN_MRC_BBUS_FRAME_MGR::CHAIN_BITS FBGEN_MRC_BBUS_FRAME_MGR::sent_chains(const std::uint8_t* data) const {
  CHAIN_BITS chains;
  for (const std::uint32_t c : m_sent) {
    const CHAIN& chain = m_chains[c];
    const std::uint8_t* start = data + chain.offset / 8;
    std::vector<std::uint8_t>& bits = chains.emplace_back(start, start + cvtl_bytes_for_bits(chain.size));
    if (m_is_clock_p1 && m_variant_ranges.contains(chain.size)) {
      apply_phase_mask(bits, chain.size);
    }
  }
  return chains;
}

// The variant's segments add up to the chain's size, so the cleared bits lie in the chain.
void FBGEN_MRC_BBUS_FRAME_MGR::apply_phase_mask(std::vector<std::uint8_t>& chain, std::uint32_t size) const {
  const auto range = m_variant_ranges.find(size);
  FBGEN_ASSERT(range != m_variant_ranges.end(), "Variant size(%d) not found.", size);
  const std::uint32_t first = range->second & 0xFFFF;
  const std::uint32_t last = range->second >> 16;
  FBGEN_ASSERT(first < m_variants_segs.size() && last < m_variants_segs.size(),
               "start_idx(%d) and end_idx(%d) must within the range of m_variants_segs size (%d)", first, last,
               m_variants_segs.size());
  std::uint64_t position = 0;
  for (std::uint32_t s = first; s <= last; ++s) {
    const std::uint32_t length = m_variants_segs[s] & 0xFFFF;
    if ((m_variants_segs[s] >> 16) != 0) {
      for (std::uint64_t bit = position; bit < position + length; ++bit) {
        cvtl_set_bit(chain.data(), bit, false);
      }
    }
    position += length;
  }
}

// Slot k of frame f stands for position f P + k of F P; a chain of S bits takes the last S positions, its last bit
// first, so that slot k holds bit F P - 1 - (f P + k) of each chain.
FBGEN_FRAME FBGEN_MRC_BBUS_FRAME_MGR::create_frame(const CHAIN_BITS& chains, std::uint32_t frame) const {
  const FBGEN_BLOCK_FRAME_INFO& info = parent()->frame_info();
  FBGEN_FRAME result;
  fbgen_add_word_header(result, info.header_words, m_word_bytes, {0});
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, std::size_t{m_pkt_size} * SLOT_BYTES});
  const std::span<const std::uint32_t> slot_bits = m_is_periphery ? std::span<const std::uint32_t>(PERIPHERY_SLOT_BITS)
                                                                  : std::span<const std::uint32_t>(CLOCK_SLOT_BITS);
  const std::uint64_t positions = std::uint64_t{potential_frames()} * m_pkt_size;
  for (std::uint32_t k0 = 0; k0 < m_pkt_size; k0 += 64) {
    const std::uint32_t count = std::min<std::uint32_t>(64, m_pkt_size - k0);
    // Slot k0 + m takes bit `top` - m of each chain: 64 bits of each, turned round, then transposed into the slots.
    const std::uint64_t top = positions - 1 - (std::uint64_t{frame} * m_pkt_size + k0);
    const std::uint64_t low = top + 1 - count;
    std::uint64_t block[64] = {};
    for (std::size_t j = 0; j < chains.size(); ++j) {
      const std::uint64_t bits = fbgen_load_bits(chains[j].data(), m_chains[m_sent[j]].size, low, count);
      block[slot_bits[j]] = reverse_bits(bits) >> (64 - count);
    }
    fbgen_transpose_64(block);
    for (std::uint32_t m = 0; m < count; ++m) {
      FBGEN_UTIL::write_word_safely(static_cast<std::uint16_t>(block[m]), core.data() + SLOT_BYTES * (k0 + m));
    }
  }
  fbgen_close_frame(result, m_word_bytes, 0,
                    info.crc_covers_header ? result.get_segment_size(FBGEN_FRAME_SEGMENT_HEADER) : 0);
  return result;
}

void FBGEN_MRC_BBUS_FRAME_MGR::append_frames(FBGEN_DBLOCK& block, const CHAIN_BITS& chains, std::uint32_t first,
                                             std::uint32_t last) const {
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t frame, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(chains, frame));
  });
}

bool FBGEN_MRC_BBUS_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&,
                                                     std::uint32_t first, std::uint32_t last) {
  msg_require(last >= first, "End frame (%d) must be greater or equal to start frame (%d)", last, first);
  msg_require(last < potential_frames(), "End frame (%d) must be smaller than total frame size (%d)", last,
              potential_frames());
  if (const std::uint8_t* data = verify_user_data()) {
    check_sent_chains();
    append_frames(block, sent_chains(data), first, last);
  }
  return true;
}

bool FBGEN_MRC_BBUS_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const std::uint8_t* data = verify_user_data();
  block.clear_frames();
  if (data == nullptr) {
    return true;
  }
  FBGEN_ASSERT(!m_is_clock_p1 || !m_sent.empty(), "bbus_type %d not found", CLOCK_TYPE);
  const std::uint32_t frames = potential_frames();
  // No chain of the kind, or chains of no bits at all, make a device without frames.
  FBGEN_ASSERT(frames > 0, "End frame (%d) must be smaller than total frame size (%d)", -1, frames);
  check_sent_chains();
  append_frames(block, sent_chains(data), 0, frames - 1);
  generator().get_mgr_relvox()->frame_count_by_kind[m_is_periphery ? PERIPHERY_KIND : CLOCK_KIND] = frames;
  return true;
}
