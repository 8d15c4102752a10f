// From a design to its bits, on the large sample.

#include <memory>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asm2_iscripting0.h"
#include "asm2_itype_device.h"
#include "asmmdb_registry.h"
#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_bcm_assemble.h"
#include "bench_devices.h"
#include "bench_figures.h"
#include "design.pb.h"
#include "host_project.h"
#include "pb_sys.h"
#include "put_sys.h"
#include "sample_designs.h"
#include "sample_devices.h"

namespace {

// The large design, loaded, on a square of `edge` by `edge` sectors.
class LARGE_DESIGN {
 public:
  explicit LARGE_DESIGN(int edge)
      : m_device(sample_large_orvik(edge, edge)), m_devices("assemble" + std::to_string(edge), {m_device}) {
    const std::string path = m_devices.root() + "/large.design";
    m_devices.use();
    pb_write_file(path, sample_large_design(m_device));
    m_project = std::make_unique<HOST_PROJECT>(path, m_devices.root() + "/large.sof");
  }

  HOST_PROJECT& use() {
    m_devices.use();
    return *m_project;
  }

  std::size_t placed_bits() const { return m_device.m_sectors.size() * SAMPLE_LARGE_DESIGN_BITS_PER_SECTOR; }

  std::size_t image_bytes() const {
    return m_device.m_sectors.size() * m_device.sector_type("default").find_section(SAMPLE_KIND::CRAM)->get_num_bytes();
  }

 private:
  SAMPLE_DEVICE m_device;
  BENCH_DEVICES m_devices;
  std::unique_ptr<HOST_PROJECT> m_project;
};

template <int EDGE>
LARGE_DESIGN& large_design() {
  static LARGE_DESIGN s_design(EDGE);
  return s_design;
}

// Each iteration fills an empty image. 0 threads stands for all cores.
void run_bcm_step(benchmark::State& state, LARGE_DESIGN& design, int threads) {
  HOST_PROJECT& project = design.use();
  const std::unique_ptr<ASM2_ITYPE_DEVICE> type(vantor_create_itype_device(true, project.get_part_name()));
  const std::unique_ptr<ASM2_IINSTANCE> instance(
      vantor_create_iinstance(*asmmdb_get_type_factory_registry().get_type_factory(type->get_device_name())));
  ASMM_IINSTANCE& model = *instance->get_asmm_iinstance();
  const auto control = vantor_create_iassemble_control(model, type->get_device_name());

  PUT_PROCESSOR_MANAGER::set_max_threads(threads);
  std::unique_ptr<ASM2_IDEVICE> image;
  for (auto _ : state) {
    state.PauseTiming();
    image.reset(type->create_idevice());
    ASMM_IDEVICE& device = image->get_asmm_idevice(model);
    state.ResumeTiming();

    vantor_create_ibcm_assemble(model, *instance->get_iconvert_dbcm(), ASM2_IBCM_ASSEMBLE::A2B)
        ->assemble(*control, project.get_dbcm_chip(), project.get_dbcm_device(), device, project.get_pr_partitions(),
                   nullptr);
  }
  PUT_PROCESSOR_MANAGER::set_max_threads(0);
  bench_count_items(state, design.placed_bits());
}

// It includes the loading of the device's database.
double memory_per_image_byte() {
  LARGE_DESIGN design(8);
  HOST_PROJECT& project = design.use();
  const double growth = bench_peak_growth([&] { asm2_get_iscripting0()->open_project(project); });
  asm2_get_iscripting0()->cleanup();
  return growth / static_cast<double>(design.image_bytes());
}

BENCH_TIME s_one_thread("bcm_step", [](benchmark::State& state) { run_bcm_step(state, large_design<8>(), 1); });
BENCH_TIME s_all_cores("bcm_step_on_all_cores",
                       [](benchmark::State& state) { run_bcm_step(state, large_design<8>(), 0); });
BENCH_TIME s_quarter("bcm_step_16_sectors", [](benchmark::State& state) { run_bcm_step(state, large_design<4>(), 1); });
BENCH_IN_CHILD s_memory("assemble_peak_per_image_byte", memory_per_image_byte, 1);

// Each pair that a figure divides comes one after the other in a turn: the step on a quarter of the sample and on all
// of it, that and the floor on one thread, the floor on all cores, and the step on all cores.
BENCH_TURNS s_parallel_turns{&s_quarter, &s_one_thread, &bench_scatter_time(), &bench_scatter_on_all_cores_time(),
                             &s_all_cores};

const BENCH_FIGURE VS_SCATTER("assemble_vs_scatter", 8, [] { return s_parallel_turns.median_ratio(1, 2); });

const BENCH_FIGURE PARALLEL_LOSS("assemble_parallel_loss", 1.35, [] {
  return s_parallel_turns.median_of(
      [](const std::vector<double>& times) { return (times[2] / times[3]) / (times[1] / times[4]); });
});
const BENCH_FIGURE GROWTH("assemble_growth", 1.2, [] { return s_parallel_turns.median_ratio(1, 0); });
const BENCH_FIGURE MEMORY("assemble_memory", 3.5, [] { return s_memory.median(); });

}  // namespace
