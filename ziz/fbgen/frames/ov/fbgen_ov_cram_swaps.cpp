#include "frames/ov/fbgen_ov_cram_swaps.h"

#include <algorithm>

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_cram_frame_mgr");

namespace {

enum ACTION {
  EXCHANGE,  // bits a and b
  COPY_TWO,  // from a and the bit after it to b, or back
};

// The bits are counted from the swap's position.
struct STEP {
  ACTION action;
  std::uint32_t a;
  std::uint32_t b;
};

constexpr STEP KIND_0[] = {{EXCHANGE, 1, 2}, {EXCHANGE, 2, 4}, {EXCHANGE, 3, 6}, {EXCHANGE, 5, 6}};
constexpr STEP KIND_1[] = {{COPY_TWO, 3, 32}};
constexpr STEP KIND_2[] = {{COPY_TWO, 0, 60}};
constexpr STEP KIND_4[] = {{EXCHANGE, 0, 56}, {EXCHANGE, 1, 57}};
constexpr STEP KIND_5[] = {{EXCHANGE, 0, 4}, {EXCHANGE, 1, 6}, {EXCHANGE, 2, 4},
                           {EXCHANGE, 3, 4}, {EXCHANGE, 4, 5}, {EXCHANGE, 5, 7}};
constexpr std::span<const STEP> PATTERNS[] = {KIND_0, KIND_1, KIND_2, {}, KIND_4, KIND_5};

void take_step(std::uint8_t* bytes, std::uint32_t size, std::size_t position, const STEP& step, bool forward) {
  const std::size_t a = position + step.a;
  const std::size_t b = position + step.b;
  FBGEN_ASSERT(std::max(a, b) + (step.action == COPY_TWO ? 2 : 1) <= size, "swap_end <= dr_size");
  if (step.action == EXCHANGE) {
    FBGEN_UTIL::swap_bits(bytes + a / 8, a % 8, bytes + b / 8, b % 8);
  } else {
    FBGEN_UTIL::bit_copy(bytes, forward ? a : b, bytes, forward ? b : a, 2);
  }
}

}  // namespace

void swap_dr_bits(std::uint8_t* bytes, std::uint32_t size, std::span<const FBGEN_OV_BIT_SWAP> table, bool forward) {
  for (const auto& [position, kind] : table) {
    const std::span<const STEP> steps = kind < std::size(PATTERNS) ? PATTERNS[kind] : std::span<const STEP>();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      take_step(bytes, size, position, steps[forward ? i : steps.size() - 1 - i], forward);
    }
  }
}
