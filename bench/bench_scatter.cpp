// The floor against which work on single bits is measured.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <tbb/parallel_for_each.h>

#include "bench_figures.h"

namespace {

// As on the large sample: 64 sectors of 2 Mbit, half of their bits placed, one in ten of those a 1.
constexpr std::size_t NUM_SECTORS = 64;
constexpr std::size_t SECTOR_BITS = std::size_t{2} << 20;
constexpr std::size_t PLACED_BITS = SECTOR_BITS / 2;
constexpr double DENSITY = 0.1;

struct SECTOR {
  std::vector<std::uint8_t> m_values = std::vector<std::uint8_t>(SECTOR_BITS / 8);
  std::vector<std::uint8_t> m_defined = std::vector<std::uint8_t>(SECTOR_BITS / 8);
};

// An entry is position << 1 | value. The order is random: neighbours in one byte would wait for each other's stores.
std::vector<std::uint32_t> make_table() {
  std::mt19937 random(1);
  std::bernoulli_distribution is_one(DENSITY);
  std::vector<std::uint32_t> table(SECTOR_BITS);
  std::iota(table.begin(), table.end(), 0);
  std::ranges::shuffle(table, random);
  table.resize(PLACED_BITS);
  for (std::uint32_t& entry : table) {
    entry = entry << 1 | (is_one(random) ? 1 : 0);
  }
  return table;
}

void scatter(const std::vector<std::uint32_t>& table, SECTOR& sector) {
  std::uint8_t* const values = sector.m_values.data();
  std::uint8_t* const defined = sector.m_defined.data();
  for (const std::uint32_t entry : table) {
    const std::uint32_t position = entry >> 1;
    values[position / 8] |= static_cast<std::uint8_t>((entry & 1) << (position % 8));
    defined[position / 8] |= static_cast<std::uint8_t>(1U << (position % 8));
  }
  benchmark::DoNotOptimize(values);
  benchmark::DoNotOptimize(defined);
}

void run_scatter(benchmark::State& state, bool on_all_cores) {
  static const std::vector<std::uint32_t> s_table = make_table();
  std::vector<SECTOR> sectors(NUM_SECTORS);
  const auto fill = [](SECTOR& sector) { scatter(s_table, sector); };
  for (auto _ : state) {
    if (on_all_cores) {
      tbb::parallel_for_each(sectors, fill);
    } else {
      std::ranges::for_each(sectors, fill);
    }
  }
  bench_count_items(state, NUM_SECTORS * PLACED_BITS);
}

}  // namespace

// Made on first use, as the measurements of other files may take turns with them from their static objects on.
BENCH_TIME& bench_scatter_time() {
  static BENCH_TIME s_one_thread("scatter", [](benchmark::State& state) { run_scatter(state, false); });
  return s_one_thread;
}

BENCH_TIME& bench_scatter_on_all_cores_time() {
  static BENCH_TIME s_all_cores("scatter_on_all_cores", [](benchmark::State& state) { run_scatter(state, true); });
  return s_all_cores;
}

BENCH_TIME bench_scatter_beside(const std::string& name) {
  return {"scatter_beside_" + name, [](benchmark::State& state) { run_scatter(state, false); }};
}
