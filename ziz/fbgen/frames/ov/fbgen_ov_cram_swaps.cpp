#include "frames/ov/fbgen_ov_cram_swaps.h"

#include <algorithm>

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_cram_frame_mgr");

namespace {

enum BIT_MOVE_KIND {
  EXCHANGE,  // the two bits
  COPY_TWO,  // a bit and the one after it
};

// Taken forward, a move goes from `from` to `to`; backward, the other way. Both are counted from the swap's position.
struct BIT_MOVE {
  BIT_MOVE_KIND kind;
  std::uint32_t from;
  std::uint32_t to;
};

// The moves of each kind of swap, in their forward order.
constexpr BIT_MOVE KIND_0[] = {{EXCHANGE, 1, 2}, {EXCHANGE, 2, 4}, {EXCHANGE, 3, 6}, {EXCHANGE, 5, 6}};
constexpr BIT_MOVE KIND_1[] = {{COPY_TWO, 3, 32}};
constexpr BIT_MOVE KIND_2[] = {{COPY_TWO, 0, 60}};
constexpr BIT_MOVE KIND_4[] = {{EXCHANGE, 0, 56}, {EXCHANGE, 1, 57}};
constexpr BIT_MOVE KIND_5[] = {{EXCHANGE, 0, 4}, {EXCHANGE, 1, 6}, {EXCHANGE, 2, 4},
                               {EXCHANGE, 3, 4}, {EXCHANGE, 4, 5}, {EXCHANGE, 5, 7}};
constexpr std::span<const BIT_MOVE> MOVES_BY_KIND[] = {KIND_0, KIND_1, KIND_2, {}, KIND_4, KIND_5};

void move_bits(std::uint8_t* bytes, std::uint32_t size, std::size_t position, const BIT_MOVE& move, bool forward) {
  const std::size_t from = position + move.from;
  const std::size_t to = position + move.to;
  FBGEN_ASSERT(std::max(from, to) + (move.kind == COPY_TWO ? 2 : 1) <= size, "swap_end <= dr_size");
  if (move.kind == EXCHANGE) {
    FBGEN_UTIL::swap_bits(bytes + from / 8, from % 8, bytes + to / 8, to % 8);
  } else {
    FBGEN_UTIL::bit_copy(bytes, forward ? from : to, bytes, forward ? to : from, 2);
  }
}

}  // namespace

void swap_dr_bits(std::uint8_t* bytes, std::uint32_t size, std::span<const FBGEN_OV_BIT_SWAP> table, bool forward) {
  for (const auto& [position, kind] : table) {
    const std::span<const BIT_MOVE> moves =
        kind < std::size(MOVES_BY_KIND) ? MOVES_BY_KIND[kind] : std::span<const BIT_MOVE>();
    for (std::size_t i = 0; i < moves.size(); ++i) {
      move_bits(bytes, size, position, moves[forward ? i : moves.size() - 1 - i], forward);
    }
  }
}
