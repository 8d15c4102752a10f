#include "bench_large_device.h"

#include <random>

#include "bench_figures.h"
#include "cvtl_bits.h"
#include "fbgen_iblock.h"
#include "fio_sys.h"
#include "msg_check.h"
#include "stream_memories.h"

namespace {

constexpr double DENSITY = 0.1;

// 2 Mbit, nearly all in the narrow IP types that have libraries: those are the most work for each bit.
SAMPLE_CRAM_GEOMETRY large_cram() {
  SAMPLE_CRAM_GEOMETRY cram{.rows = 32, .frames_per_row = 32, .ip_types = {14}};
  for (int group = 0; group < 7; ++group) {
    cram.ip_types.insert(cram.ip_types.end(), {0, 1, 2, 3});
  }
  return cram;
}

}  // namespace

BENCH_LARGE_DEVICE::BENCH_LARGE_DEVICE(const std::string& name, NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device,
                                       std::uint32_t columns, std::uint32_t rows)
    : m_folder(bench_folder() + "/" + name),
      m_cram(large_cram()),
      m_columns(columns),
      m_pcfs(sample_core_pcfs(family, device, columns, rows, m_cram, {})),
      m_images(std::size_t{columns} * rows) {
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

std::size_t BENCH_LARGE_DEVICE::bits_sent() const {
  return m_images.size() * m_cram.rows * m_cram.frames_per_row * m_cram.frame_bits();
}

std::size_t BENCH_LARGE_DEVICE::image_bytes() const { return m_images.size() * m_cram.image_bits() / 8; }

FBGEN_IMBLOCK* BENCH_LARGE_DEVICE::sector(FBGEN_IGEN& gen, std::uint32_t image) const {
  const auto [x, y] = place(image);
  return gen.get_meta_block(std::string(STREAM_SECTOR_ARRAY), x, y);
}

std::unique_ptr<FBGEN_IGEN> BENCH_LARGE_DEVICE::make_generator(const FBGEN_MGR_PARAM& switches) const {
  std::unique_ptr<FBGEN_IGEN> gen(fbgen_get_factory()->create_generator());
  gen->set_family_pcf(m_folder + "/" + m_pcfs.family_file());
  gen->set_device_pcf(device_pcf());
  *gen->get_mgr_param() = switches;
  const bool loaded = gen->process_pcfs(false, false, false, nullptr, 0) == FBGEN_LOAD_OK;
  msg_require(loaded, "%s", msg_last_error());
  for (std::uint32_t i = 0; i < m_images.size(); ++i) {
    FBGEN_IGEN& sector_gen = *sector(*gen, i)->generator();
    sector_gen.get_block("CRAM", false)
        ->set_data(FBGEN_BLOCK_DATA_CRAM, m_images[i].data(), m_cram.image_bits(), nullptr);
  }
  return gen;
}
