#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A bit map turned inside out, so that building a frame costs a step for each set bit of its row and not for each bit.
//
// The map says which bit of a row each bit of a frame takes. It is entered once, and then applied to any number of
// rows.
class FBGEN_BIT_SCATTER {
 public:
  // Called with a target that the frame does not have. It must not return.
  using OVERFLOW_REPORT = void (*)(std::uint64_t target, std::uint64_t frame_bits);

  FBGEN_BIT_SCATTER(std::uint32_t row_bits, std::uint64_t frame_bits, OVERFLOW_REPORT report_overflow);

  // Has bit `target` of a frame take the bit `source` places from the start of its row. A source may serve several
  // targets, and may lie in another row. A target beyond the frame is reported only when its source is set.
  void add(std::int64_t source, std::uint64_t target);

  // Sets the bits of `frame` whose sources are set, for the row that starts at bit `row_start`. A source outside the
  // image is an internal error.
  void apply(const std::uint8_t* image, std::uint64_t image_bits, std::uint64_t row_start, std::uint8_t* frame) const;

 private:
  struct MOVE {
    std::int64_t source;
    std::uint64_t target;
  };

  void apply_strays(const std::uint8_t* image, std::uint64_t image_bits, std::uint64_t row_start,
                    std::uint8_t* frame) const;

  std::uint64_t m_frame_bits;
  OVERFLOW_REPORT m_report_overflow;
  std::vector<std::uint32_t> m_targets;  // by bit of the row
  std::vector<std::uint64_t> m_mapped;   // which bits of the row have an entry there
  std::vector<MOVE> m_strays;            // the rare moves that the table cannot hold
};
