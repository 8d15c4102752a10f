// From the CRAM images of a large device to predicted frames.

#include <cstdint>
#include <memory>

#include "bench_figures.h"
#include "bench_large_device.h"
#include "fbgen_iblock.h"
#include "msg_check.h"

namespace {

constexpr std::uint32_t SIDE = 8;

// The four-CNOC layout, where row history is tried as well as both libraries.
const FBGEN_MGR_PARAM SWITCHES{
    .skip_sector_headers = 1,
    .two_d_enables = FBGEN_2D_CRAM | FBGEN_2D_TARGETED,
    .four_cnoc_mode = 1,
    .cram_bbm_mode = 1,
    .cram_dr_mode = 0,
};

BENCH_TIME s_predict("predict", [](benchmark::State& state) {
  static const BENCH_LARGE_DEVICE s_device("predict_pcfs", NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK1, SIDE, SIDE);
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = s_device.make_generator(SWITCHES);
    state.ResumeTiming();
    const bool predicted = gen->do_all_blocks() && gen->get_2d_libs_size() > 0;
    msg_require(predicted, "No 2D libraries were built. %s", msg_last_error());
  }
  bench_count_items(state, s_device.bits_sent());
});

BENCH_TIME s_scatter = bench_scatter_beside("predict");
BENCH_TURNS s_turns{&s_predict, &s_scatter};

const BENCH_FIGURE PREDICT_VS_SCATTER("predict_vs_scatter", 2, [] { return s_turns.median_ratio(0, 1); });

}  // namespace
