// The bit copy and the CRCs of the bitstream generator, against the plain library forms of the same work.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <zlib.h>

#include "bench_figures.h"
#include "util/fbgen_util.h"

namespace {

constexpr std::size_t BYTES = 8 << 20;

// Random bytes, and room behind them for a copy that starts at an odd bit.
const std::vector<std::uint8_t>& source() {
  static const std::vector<std::uint8_t> s_bytes = [] {
    std::vector<std::uint8_t> bytes(BYTES + 1);
    std::mt19937 random(5);
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
    return bytes;
  }();
  return s_bytes;
}

BENCH_TIME s_memcpy("memcpy", [](benchmark::State& state) {
  std::vector<std::uint8_t> target(BYTES + 1);
  for (auto _ : state) {
    std::memcpy(target.data(), source().data(), BYTES);
    benchmark::ClobberMemory();
  }
  bench_count_items(state, BYTES);
});

// Neither end lies on a byte, and the two offsets differ.
BENCH_TIME s_bit_copy("bit_copy", [](benchmark::State& state) {
  std::vector<std::uint8_t> target(BYTES + 1);
  for (auto _ : state) {
    FBGEN_UTIL::bit_copy(source().data(), 3, target.data(), 5, 8 * BYTES);
    benchmark::ClobberMemory();
  }
  bench_count_items(state, BYTES);
});

BENCH_TIME s_zlib_crc32("zlib_crc32", [](benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, source().data(), BYTES));
  }
  bench_count_items(state, BYTES);
});

BENCH_TIME s_crc16("crc16", [](benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(FBGEN_UTIL::calculate_crc16(source().data(), 0, 8 * BYTES, FBGEN_CRC16_START));
  }
  bench_count_items(state, BYTES);
});

// The form that hashes the rows of the 2D engine.
BENCH_TIME s_lsb_crc32("lsb_crc32", [](benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FBGEN_UTIL::lsb_calculate_crc32(source().data(), 0, 8 * BYTES, 0xFFFFFFFF, FBGEN_EDCRC_POLY_LSB));
  }
  bench_count_items(state, BYTES);
});

// The form of the error-detection words.
BENCH_TIME s_msb_crc32("msb_crc32", [](benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(FBGEN_UTIL::msb_calculate_crc32(source().data(), 0, 8 * BYTES, 0, FBGEN_EDCRC_POLY_MSB));
  }
  bench_count_items(state, BYTES);
});

BENCH_TURNS s_copy_turns{&s_memcpy, &s_bit_copy};
BENCH_TURNS s_crc_turns{&s_zlib_crc32, &s_crc16, &s_lsb_crc32, &s_msb_crc32};

const BENCH_FIGURE BIT_COPY_VS_MEMCPY("bit_copy_vs_memcpy", 8, [] { return s_copy_turns.median_ratio(1, 0); });
const BENCH_FIGURE CRC_VS_ZLIB("crc_vs_zlib", 5, [] {
  return s_crc_turns.median_of([](const std::vector<double>& times) {
    return std::max({times[1], times[2], times[3]}) / times[0];
  });
});

}  // namespace
