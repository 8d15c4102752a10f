// From the CRAM images of a large device to predicted frames.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "cvtl_bits.h"
#include "fbgen_iblock.h"
#include "fbgen_igen.h"
#include "fio_sys.h"
#include "msg_check.h"
#include "pcf/sample_core_pcf.h"

namespace {

constexpr std::uint32_t SIDE = 8;
constexpr double DENSITY = 0.1;

// The four-CNOC layout, where row history is tried as well as both libraries.
const FBGEN_MGR_PARAM SWITCHES{
    .skip_sector_headers = 1,
    .two_d_enables = FBGEN_2D_CRAM | FBGEN_2D_TARGETED,
    .four_cnoc_mode = 1,
    .cram_bbm_mode = 1,
    .cram_dr_mode = 0,
};

// 2 Mbit, nearly all in the narrow IP types that have libraries: those are the most work for each bit.
SAMPLE_CRAM_GEOMETRY large_cram() {
  SAMPLE_CRAM_GEOMETRY cram{.rows = 32, .frames_per_row = 32, .ip_types = {14}};
  for (int group = 0; group < 7; ++group) {
    cram.ip_types.insert(cram.ip_types.end(), {0, 1, 2, 3});
  }
  return cram;
}

class LARGE_DEVICE {
 public:
  LARGE_DEVICE() {
    msg_require(FIO_FILE_SYSTEM::mkdir(m_folder) == 0, "Cannot make %s", m_folder);
    m_pcfs.write(m_folder);
    std::mt19937 random(1);
    std::geometric_distribution<std::size_t> gap(DENSITY);
    for (std::vector<std::uint8_t>& image : m_images) {
      image.resize(m_cram.image_bits() / 8);
      for (std::size_t bit = gap(random); bit < 8 * image.size(); bit += 1 + gap(random)) {
        cvtl_set_bit(image.data(), bit);
      }
    }
  }

  std::size_t bits_sent() const { return m_images.size() * m_cram.rows * m_cram.frames_per_row * m_cram.frame_bits(); }

  // Loaded, and with an image in every sector.
  std::unique_ptr<FBGEN_IGEN> make_generator() const {
    std::unique_ptr<FBGEN_IGEN> gen(fbgen_get_factory()->create_generator());
    gen->set_family_pcf(m_folder + "/" + m_pcfs.family_file());
    gen->set_device_pcf(m_folder + "/" + m_pcfs.device_file());
    *gen->get_mgr_param() = SWITCHES;
    const bool loaded = gen->process_pcfs(false, false, false, nullptr, 0) == FBGEN_LOAD_OK;
    msg_require(loaded, "%s", msg_last_error());
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
      FBGEN_IGEN& sector = *gen->get_meta_block("SECTOR_ARRAY", i % SIDE, i / SIDE)->generator();
      *sector.get_mgr_param() = SWITCHES;
      sector.get_block("CRAM", false)
          ->set_data(FBGEN_BLOCK_DATA_CRAM, m_images[i].data(), m_cram.image_bits(), nullptr);
    }
    return gen;
  }

 private:
  std::string m_folder = bench_folder() + "/predict_pcfs";
  SAMPLE_CRAM_GEOMETRY m_cram = large_cram();
  SAMPLE_PCF_SET m_pcfs = sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK1, SIDE, SIDE, m_cram, {});
  std::vector<std::vector<std::uint8_t>> m_images{SIDE * SIDE};
};

BENCH_TIME s_predict("predict", [](benchmark::State& state) {
  static const LARGE_DEVICE s_device;
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = s_device.make_generator();
    state.ResumeTiming();
    const bool predicted = gen->do_all_blocks() && gen->get_2d_libs_size() > 0;
    msg_require(predicted, "No 2D libraries were built. %s", msg_last_error());
  }
  bench_count_items(state, s_device.bits_sent());
});

const BENCH_FIGURE PREDICT_VS_SCATTER("predict_vs_scatter", 2, [] { return s_predict.median() / bench_scatter(); });

}  // namespace
