/*
 * Builds CRAM frames that carry only the real bits of each SOF frame, spread over the segments of
 * a data register. setup_data() loads the device description and rejects whatever this flow does
 * not handle. verify_user_data() then takes the image, transposes it for frame access, lays out
 * rows for the image CRC and lists the frames to send when memory frames are skipped. Each frame
 * gets its shape from its entry in the phantomless map. After a range is made, the CRC of the
 * whole image is stored in the generator's shared record.
 */
#include "frames/gr/fbgen_gr_cram_frame_mgr.h"

#include <algorithm>
#include <array>
#include <bit>

#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_gr_cram_frame_mgr");

namespace {

// These masks apply to the first dword of a phantomless map row. The low seven bits are copied
// into the frame header, and the flags decide whether a frame can be skipped, gets extra padding,
// and which segment count it uses.
constexpr std::uint32_t INFO_CODE = 0x7F;
constexpr std::uint32_t MEMORY_FRAME = 0x20000000;
constexpr std::uint32_t PAD_REQUEST = 0x40000000;
constexpr std::uint32_t FLASH_FRAME = 0x80000000;
constexpr std::size_t PAD_BYTES = 64;

// The fewest words of a frame, by the data register's segment count.
struct SEGMENTS {
  std::uint32_t count;
  std::uint32_t min_words;
};
// A frame with fewer words is filled up to the minimum: 10 words with 16 segments become 11. Other
// segment counts are refused by create_frame().
constexpr std::array<SEGMENTS, 4> SEGMENT_COUNTS{{{4, 5}, {8, 6}, {16, 11}, {32, 31}}};

}  // namespace

bool FBGEN_GR_CRAM_FRAME_MGR::setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG& config) {
  const NPCF_DEVICE_INFO* device = generator().get_device_info();
  FBGEN_ASSERT(device != nullptr, "device_pcf != NULL");
  setup_cram_member(m_member, *device, config);
  // The checks come before the member is used, as later code indexes its maps without testing
  // their sizes again.
  check_member();
  m_sof_row_bytes = cvtl_bytes_for_bits(std::size_t{m_member.bs_frame_bits});
  return true;
}

// Most of these assertions demand that optional tables are absent, because the frame building here
// would ignore them. The equal frame counts and the size of the phantomless map let one index
// bound serve for both kinds of frame number.
void FBGEN_GR_CRAM_FRAME_MGR::check_member() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const auto unset = [](std::uint32_t value) { return value == FBGEN_INVALID_DWORD; };
  FBGEN_ASSERT(m.algo == FBGEN_CRAM_GR_FLOW, "m_member.algo == FBGEN_CRAM_GR_FLOW");
  FBGEN_ASSERT(!m.sof_to_rbf_map.empty(), "m_member.sof_to_rbf_map != NULL");
  FBGEN_ASSERT(m.s4_sof_to_rbf_map.empty() && unset(m.image_s4_frame_bits),
               "m_member.s4_sof_to_rbf_map == NULL && m_member.image_s4_frame_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(m.dras.size() == 2, "m_member.dras_count == 2");
  FBGEN_ASSERT(m.dras_order.empty(), "m_member.dras_order == NULL");
  FBGEN_ASSERT(unset(m.dra_bits), "m_member.dra_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(m.dra_bit_info.empty(), "m_member.dra_bit_info == NULL");
  FBGEN_ASSERT(m.dra_s4_info.empty(), "m_member.dra_s4_info == NULL");
  FBGEN_ASSERT(m.lutram_datalines.empty(), "m_member.lutram_datalines == NULL");
  FBGEN_ASSERT(unset(m.addrlines_per_row), "m_member.addrlines_per_row == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(m.lutram_remap_addrlines.empty(), "m_member.lutram_remap_addrlines == NULL");
  FBGEN_ASSERT(m.sof_to_edcrc_map.empty(), "m_member.sof_to_edcrc_map == NULL");
  FBGEN_ASSERT(m.edcrc_to_sof_map.empty(), "m_member.edcrc_to_sof_map == NULL");
  FBGEN_ASSERT(m.bs_frame_count == m.image_frame_count, "m_member.bs_frame_count == m_member.image_frame_count");
  FBGEN_ASSERT(m.phantomless_map.size() == m.image_frame_count,
               "m_member.phantomless_map.size() == m_member.image_frame_count");
  check_no_legacy_fields(m);
  // The three highest values name no bit; the others must lie in a row.
  for (const std::uint32_t target : m.sof_to_rbf_map) {
    FBGEN_ASSERT(target >= FBGEN_INVALID_DWORD - 2 || target < m.bs_frame_bits,
                 "sof_to_rbf_map[bit] < m_member.bs_frame_bits");
  }
}

// A map row holds the info dword, the count of real bits at byte 4, and then a bitmap with one bit
// for each image bit of the frame. The entry points into the map and does not own the bitmap.
// `sof` must be below image_frame_count.
FBGEN_GR_CRAM_FRAME_MGR::ENTRY FBGEN_GR_CRAM_FRAME_MGR::entry_of(std::uint32_t sof) const {
  const std::span<const std::uint8_t> row = m_member.phantomless_map[sof];
  return {.info = FBGEN_UTIL::get_dword_from_address(row.data()),
          .real_bits = FBGEN_UTIL::get_dword_from_address(row.data() + 4),
          .real = row.data() + ZIZ_PHANTOMLESS_INFO_REVERSED_BYTE};
}

std::uint32_t FBGEN_GR_CRAM_FRAME_MGR::potential_frames() const {
  // The memory frames are counted by verify_user_data(), which is why create_partial_frames()
  // prepares the data before it compares a range with this number.
  return m_member.bs_frame_count - (skip_memory() ? m_memory_frame_count : 0);
}

void FBGEN_GR_CRAM_FRAME_MGR::verify_user_data(const FBGEN_DBLOCK& block) {
  FBGEN_CRAM_MEMBER& m = m_member;
  // The flag is cleared first and set at the very end, so a check that fails midway does not leave
  // half-built data marked as ready.
  m_prepared = false;
  verify_cram_user_data(m, block);
  fill_sof_rows();
  // The frames read bit s + j x image_frame_count as bit j of SOF frame s, whatever the order flags say.
  m_frame_bits.emplace(m.image_data, m.image_frame_bits, m.image_frame_count);
  // The first segment count is for flash frames and the second for the others. check_member() has
  // made sure that there are exactly two.
  m_flash_dr_segment = m.dras[0];
  m_non_flash_dr_segment = m.dras[1];
  FBGEN_ASSERT(m_flash_dr_segment > 0, "m_flash_dr_segment > 0");
  FBGEN_ASSERT(m_non_flash_dr_segment > 0, "m_non_flash_dr_segment > 0");
  const std::uint32_t first = m.bs_frame_to_sof_frame_map[0];
  FBGEN_ASSERT(first < m.image_frame_count, "m_member.bs_frame_to_sof_frame_map[0] < m_member.image_frame_count");
  m_first_frame_is_flash = (entry_of(first).info & FLASH_FRAME) != 0;

  m_memory_frame_count = 0;
  m_bs_frame_to_sof_frame_map_without_memory.clear();
  // Without the memory frames the frames are not checked against the reverse map, so each SOF frame is sent once.
  std::vector<bool> sent(m.image_frame_count);
  for (std::uint32_t i = 0; i < m.bs_frame_count; ++i) {
    // This looks at SOF frame i and not at the frame sent at i. The loop covers every SOF frame,
    // so the sum is the same either way.
    m_memory_frame_count += (entry_of(i).info & MEMORY_FRAME) != 0 ? 1 : 0;
    const std::uint32_t sof = m.bs_frame_to_sof_frame_map[i];
    FBGEN_ASSERT(sof < m.image_frame_count && !sent[sof],
                 "sof_index < m_member.image_frame_count && bs_frame_to_sof_frame_map is a permutation");
    sent[sof] = true;
    // The list keeps the sending order and closes the gaps: of 5 frames with 2 memory frames, 3
    // entries remain, as many as potential_frames() then reports.
    if ((entry_of(sof).info & MEMORY_FRAME) == 0) {
      m_bs_frame_to_sof_frame_map_without_memory.push_back(sof);
    }
  }
  m_prepared = true;
}

// The image's bits in rows by SOF frame, each at its bitstream place. The order flags say how the image is laid out.
void FBGEN_GR_CRAM_FRAME_MGR::fill_sof_rows() {
  const FBGEN_CRAM_MEMBER& m = m_member;
  m_user_sof_data.assign(m_sof_row_bytes * m.image_frame_count, 0);
  for_each_sof_bit(m, [&](std::uint64_t f, std::uint64_t j) {
    const std::uint32_t target = m.sof_to_rbf_map[j];
    // Bits whose target is one of the three reserved values have no place in the bitstream, so
    // they do not reach the image CRC.
    if (target < FBGEN_INVALID_DWORD - 2) {
      cvtl_set_bit(m_user_sof_data.data() + f * m_sof_row_bytes, target);
    }
  });
}

FBGEN_FRAME FBGEN_GR_CRAM_FRAME_MGR::create_frame(std::uint32_t sof) const {
  const std::uint32_t width = m_member.config_data_width;
  const std::uint32_t word_bytes = m_member.config_data_bytes;
  const ENTRY entry = entry_of(sof);
  // The length follows from the real bits alone: 320 of them at a width of 32 make 10 words, which
  // may still be below the minimum for the segment count.
  const std::uint32_t words = cvtl_ceil_div(entry.real_bits, width);
  const std::uint32_t segments = (entry.info & FLASH_FRAME) != 0 ? m_flash_dr_segment : m_non_flash_dr_segment;
  const auto* shape = std::ranges::find(SEGMENT_COUNTS, segments, &SEGMENTS::count);
  FBGEN_ASSERT(shape != SEGMENT_COUNTS.end(),
               "dr_segment == 4 || dr_segment == 8 || dr_segment == 16 || dr_segment == 32");
  const std::uint32_t total = std::max(words, shape->min_words);
  FBGEN_ASSERT(!skip_memory() || (entry.info & MEMORY_FRAME) == 0, "(phantomless_info & 0x20000000) == 0");

  FBGEN_FRAME frame;
  const std::size_t header_bytes = std::size_t{parent()->frame_info().header_words} * word_bytes;
  // The header holds one more than the core's word count, cut to 8 bits, above the info code. A
  // core of 11 words with code 5 gives 0x0C050000.
  fbgen_add_word_header(frame, parent()->frame_info().header_words, word_bytes,
                        {((total + 1) & 0xFF) << 24 | (entry.info & INFO_CODE) << 16});
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, create_frame_core_data(entry, sof, words, total, segments)});
  fbgen_close_frame(frame, word_bytes, random_filler(), header_bytes);
  // Extra padding goes only to frames of the same kind, flash or not, as the first frame sent. It
  // is added after the frame is closed, so it follows the frame's own trailer.
  if ((entry.info & PAD_REQUEST) != 0 && ((entry.info & FLASH_FRAME) != 0) == m_first_frame_is_flash) {
    frame.add_frame_segment({FBGEN_FRAME_SEGMENT_TRAILER, PAD_BYTES, false});
  }
  return frame;
}

// The n-th real bit lies in segment k at place p from the top: the first F segments hold L bits, the others L - 1.
// Segment k takes bit column k of every group of `segments` bits, above the pad words.
std::vector<std::uint8_t> FBGEN_GR_CRAM_FRAME_MGR::create_frame_core_data(const ENTRY& entry, std::uint32_t sof,
                                                                          std::uint32_t words, std::uint32_t total,
                                                                          std::uint32_t segments) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::uint32_t width = m.config_data_width;
  const std::uint64_t real = entry.real_bits;
  const std::uint64_t length = cvtl_ceil_div(real, segments);
  const std::uint64_t max_length = cvtl_ceil_div(std::uint64_t{words} * width, segments);
  FBGEN_ASSERT(length > 0 && (segments % 4) == 0,
               "segment_length > 0 && segment_count > 0 && ((segment_count % 4) == 0)");
  FBGEN_ASSERT(length * segments >= real, "(segment_length * segment_count) >= real_bit");
  FBGEN_ASSERT(length * segments - real <= segments, "safe_segment <= segment_count");
  const std::uint64_t pad_bits = std::uint64_t{total - words} * width;
  const std::uint64_t core_bits = std::uint64_t{total} * width;
  FBGEN_ASSERT(pad_bits + max_length * segments <= core_bits, "segment bits <= core_bits");
  // The number F of segments that hold L bits. For 10 real bits in 4 segments, L is 3 and F is 10
  // + 4 - 12 = 2, so the segments hold 3, 3, 2 and 2 bits. The assertions above keep this from
  // going below zero.
  const std::uint64_t full = real + segments - length * segments;

  std::vector<std::uint8_t> core(core_bits / 8);
  const std::span<const std::uint64_t> bits = m_frame_bits->row(sof);
  std::uint64_t n = 0;  // the real bits before the word
  for (std::size_t w = 0; w < bits.size(); ++w) {
    std::uint64_t real_word = 0;
    const std::size_t first_byte = 8 * w;
    // The last word may be partial, and reading 8 bytes there could run past the bitmap. With 100
    // image bits, the second word reads 5 bytes and the mask below keeps 36 bits.
    const std::size_t bytes =
        std::min<std::size_t>(8, cvtl_bytes_for_bits(std::size_t{m.image_frame_bits}) - first_byte);
    for (std::size_t byte = 0; byte < bytes; ++byte) {
      real_word |= std::uint64_t{entry.real[first_byte + byte]} << (8 * byte);
    }
    real_word &= cvtl_low_mask(std::min<std::uint64_t>(64, m.image_frame_bits - 64 * w));
    std::uint64_t word = bits[w];
    // A bit that is set where the device has no real bit is an input error, since the frame has no
    // place for it.
    msg_require((word & ~real_word) == 0, "!bit_set");
    for (; word != 0; word &= word - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(word));
      // The rank counts the real bits below this one, whether set or not, so each bit's place is
      // independent of the image's content. With real bits 0, 1 and 3 in the first word, bit 3 has
      // rank 2.
      const std::uint64_t rank = n + static_cast<std::uint64_t>(std::popcount(real_word & cvtl_low_mask(bit)));
      FBGEN_ASSERT(rank < real, "real_bit_detection < real_bit");
      const bool in_full = rank < full * length;
      const std::uint64_t rest = rank - full * length;
      // Dividing by L - 1 is sound even when L is 1: F then equals the number of real bits, so
      // each rank falls in the first case.
      const std::uint64_t k = in_full ? rank / length : full + rest / (length - 1);
      const std::uint64_t c = in_full ? rank % length : rest % (length - 1);
      // With F = 2 and L = 3 as above, rank 7 leaves a rest of 1, so k is 2 and c is 1. At a width
      // of 32 the one word grows to 5, which gives 128 pad bits and a max_length of 8, and the bit
      // lands at 128 + 2 + 6 x 4 = 154.
      cvtl_set_bit(core.data(), pad_bits + k + (max_length - 1 - c) * segments);
    }
    n += static_cast<std::uint64_t>(std::popcount(real_word));
  }
  // The bitmap must hold as many real bits as the entry claims, because the segment lengths were
  // worked out from that count.
  FBGEN_ASSERT(n == real, "real_bit_detection == real_bit");
  return core;
}

std::uint32_t FBGEN_GR_CRAM_FRAME_MGR::image_crc() const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  // Each row continues the CRC of the one before, so the order of the rows matters. Memory frames
  // still take part with their bit count, but with no row.
  std::uint32_t crc = FBGEN_INVALID_DWORD;
  for (std::uint32_t i = 0; i < m.bs_frame_count; ++i) {
    // The flag is that of the frame sent at i, and the row that of SOF frame i, as the device takes them.
    const bool memory = (entry_of(m.bs_frame_to_sof_frame_map[i]).info & MEMORY_FRAME) != 0;
    crc = fbgen_image_crc32(crc, memory ? nullptr : m_user_sof_data.data() + i * m_sof_row_bytes, m.bs_frame_bits);
  }
  return crc;
}

bool FBGEN_GR_CRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                    std::uint32_t last) {
  // A partial run prepares the data only once and later ones reuse it, while create_frames()
  // prepares it anew each time.
  if (!m_prepared) {
    verify_user_data(block);
  }
  const FBGEN_CRAM_MEMBER& m = m_member;
  // An empty range is an error here.
  msg_require(first <= last && last < potential_frames(), "start_frame <= end_frame && end_frame < final_frame_count");
  const std::span<const std::uint32_t> list =
      skip_memory() ? std::span<const std::uint32_t>(m_bs_frame_to_sof_frame_map_without_memory)
                    : m.bs_frame_to_sof_frame_map;
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    const std::uint32_t sof = list[index];
    // Once memory frames are left out, the later frames move down and the reverse map no longer
    // fits. If the frame at 1 is skipped, the one at 2 moves to index 1 while the map still says
    // 2, so the comparison is waived.
    FBGEN_ASSERT(sof < m.image_frame_count && (m.sof_frame_to_bs_frame_map[sof] == index || skip_memory()),
                 "sof_index < m_member.image_frame_count && (m_member.sof_frame_to_bs_frame_map[sof_index] == index "
                 "|| m_parent->get_parent()->get_mgr_param()->cram_skip_eram_frame)");
    frames.push_back(create_frame(sof));
  });
  // This CRC covers the whole image even when only a few frames were made.
  generator().get_mgr_relvox()->cram_image_crc = image_crc();
  return true;
}

bool FBGEN_GR_CRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data(block);
  return create_selected_frames(block, config, NPCF_BLOCK_CRAM);
}
