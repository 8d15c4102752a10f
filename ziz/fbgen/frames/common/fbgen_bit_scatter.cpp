/*
 * Copies chosen bits of an image row to their places in a frame. Moves entered with add go to a
 * table indexed by source bit, or to a list of strays when the table has no room for them. For
 * each row, apply walks the set bits through the table and then tests every stray. Bits are only
 * ever set, so the caller must clear the frame first.
 */
#include "frames/common/fbgen_bit_scatter.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_cram_common");

FBGEN_BIT_SCATTER::FBGEN_BIT_SCATTER(std::uint32_t row_bits, std::uint64_t frame_bits, OVERFLOW_REPORT report_overflow)
    : m_frame_bits(frame_bits),
      m_report_overflow(report_overflow),
      m_targets(row_bits),
      m_mapped(cvtl_ceil_div(std::size_t{row_bits}, FBGEN_WORD_BITS)) {
  // The table keeps targets in 32 bits, so this bound makes the cast in add lossless.
  FBGEN_ASSERT(frame_bits <= std::numeric_limits<std::uint32_t>::max(), "frame_bits <= 0xFFFFFFFF");
}

void FBGEN_BIT_SCATTER::add(std::int64_t source, std::uint64_t target) {
  // The table has one slot for each source: after 5 to 10, a move 5 to 20 becomes a stray.
  if (source >= 0 && std::cmp_less(source, m_targets.size()) && target < m_frame_bits) {
    const auto bit = static_cast<std::size_t>(source);
    std::uint64_t& mapped = m_mapped[bit / FBGEN_WORD_BITS];
    const std::uint64_t flag = std::uint64_t{1} << bit % FBGEN_WORD_BITS;
    if ((mapped & flag) == 0) {
      mapped |= flag;
      m_targets[bit] = static_cast<std::uint32_t>(target);
      return;
    }
  }
  m_strays.push_back({source, target});
}

void FBGEN_BIT_SCATTER::apply(const std::uint8_t* image, std::uint64_t image_bits, std::uint64_t row_start,
                              std::uint8_t* frame) const {
  const std::size_t row_bits = m_targets.size();
  FBGEN_ASSERT(row_start + row_bits <= image_bits, "row_start + row_bits <= image_bits");
  const std::uint32_t* targets = m_targets.data();
  std::size_t done = 0;
  for (const std::uint64_t mapped : m_mapped) {
    // Without the mask, a set bit that has no entry would follow its zeroed slot and set bit 0 of
    // the frame.
    std::uint64_t word = fbgen_read_bits(image, row_start + done, std::min(FBGEN_WORD_BITS, row_bits - done)) & mapped;
    for (; word != 0; word &= word - 1) {
      const std::uint32_t target = targets[done + static_cast<std::size_t>(std::countr_zero(word))];
      frame[target / 8] |= static_cast<std::uint8_t>(1U << target % 8);
    }
    done += FBGEN_WORD_BITS;
  }
  apply_strays(image, image_bits, row_start, frame);
}

void FBGEN_BIT_SCATTER::apply_strays(const std::uint8_t* image, std::uint64_t image_bits, std::uint64_t row_start,
                                     std::uint8_t* frame) const {
  for (const auto& [source, target] : m_strays) {
    // A source before the image wraps round to one far behind it.
    const std::uint64_t source_bit = row_start + static_cast<std::uint64_t>(source);
    FBGEN_ASSERT(source_bit < image_bits, "source_bit < image_bits");
    if (cvtl_get_bit(image, source_bit)) {
      if (target >= m_frame_bits) {
        // This must not return, or the write below would land outside the frame.
        m_report_overflow(target, m_frame_bits);
      }
      cvtl_set_bit(frame, target);
    }
  }
}
