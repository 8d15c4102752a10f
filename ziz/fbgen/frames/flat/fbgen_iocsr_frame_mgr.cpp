/*
 * Interleaves the configuration chains into frames of equal size. setup_data() derives the slice
 * width, the frame length, the lead padding and the frame count, and gives each chain its offset.
 * Before frames are made, verify_user_data() checks both bit streams and builds a padded copy of
 * the IOCSR one, which the fill methods then read. create_frame() asks fill_core() for the words
 * of one frame, by single words for wide slices or by blocks of up to 64 words for slices of one
 * bit, and closes the frame with its trailer.
 */
#include "frames/flat/fbgen_iocsr_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_bit_transpose.h"
#include "frames/common/fbgen_frame_parts.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_iocsr_frame_mgr");

namespace {

// With an MCU, each word holds one bit of each of its chains.
constexpr std::uint32_t MCU_CHAINS = 32;

}  // namespace

// A parameter that the configuration lacks gives an empty list, so a device without MCU chains
// ends up with no lengths and a total of 0.
FBGEN_IOCSR_FRAME_MGR::CHAINS FBGEN_IOCSR_FRAME_MGR::read_chains(const FBGEN_BLOCK_CONFIG& config,
                                                                 NPCF_PARAMETER_TYPE lengths,
                                                                 NPCF_PARAMETER_TYPE order) {
  CHAINS chains;
  const auto values_of = [&](NPCF_PARAMETER_TYPE type) {
    return config.get_param(type) != nullptr ? config.get_param_values(type) : std::vector<std::uint32_t>();
  };
  chains.lengths = values_of(lengths);
  const std::size_t count = chains.lengths.size();
  const std::vector<std::uint32_t> positions = values_of(order);
  FBGEN_ASSERT(positions.empty() || positions.size() == count, "seq_size == segment_count");
  chains.order.assign(count, FBGEN_INVALID_DWORD);
  for (std::uint32_t chain = 0; chain < count; ++chain) {
    // The parameter gives the position of each chain, and `order` is its inverse. Positions {2, 0,
    // 1} give the order {1, 2, 0}. Without the parameter the chains keep their own order.
    const std::uint32_t position = positions.empty() ? chain : positions[chain];
    // Each position must be in range and still free, which makes the order a permutation and
    // leaves no entry unset.
    FBGEN_ASSERT(position < count && chains.order[position] == FBGEN_INVALID_DWORD,
                 "position < segment_count && order[position] == unset");
    chains.order[position] = chain;
    chains.longest = std::max(chains.longest, chains.lengths[chain]);
    chains.total += chains.lengths[chain];
  }
  return chains;
}

// The order of the steps matters: the lead padding needs the slice width and the frame length, the
// frame count needs the padded lengths, and the offsets are laid out last because the padding has
// lengthened the chains by then.
bool FBGEN_IOCSR_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  m_word_bits = block.get_config_data_width();
  FBGEN_ASSERT(m_word_bits > 0, "config_data_width > 0");
  m_word_bytes = cvtl_bytes_for_bits(m_word_bits);
  m_mcu = read_chains(config, NPCF_PARAMETER_MCU_CFF, NPCF_PARAMETER_MCU_CFF_SEQ);
  m_iocsr = read_chains(config, NPCF_PARAMETER_IOCSR_CFF, NPCF_PARAMETER_IOCSR_CFF_SEQ);
  const auto mcu = static_cast<std::uint32_t>(m_mcu.lengths.size());
  const auto iocsr = static_cast<std::uint32_t>(m_iocsr.lengths.size());
  FBGEN_ASSERT(mcu == 0 || mcu == MCU_CHAINS,
               "pcf_mcu_segments == 0 || pcf_mcu_segments == CONTROL_BLOCK_DATA_WIDTH_32");
  FBGEN_ASSERT(iocsr > 0 && (iocsr % 8) == 0, "pcf_iocsr_segments > 0 && (pcf_iocsr_segments % 8) == 0");
  FBGEN_ASSERT((m_word_bits % iocsr) == 0 && iocsr <= m_word_bits,
               "(config_data_width % pcf_iocsr_segments) == 0 && pcf_iocsr_segments <= config_data_width");
  FBGEN_ASSERT(mcu == 0 || mcu == iocsr, "pcf_mcu_segments == 0 || pcf_mcu_segments == pcf_iocsr_segments");
  FBGEN_ASSERT(mcu == 0 || m_word_bits == MCU_CHAINS, "pcf_mcu_segments == 0 || config_data_width == 32");
  // The bits that each IOCSR chain gets in one word: 8 chains in a word of 32 bits get 4 each.
  // With an MCU this is 1, since both chain counts and the width are then 32.
  m_segment_bits = m_word_bits / iocsr;

  m_frame_words = read_frame_words(block);
  FBGEN_ASSERT(m_frame_words > 0 && m_frame_words < (1U << 24), "core_size > 0");
  read_lead_padding(config);

  // These are bits per chain, not words, and m_iocsr.longest already includes the padding. With 4
  // bits in a word and 10 words in a frame, a frame takes 40 bits of each chain. A longest chain
  // of 80 bits with a padding of 4 counts as 84 and gives 3 frames, although 80 bits would fit in
  // 2.
  const std::uint64_t slices =
      std::uint64_t{block.frame_info().variant} / iocsr + m_lead_padding + m_iocsr.longest + m_mcu.longest;
  const std::uint64_t per_frame = std::uint64_t{m_segment_bits} * m_frame_words;
  // The lead padding counts here once more than in the longest chain, which the device expects.
  const std::uint64_t frames = (slices - 1 + per_frame) / per_frame;
  FBGEN_ASSERT(frames <= FBGEN_INVALID_DWORD - 1, "m_frame_count < FBGEN_INVALID_DWORD");
  m_frame_count = static_cast<std::uint32_t>(frames);

  const auto lay_out = [](CHAINS& chains) {
    // Each offset is the sum of the lengths at the positions before it. Lengths {10, 20, 30} in
    // the order {1, 2, 0} give chain 1 offset 0, chain 2 offset 20 and chain 0 offset 50.
    chains.offsets.assign(chains.lengths.size(), 0);
    std::uint64_t offset = 0;
    for (const std::uint32_t chain : chains.order) {
      chains.offsets[chain] = offset;
      offset += chains.lengths[chain];
    }
  };
  lay_out(m_mcu);
  lay_out(m_iocsr);
  return true;
}

// Without a length of its own, a frame is as long as a CRAM frame.
std::uint32_t FBGEN_IOCSR_FRAME_MGR::read_frame_words(const FBGEN_DBLOCK& block) const {
  const FBGEN_BLOCK_FRAME_INFO& info = block.frame_info();
  if (info.frame_words != 0) {
    return info.frame_words;
  }
  // The sum is signed and 64 bits wide, so that parts longer than the CRAM frame give a negative
  // number for the assertion to catch, and not a huge unsigned one.
  const std::int64_t words =
      std::int64_t{fbgen_cram_frame_words(generator())} - info.header_words - info.edcrc_words - info.extra_words;
  FBGEN_ASSERT(words > 0, "core_size > 0");
  return static_cast<std::uint32_t>(words);
}

void FBGEN_IOCSR_FRAME_MGR::read_lead_padding(const FBGEN_BLOCK_CONFIG& config) {
  // The padding is in bits per chain. With slices of 4 bits and longest chains that sum to 90, it
  // is 2, and an extra count of 3 makes it 14, so the sum becomes 104, a multiple of 4. Slices
  // therefore never hold both chain data and filler.
  const std::uint32_t misalignment = (m_mcu.longest + m_iocsr.longest) % m_segment_bits;
  std::uint64_t padding = misalignment == 0 ? 0 : m_segment_bits - misalignment;
  if (const auto extra = config.find_param_value(NPCF_PARAMETER_IOCSR_LEADING_PADDING_COUNT)) {
    padding += std::uint64_t{*extra} * m_segment_bits;
  }
  // Frame 0 starts with as many ones as the padding of all chains.
  FBGEN_ASSERT(padding * m_iocsr.lengths.size() <= std::uint64_t{m_frame_words} * m_word_bits,
               "lead_padding_bits <= core_bits");
  m_lead_padding = static_cast<std::uint32_t>(padding);
  // Every chain grows by the same amount, so their ends stay aligned. The total is left alone,
  // because verify_user_data() compares it with the data as supplied, which has no padding.
  for (std::uint32_t& length : m_iocsr.lengths) {
    FBGEN_ASSERT(length <= FBGEN_INVALID_DWORD - m_lead_padding, "segment_length < FBGEN_INVALID_DWORD");
    length += m_lead_padding;
  }
  m_iocsr.longest += m_lead_padding;
}

void FBGEN_IOCSR_FRAME_MGR::verify_user_data() {
  const FBGEN_USER_DATA& iocsr = parent()->user_data(FBGEN_BLOCK_DATA_CSR);
  const FBGEN_USER_DATA& mcu = parent()->user_data(FBGEN_BLOCK_DATA_MCU);
  msg_require(iocsr.bits == m_iocsr.total, "user_iocsr_size == m_pcf_iocsr_size");
  msg_require(mcu.bits == m_mcu.total, "user_mcu_size == m_pcf_mcu_size");
  FBGEN_ASSERT(iocsr.bits > 0 && iocsr.data != nullptr, "user_iocsr_size > 0 && cff_user_data != NULL");
  FBGEN_ASSERT(mcu.bits == 0 || mcu.data != nullptr, "user_mcu_size == 0 || mcu_user_data != NULL");
  // The MCU stream is read in place, so the caller's buffer must stay valid while frames are made.
  // The IOCSR stream is copied below.
  m_mcu_data = mcu.data;

  // Each chain, in the order of positions, gets its padding of zeros in front.
  m_manipulated_iocsr_data.assign(cvtl_bytes_for_bits(m_iocsr.total + m_iocsr.lengths.size() * m_lead_padding), 0);
  std::uint64_t source = 0;
  // The source has no gaps, while the copy leaves room before each chain. With a padding of 2,
  // chains of 10 and 20 bits are read from bits 0 and 10 and written to bits 2 and 14. Starting
  // from zeros each time makes a repeated call give the same result.
  for (const std::uint32_t chain : m_iocsr.order) {
    const std::uint32_t bits = m_iocsr.lengths[chain] - m_lead_padding;
    FBGEN_UTIL::bit_copy(iocsr.data, source, m_manipulated_iocsr_data.data(), m_iocsr.offsets[chain] + m_lead_padding,
                         bits);
    source += bits;
  }
}

// Slice `slice` of every chain, counted from the start of the MCU chains, into a configuration word.
void FBGEN_IOCSR_FRAME_MGR::fill_word(std::uint8_t* word, std::uint64_t slice) const {
  const std::uint64_t t = slice * m_segment_bits;
  if (t < m_mcu.longest) {
    for (std::uint32_t b = 0; b < MCU_CHAINS; ++b) {
      if (t < m_mcu.lengths[b]) {
        cvtl_set_bit(word, b, cvtl_get_bit(m_mcu_data, t + m_mcu.offsets[b]));
      }
    }
    return;
  }
  if (t - m_mcu.longest >= m_iocsr.longest) {
    std::fill_n(word, m_word_bytes, parent()->frame_info().fill_ones ? 0xFF : 0x00);
    return;
  }
  // Chain s takes the bits s, s + iocsr, s + 2 iocsr and so on of the word, from its slice's first bit up.
  const auto chains = static_cast<std::uint32_t>(m_iocsr.lengths.size());
  const std::uint64_t u = t - m_mcu.longest;
  for (std::uint32_t s = 0; s < chains; ++s) {
    // A shorter chain starts late so that it ends with the longest one: 60 bits against 100 start
    // at bit 40. Bits of the word before that are left as they were.
    const std::uint64_t start = m_iocsr.longest - m_iocsr.lengths[s];
    for (std::uint32_t j = 0; j < m_segment_bits; ++j) {
      if (u + j >= start) {
        const std::uint64_t at = u + j - start + m_iocsr.offsets[s];
        // With 8 chains and slices of 4 bits, chain 3 fills bits 3, 11, 19 and 27 of the word.
        cvtl_set_bit(word, s + j * chains, cvtl_get_bit(m_manipulated_iocsr_data.data(), at));
      }
    }
  }
}

// `count` bits of a chain from the slice on, the first in bit 0; a bit of a slice before the chain starts is 0. The
// slices lie in one part: all in the MCU chains, or all in the IOCSR chains.
std::uint64_t FBGEN_IOCSR_FRAME_MGR::chain_bits(std::uint32_t chain, std::uint64_t slice, std::uint32_t count) const {
  if (slice < m_mcu.longest) {
    const std::uint32_t length = m_mcu.lengths[chain];
    // MCU chains all begin at slice 0, so a shorter one ends early and gives zeros from there on.
    // The test comes before the subtraction, which would wrap for a slice past the end.
    return slice >= length ? 0
                           : fbgen_load_bits(m_mcu_data, m_mcu.total, m_mcu.offsets[chain] + slice,
                                             std::min<std::uint64_t>(count, length - slice));
  }
  const std::uint64_t u = slice - m_mcu.longest;
  const std::uint64_t start = m_iocsr.longest - m_iocsr.lengths[chain];
  if (u + count <= start) {
    return 0;
  }
  // Where the chain starts inside the block, only its part is loaded and then shifted up. For 64
  // bits from 30 on and a start at 40, this loads 54 bits and shifts them by 10. The return above
  // keeps the shift below `count`, so below 64.
  const std::uint64_t from = std::max(u, start);
  return fbgen_load_bits(m_manipulated_iocsr_data.data(), 8 * m_manipulated_iocsr_data.size(),
                         m_iocsr.offsets[chain] + from - start, u + count - from)
         << (from - u);
}

// With a slice of one bit, a word holds bit t of every chain: 64 words at a time are a transpose of 64 bits of each.
void FBGEN_IOCSR_FRAME_MGR::fill_core(std::uint8_t* core, std::uint32_t index) const {
  const std::uint64_t first = std::uint64_t{index} * m_frame_words;
  if (m_segment_bits != 1) {
    for (std::uint32_t w = 0; w < m_frame_words; ++w) {
      fill_word(core + std::size_t{w} * m_word_bytes, first + w);
    }
    return;
  }
  const std::uint64_t mcu_end = m_mcu.longest;
  const std::uint64_t chains_end = mcu_end + m_iocsr.longest;
  for (std::uint32_t w = 0; w < m_frame_words;) {
    const std::uint64_t t = first + w;
    if (t >= chains_end) {
      fill_word(core + std::size_t{w} * m_word_bytes, t);
      ++w;
      continue;
    }
    const std::uint64_t part_end = t < mcu_end ? mcu_end : chains_end;
    // A block stops at the end of the frame and at the end of its part, as chain_bits() requires.
    // A frame of 100 words that starts with 70 MCU slices is filled by blocks of 64, 6 and then up
    // to 30 words.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>({64, m_frame_words - w, part_end - t}));
    std::uint64_t block[64] = {};
    for (std::uint32_t b = 0; b < m_word_bits; ++b) {
      block[b] = chain_bits(b, t, count);
    }
    // Before this, entry b holds successive bits of chain b. After it, entry i holds bit t + i of
    // every chain, which is word i of the block.
    fbgen_transpose_64(block);
    for (std::uint32_t i = 0; i < count; ++i, ++w) {
      for (std::uint32_t byte = 0; byte < m_word_bytes; ++byte) {
        core[std::size_t{w} * m_word_bytes + byte] = static_cast<std::uint8_t>(block[i] >> (8 * byte));
      }
    }
  }
}

FBGEN_FRAME FBGEN_IOCSR_FRAME_MGR::create_frame(std::uint32_t index) const {
  const FBGEN_BLOCK_FRAME_INFO& info = parent()->frame_info();
  FBGEN_FRAME frame;
  frame.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, std::size_t{info.header_words} * m_word_bytes});
  frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, m_frame_words, m_word_bytes);
  // The last frame of the whole run is meant here, so a partial range that ends earlier carries no
  // such instruction.
  if (index == m_frame_count - 1) {
    const NPCF_INSTRUCTION* instruction = parent()->get_instruction(NPCF_INSTRUCTION_WRITE_LAST_FRAME);
    FBGEN_ASSERT(instruction != nullptr, "instruction != NULL");
    frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_HEADER, instruction->word, 0);
  }

  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, std::size_t{m_frame_words} * m_word_bytes});
  fill_core(core.data(), index);
  // The ones go in after fill_core(), which would overwrite them, and before the frame is closed,
  // so that the CRC covers them. A padding of 2 for 8 chains is 16 bits, so 2 bytes of 0xFF. The
  // chain count is a multiple of 8, so the ones end on a byte.
  if (index == 0 && m_lead_padding != 0) {
    const std::uint64_t ones = std::uint64_t{m_lead_padding} * m_iocsr.lengths.size();
    FBGEN_ASSERT(ones % 8 == 0, "(totol_lead_padding_bits % 8) == 0");
    std::fill_n(core.data(), ones / 8, 0xFF);
  }
  fbgen_close_frame(frame, m_word_bytes, random_filler(),
                    info.crc_covers_header ? frame.get_segment_size(FBGEN_FRAME_SEGMENT_HEADER) : 0);
  return frame;
}

bool FBGEN_IOCSR_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                  std::uint32_t last) {
  msg_require(m_frame_count > 0 && last < m_frame_count, "End frame %u is past the last IOCSR frame %u", last,
              m_frame_count - 1);
  // A partial run may come first, so it checks and lays out the data as a whole run does.
  verify_user_data();
  if (last < first) {
    return true;
  }
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    frames.push_back(create_frame(index));
  });
  return true;
}

bool FBGEN_IOCSR_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  // The data is checked before the old frames are cleared. create_partial_frames() repeats the
  // check, which only rebuilds the same padded copy.
  verify_user_data();
  block.clear_frames();
  return create_partial_frames(block, config, 0, counted_range().last);
}
