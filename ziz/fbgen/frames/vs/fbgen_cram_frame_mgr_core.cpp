// The core of a frame: the SOF frame's bits at their bitstream places, the faults to inject, the EDCRC word in the
// last 32 bits, and the S4 coding of the DRAs that ask for it.
#include <algorithm>
#include <array>
#include <bit>

#include "cvtl_bits.h"
#include "frames/vs/fbgen_cram_frame_mgr.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

// The frame is built flat, with each DRA at a fixed stride in the order of its position, and is
// packed and coded only at the end. DRA numbers and positions differ: dras_order turns a position
// into a number, and the mask, the S4 lists and m.dras go by number.
FBGEN_MODULE("fbgen_cram_frame_mgr");

namespace {

// The three marks are the highest values and SOF_TO_RBF_INVALID is the lowest of them. One test
// with >= rejects all three, and a test with > picks out just the two SKIP_CONV marks. A new mark
// has to keep that order.
constexpr std::uint32_t SOF_TO_RBF_INVALID = 0xFFFFFFFD;
constexpr std::uint32_t SOF_TO_RBF_SKIP_CONV_EDCRC = 0xFFFFFFFE;
constexpr std::uint32_t SOF_TO_RBF_SKIP_CONV_PB3 = 0xFFFFFFFF;
constexpr std::uint32_t NO_EDCRC_BIT = 0xFFFFFFFF;
constexpr std::uint32_t RBF_TO_SOF_SKIP_CONV_DUMMY = 0xFFFFFFFF;

constexpr std::uint32_t LUTRAM_LINE_BITS = 16;
constexpr std::uint32_t EDCRC_BYTES = 4;

// A byte's four pairs of bits in their plain S4 codes: the two bits exchanged, in bits 3 and 2 of each nibble.
constexpr std::array<std::uint16_t, 256> PLAIN_CODES = [] {
  std::array<std::uint16_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    for (std::uint32_t pair = 0; pair < 4; ++pair) {
      // Worked example: byte 0xE4 holds the pairs 0, 1, 2 and 3 from the bottom up. Their codes
      // are 0, 8, 4 and 0xC, so the entry is 0xC480.
      const std::uint32_t v = byte >> (2 * pair) & 3;
      const std::uint32_t code = (v & 1) << 3 | (v & 2) << 1;
      table[byte] = static_cast<std::uint16_t>(table[byte] | code << (4 * pair));
    }
  }
  return table;
}();

void set_bit(std::vector<std::uint8_t>& bytes, std::uint64_t bit) { cvtl_set_bit(bytes.data(), bit); }

}  // namespace

// The working state of one create_frame_core_data call. The pointers are borrowed, and each vector
// that is filled has the size of the flat frame, before any S4 expansion. Whether edcrc and column
// are empty decides if their checksums are calculated.
struct FBGEN_CRAM_FRAME_MGR::CORE {
  std::uint32_t index;
  std::uint32_t sof;
  const std::uint8_t* user;  // the SOF frame's copy
  const S4_LISTS* s4;
  // Bit n stands for DRA number n, not for the DRA at position n. A set bit means that the DRA
  // leaves in four bits for each pair.
  std::uint32_t mask;
  std::vector<std::uint8_t> bits;    // in bitstream order
  std::vector<std::uint8_t> edcrc;   // at EDCRC places; empty until needed
  std::vector<std::uint8_t> column;  // at EDCRC places, for the column EDCRCs; empty unless asked for
};

// The order of the steps matters: faults overwrite bits that were placed before them, and the
// EDCRC is taken after both the LUTRAM bits and the faults have been entered. The result has
// bs_frame_bits / 8 bytes if the mask is zero; otherwise expand_s4 sets its size.
std::vector<std::uint8_t> FBGEN_CRAM_FRAME_MGR::create_frame_core_data(std::uint32_t index, std::uint32_t sof,
                                                                       const S4_LISTS* s4, std::uint32_t mask,
                                                                       std::span<const std::uint32_t> fi_bits) {
  const FBGEN_CRAM_MEMBER& m = m_member;
  // Whole 32-bit words make each DRA start on a byte boundary, which expand_s4 needs when it turns
  // a position into a byte offset.
  FBGEN_ASSERT((m.dra_bits % 32) == 0, "user_data != NULL && (m_member.dra_bits % 32) == 0");
  const std::size_t frame_bytes = m.bs_frame_bits / 8;
  CORE core{.index = index,
            .sof = sof,
            .user = sof_frame(sof),
            .s4 = s4,
            .mask = mask,
            .bits = {},
            .edcrc = {},
            .column = {}};
  core.bits.assign(frame_bytes, 0);
  if (mgr_param().column_edcrc_debug != 0) {
    core.column.assign(frame_bytes, 0);
  }
  // With user data skipped the frame starts as zeros, and only injected faults can still set bits
  // in it.
  const bool skip_user_data = mgr_param().skip_user_data != 0;
  if (!skip_user_data) {
    place_bits(core);
  }
  if (!m_vs_lutram_info.empty() && !skip_user_data) {
    add_lutram_edcrc(core);
  }
  if (!fi_bits.empty()) {
    inject_faults(core, fi_bits);
  }
  // The EDCRC does not cover the whole frame, only the bits that add_lutram_edcrc and
  // inject_faults entered. If neither made the buffer, the word stays zero. The last 32 bits are
  // left out because the word itself goes there.
  const std::uint32_t edcrc =
      core.edcrc.empty()
          ? 0
          : FBGEN_UTIL::lsb_calculate_crc32(core.edcrc.data(), 0, m.bs_frame_bits - 32, 0, FBGEN_EDCRC_POLY_LSB);
  if (!core.column.empty() && m.dras[0] != 1) {
    update_column_edcrc(core);
  }
  // Cleared before the S4 coding, so that frame bits mapped into the last word reach neither the
  // plain result nor the expanded one. If the EDCRC is zero, nothing is written here later and the
  // word stays zero.
  std::fill_n(core.bits.end() - EDCRC_BYTES, EDCRC_BYTES, 0);

  std::vector<std::uint8_t> result;
  if (mask == 0) {
    result = std::move(core.bits);
    if (edcrc != 0) {
      FBGEN_UTIL::write_dword_safely(edcrc, result.data() + result.size() - EDCRC_BYTES);
    }
  } else {
    result = expand_s4(core);
    // Bit 0 of the mask alone chooses the form of the word, so DRA 0 is taken to be the one that
    // ends the frame. Plain, the word fills the last four bytes; coded, it fills the last eight.
    if (edcrc != 0 && (mask & 1) == 0) {
      FBGEN_UTIL::write_dword_safely(edcrc, result.data() + result.size() - EDCRC_BYTES);
    } else if (edcrc != 0) {
      std::uint64_t expanded = 0;
      for (std::uint32_t byte = 0; byte < 4; ++byte) {
        // Each byte of the word gives 16 bits, lowest byte first. An EDCRC of 0x00000201 has the
        // byte codes 0x0008 and 0x0004 and becomes 0x00040008.
        expanded |= std::uint64_t{PLAIN_CODES[edcrc >> (8 * byte) & 0xFF]} << (16 * byte);
      }
      FBGEN_UTIL::write_qword_safely(expanded, result.data() + result.size() - sizeof expanded);
    }
  }

  // The ones are added after the EDCRC is taken, so they do not count in it. m_unmapped is laid
  // out like the flat frame, and the assertion therefore refuses a result whose size the S4 coding
  // has changed.
  if (mgr_param().cram_dr_mode == 0 && mgr_param().unmapped_ones != 0) {
    FBGEN_ASSERT(result.size() * 8 == m.bs_frame_bits, "frame_bits == m_member.bs_frame_bits");
    for (std::size_t i = 0; i < result.size(); ++i) {
      result[i] |= m_unmapped[i];
    }
  }
  return result;
}

void FBGEN_CRAM_FRAME_MGR::place_bits(CORE& core) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  // The buffers start as zeros, so only the set bits of the image need a visit.
  fbgen_for_each_set_bit(core.user, m.image_frame_bits, [&](std::uint64_t b) {
    const std::uint32_t target = m.sof_to_rbf_map[b];
    if (target >= SOF_TO_RBF_INVALID) {
      return;
    }
    set_bit(core.bits, target);
    // The EDCRC place of a bit is looked up only when the column EDCRCs are wanted, so a bit
    // without one fails here only in that mode.
    if (!core.column.empty()) {
      const std::uint32_t at = m.sof_to_edcrc_map[b];
      FBGEN_ASSERT(at != NO_EDCRC_BIT, "dest_index != UINT(-1)");
      set_bit(core.column, at);
    }
  });
}

// The set bits of the flagged LUTRAM lines count in the EDCRC.
void FBGEN_CRAM_FRAME_MGR::add_lutram_edcrc(CORE& core) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::vector<std::uint8_t>& flags = m_vs_lutram_info[row_of(core.sof)];
  const bool tolerant = mgr_param().skip_conv_tolerant != 0;
  for (std::size_t d = 0; d < flags.size(); ++d) {
    if (flags[d] == 0) {
      continue;
    }
    const std::uint32_t start = m.lutram_datalines[d];
    for (std::uint32_t b = start; b < start + LUTRAM_LINE_BITS; ++b) {
      if (!cvtl_get_bit(core.user, b)) {
        continue;
      }
      const std::uint32_t target = m.sof_to_rbf_map[b];
      // In tolerant mode a set bit with a SKIP_CONV mark is left out of the EDCRC; otherwise the
      // two checks below refuse it. SOF_TO_RBF_INVALID itself passes both ways, and such a bit
      // must still have an EDCRC place.
      if (tolerant && target > SOF_TO_RBF_INVALID) {
        continue;
      }
      msg_require(target != SOF_TO_RBF_SKIP_CONV_EDCRC, "rbf_index != SOF_TO_RBF_SKIP_CONV_EDCRC");
      msg_require(target != SOF_TO_RBF_SKIP_CONV_PB3, "rbf_index != SOF_TO_RBF_SKIP_CONV_PB3");
      const std::uint32_t at = m.sof_to_edcrc_map[b];
      FBGEN_ASSERT(at != NO_EDCRC_BIT, "dest_index != UINT(-1)");
      // The buffer is made at the first counted bit. A frame whose flagged lines are all zero
      // keeps it empty, and unless faults are injected it then gets no EDCRC.
      if (core.edcrc.empty()) {
        core.edcrc.assign(core.bits.size(), 0);
      }
      set_bit(core.edcrc, at);
    }
  }
}

void FBGEN_CRAM_FRAME_MGR::inject_faults(CORE& core, std::span<const std::uint32_t> fi_bits) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  if (core.edcrc.empty()) {
    core.edcrc.assign(core.bits.size(), 0);
  }
  const std::vector<std::uint8_t>* flags = m_vs_lutram_info.empty() ? nullptr : &m_vs_lutram_info[row_of(core.sof)];
  // Splits the flat frame evenly, so target / dra_span is a position that dras_order turns into a
  // DRA number. With 1024 bits and 8 DRAs the span is 128, and target 300 lies at position 2.
  const std::uint32_t dra_span = m.bs_frame_bits / static_cast<std::uint32_t>(m.dras.size());
  // Each list opens with the number of its frame, the SOF number or the index, and the faults
  // follow. That is why a size above 1 means below that at least one fault was injected.
  std::vector<std::uint32_t> sof_bits{core.sof};
  std::vector<std::uint32_t> bs_bits{core.index};
  std::vector<std::uint32_t> edcrc_bits{core.index};
  std::size_t line = 0;
  for (const std::uint32_t b : fi_bits) {
    // The range is tested first, so the map is read only for bits of the frame. Unlike the cases
    // skipped below, a bit with no bitstream place is refused.
    msg_require(b < m.image_frame_bits && m.sof_to_rbf_map[b] < SOF_TO_RBF_INVALID,
                "*iter < m_member.image_frame_bits && m_member.sof_to_rbf_map[*iter] != SOF_TO_RBF_INVALID && "
                "m_member.sof_to_rbf_map[*iter] != SOF_TO_RBF_SKIP_CONV_EDCRC && "
                "m_member.sof_to_rbf_map[*iter] != SOF_TO_RBF_SKIP_CONV_PB3");
    if (flags != nullptr) {
      // Both walk up the frame, so the cursor never goes back.
      while (line < flags->size() && b >= m.lutram_datalines[line] + LUTRAM_LINE_BITS) {
        ++line;
      }
      if (line < flags->size() && b >= m.lutram_datalines[line] && (*flags)[line] != 0) {
        continue;
      }
    }
    const std::uint32_t target = m.sof_to_rbf_map[b];
    // Faults inside a DRA that will be S4 coded are dropped without an error, and they do not
    // appear in the recorded lists.
    if (core.mask != 0 && (core.mask >> m.dras_order[target / dra_span] & 1) != 0) {
      continue;
    }
    const std::uint32_t at = m.sof_to_edcrc_map[b];
    FBGEN_ASSERT(at != NO_EDCRC_BIT, "dest_index != UINT(-1)");
    // Set whatever the new value of the bit is: the EDCRC data marks which bits were changed, not
    // what they hold.
    set_bit(core.edcrc, at);
    sof_bits.push_back(b);
    bs_bits.push_back(target);
    edcrc_bits.push_back(at);
    // Writes the inverse of the user's bit instead of flipping the frame's bit. A bit listed twice
    // therefore stays inverted, and the result does not depend on whether the user data was
    // placed.
    cvtl_set_bit(core.bits.data(), target, !cvtl_get_bit(core.user, b));
  }
  // The three lists are appended together, so that the same entry in each describes the same
  // frame.
  if (sof_bits.size() > 1) {
    FBGEN_MGR_RELVOX& relvox = *generator().get_mgr_relvox();
    relvox.fi_sof_bits.push_back(std::move(sof_bits));
    relvox.fi_bs_bits.push_back(std::move(bs_bits));
    relvox.fi_edcrc_bits.push_back(std::move(edcrc_bits));
  }
}

void FBGEN_CRAM_FRAME_MGR::update_column_edcrc(const CORE& core) {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::size_t dras = m.dras.size();
  for (std::size_t c = 0; c < m_column_edcrc.size(); ++c) {
    // A column is one word from each DRA. With 8 DRAs and 4-byte words, column 2 starts at bit 8 *
    // 2 * 8 * 4 = 512. The former value is passed in and replaced, so the checksum runs on from
    // frame to frame and depends on the order in which they are created.
    m_column_edcrc[c] =
        FBGEN_UTIL::msb_calculate_crc32(core.column.data(), 8 * c * dras * word_bytes(), dras * m.config_data_width,
                                        m_column_edcrc[c], FBGEN_EDCRC_POLY_MSB);
  }
}

// DRAs outside the mask are copied; those inside take four bits for each pair.
std::vector<std::uint8_t> FBGEN_CRAM_FRAME_MGR::expand_s4(const CORE& core) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  // These DRAs have real S4 lists. The mask may name others too, and those are expanded with plain
  // codes alone.
  const std::uint32_t s4_dras = m.dra_s4_info[core.sof];
  // Lists must be there, one slot for each DRA, exactly when the frame has S4 DRAs. Without any,
  // expansion is accepted only for the fake S4 segment.
  if (s4_dras != 0) {
    FBGEN_ASSERT(core.s4 != nullptr && core.s4->size() == m.dras.size(), "s2_bits_list->size() == m_member.dras_count");
  } else {
    FBGEN_ASSERT(m_dra_fake_s4_segment != 0 && core.s4 == nullptr,
                 "m_dra_fake_s4_segment != 0 && s2_bits_list == NULL");
  }
  std::size_t words = 0;
  // Sizes the output and checks the lists on the way: an expanded DRA counts twice, so DRAs of 10
  // and 10 words with one expanded need 30. S4 DRAs are doubled here whatever the mask says, but
  // the loop below goes by the mask, so the mask must include them for the sizes to agree.
  for (const std::uint32_t dra : m.dras_order) {
    words += m.dras[dra];
    if ((s4_dras >> dra & 1) != 0) {
      words += m.dras[dra];
      FBGEN_ASSERT((*core.s4)[dra].has_value() && !(*core.s4)[dra]->empty(),
                   "s2_bits_list->at(effective_dra)->size() > 0");
    } else if ((core.mask >> dra & 1) != 0) {
      words += m.dras[dra];
      FBGEN_ASSERT(core.s4 == nullptr || !(*core.s4)[dra].has_value(),
                   "s2_bits_list == NULL || s2_bits_list->at(effective_dra) == NULL");
    } else if (s4_dras != 0) {
      FBGEN_ASSERT(!(*core.s4)[dra].has_value(), "s2_bits_list->at(effective_dra) == NULL");
    }
  }
  std::vector<std::uint8_t> out(words * word_bytes());
  std::size_t at = 0;
  for (std::uint32_t position = 0; position < m.dras.size(); ++position) {
    const std::uint32_t dra = m.dras_order[position];
    const std::size_t bytes = std::size_t{m.dras[dra]} * word_bytes();
    // The input is read at the fixed stride of dra_bits while the output is packed, so the filler
    // of a short DRA is dropped. With a stride of 40 bytes and a DRA of 9 four-byte words, 36
    // bytes are copied and 4 are left behind.
    const std::uint8_t* in = core.bits.data() + std::size_t{position} * (m.dra_bits / 8);
    if ((core.mask >> dra & 1) == 0) {
      std::copy_n(in, bytes, out.data() + at);
      at += bytes;
    } else {
      expand_dra(core, position, dra, out.data() + at);
      at += 2 * bytes;
    }
  }
  return out;
}

// Each byte becomes its plain codes. In an S4 DRA, the device's S4 lists may give another code to a pair with one bit
// set, so those alone are visited.
void FBGEN_CRAM_FRAME_MGR::expand_dra(const CORE& core, std::uint32_t position, std::uint32_t dra,
                                      std::uint8_t* out) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  const std::size_t bytes = std::size_t{m.dras[dra]} * word_bytes();
  const std::uint64_t first_bit = std::uint64_t{position} * m.dra_bits;
  const std::uint8_t* in = core.bits.data() + first_bit / 8;
  for (std::size_t i = 0; i < bytes; ++i) {
    FBGEN_UTIL::write_word_safely(PLAIN_CODES[in[i]], out + 2 * i);
  }
  // A DRA that is expanded without being an S4 DRA has no list to consult, so its plain codes are
  // final.
  if ((m.dra_s4_info[core.sof] >> dra & 1) == 0) {
    return;
  }
  const S4_BIT_LIST& list = *(*core.s4)[dra];
  // The cursors live across the whole DRA, which avoids a search for each pair. Lookups succeed
  // only if the list is sorted by m_index and the SOF bits asked for rise along the DRA. There are
  // two because set bits and clear bits are looked up at different points of the list.
  std::size_t first_cursor = 0;
  std::size_t second_cursor = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    // The pairs with exactly one bit set.
    std::uint32_t single = (in[i] ^ in[i] >> 1) & 0x55;
    while (single != 0) {
      // Each pair is marked at its lower bit. Byte 0x06 holds pair 0 = 2 and pair 1 = 1; the mask
      // comes out as 0x05, whose bits 0 and 2 give pairs 0 and 1.
      const auto pair_in_byte = static_cast<std::uint32_t>(std::countr_zero(single)) / 2;
      single &= single - 1;
      const std::uint64_t pair = 4 * i + pair_in_byte;
      const std::uint8_t code =
          s4_code(first_bit + 2 * pair, in[i] >> (2 * pair_in_byte) & 3, list, first_cursor, second_cursor);
      // Two codes share a byte, the even pair in the low nibble. Pair 5, the second pair of input
      // byte 1, goes to the high nibble of out[2]; its neighbour must survive the write.
      std::uint8_t& target = out[pair / 2];
      const std::uint32_t shift = 4 * (pair % 2);
      target = static_cast<std::uint8_t>((target & ~(0xF << shift)) | code << shift);
    }
  }
}

std::uint8_t FBGEN_CRAM_FRAME_MGR::s4_code(std::uint64_t pair_bit, std::uint32_t pair, const S4_BIT_LIST& list,
                                           std::size_t& first_cursor, std::size_t& second_cursor) const {
  const FBGEN_CRAM_MEMBER& m = m_member;
  // The fallback code, returned when no list entry decides otherwise.
  std::uint8_t code = static_cast<std::uint8_t>(pair);
  encode_two_bits(code, true);
  // The pair must be 1 or 2, as expand_dra ensures. In pair 2 the upper bit is the set one, so the
  // two positions change places.
  const std::uint64_t set_bit_at = pair == 2 ? pair_bit + 1 : pair_bit;
  const std::uint64_t clear_bit_at = pair == 2 ? pair_bit : pair_bit + 1;
  const std::uint32_t checked = m.rbf_to_sof_map[set_bit_at];
  const std::uint32_t other = m.rbf_to_sof_map[clear_bit_at];
  // A set bit came into the frame through a mapped SOF bit, so the way back must exist. Its clear
  // partner may be a dummy, which is tested further down.
  FBGEN_ASSERT(checked != RBF_TO_SOF_SKIP_CONV_DUMMY, "s2_checked_bit_index != RBF_TO_SOF_SKIP_CONV_DUMMY");

  // Whether the image bit of the record is set. The host's image counts, not the remapped copy.
  const auto image_bit = [&](const S4_SI& record) {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t which = 0;
    record.get_data(row, col, which);
    // Multiplied in 64 bits, as row times frame size can pass 32 bits: 70000 * 80000 is 5.6
    // billion.
    const std::uint64_t at = std::uint64_t{row} * m.image_frame_bits + col;
    FBGEN_ASSERT(col < m.image_frame_bits && at < m.image_bits, "S4_SI position < m_member.image_bits");
    return cvtl_get_bit(m.image_data, at);
  };
  while (first_cursor < list.size() && list[first_cursor].m_index < checked) {
    ++first_cursor;
  }
  if (first_cursor < list.size() && list[first_cursor].m_index == checked) {
    // The first record whose image bit is set decides, so the order of the records counts. If none
    // is set, the fallback is returned and the clear bit is not looked up at all.
    for (const S4_SI& record : list[first_cursor].m_records) {
      if (image_bit(record)) {
        std::uint32_t row = 0;
        std::uint32_t col = 0;
        std::uint32_t which = 0;
        const std::uint32_t result = record.get_data(row, col, which);
        // A result of 2 with which = 1 gives 8 | 2 | 1 = 0xB. Bit 0 is set in each code built
        // here, whereas PLAIN_CODES leaves the low two bits of a nibble clear.
        return static_cast<std::uint8_t>(((result * 4) & 0xC) | (1U << which) | 1);
      }
    }
    return code;
  }
  if (mgr_param().s4_second_bit == 0 || other == RBF_TO_SOF_SKIP_CONV_DUMMY) {
    return code;
  }
  while (second_cursor < list.size() && list[second_cursor].m_index < other) {
    ++second_cursor;
  }
  if (second_cursor < list.size() && list[second_cursor].m_index == other) {
    // Without the test, an entry for the clear bit is enough to give 0, the code of an empty pair.
    // With it, one of the entry's records must also have its image bit set.
    if (mgr_param().s4_second_bit_test == 0) {
      return 0;
    }
    if (std::ranges::any_of(list[second_cursor].m_records, image_bit)) {
      return 0;
    }
  }
  return code;
}
