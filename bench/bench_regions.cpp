// Partial reconfiguration on a quarter of the large sample: four PR partitions, verified against a base revision.

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asm2_itype_device.h"
#include "asmmdb_registry.h"
#include "bench_devices.h"
#include "bench_figures.h"
#include "design.pb.h"
#include "fio_sys.h"
#include "host_project.h"
#include "msg_check.h"
#include "pb_sys.h"
#include "put_sys.h"
#include "sample_designs.h"
#include "sample_devices.h"
#include "ziz_digest.h"

namespace {

// Sectors along each side: 4 * 4 = 16 sectors, so four for each partition.
constexpr int EDGE = 4;
constexpr int PARTITIONS = 4;

// The sectors take turns: sector k lies in partition k modulo four, the static region being partition 0.
void add_partitions(PB::DESIGN& design, bool verified) {
  // All partitions have to exist before the second loop, which reaches them by index.
  for (int index = 0; index < PARTITIONS; ++index) {
    PB::DESIGN::PARTITION& partition = *design.mutable_pr()->add_partition();
    partition.set_name(index == 0 ? "static" : "region" + std::to_string(index));
    // Only the verified design names the base's files; in the base's own design the static
    // partition gets no revision at all.
    if (index == 0 && verified) {
      partition.mutable_revision()->set_base_msf_path("base/top.static.msf");
      partition.mutable_revision()->set_base_sof_path("base/top.sof");
    } else if (index != 0) {
      // The index in the low half gives each region an ID of its own: region2 gets
      // 0xFFFFFFFF00000002.
      partition.mutable_revision()->add_pr_bitstream_id(0xFFFFFFFF00000000ULL | static_cast<std::uint64_t>(index));
    }
  }
  for (int sector = 0; sector < design.sector_size(); ++sector) {
    for (const PB::DESIGN::INSTANCE& instance : design.sector(sector).instance()) {
      // Sector 5 goes to partition 5 % 4 = 1, "region1", with all its instances, so each instance
      // is listed in one partition.
      design.mutable_pr()->mutable_partition(sector % PARTITIONS)->add_block(instance.uid());
    }
  }
}

// One project and one instance, whose images each iteration assembles afresh.
class ASSEMBLY {
 public:
  // The folder comes first: it creates the root that the design file is written to, and it is
  // where the project's top.sof belongs. The type factory is looked up by device name, so the
  // devices must be in use before this runs.
  ASSEMBLY(const std::string& root, const std::string& name, const PB::DESIGN& design) {
    std::filesystem::create_directories(root + '/' + name);
    pb_write_file(root + '/' + name + ".design", design);
    m_project = std::make_unique<HOST_PROJECT>(root + '/' + name + ".design", root + '/' + name + "/top.sof");
    m_type.reset(vantor_create_itype_device(true, m_project->get_part_name()));
    m_instance.reset(
        vantor_create_iinstance(*asmmdb_get_type_factory_registry().get_type_factory(m_type->get_device_name())));
  }

  std::unique_ptr<ASM2_IDEVICE> assemble() {
    // A new image for each call, owned by the caller, so no bits carry over from the last one. It
    // needs its project before it is assembled.
    std::unique_ptr<ASM2_IDEVICE> image(m_type->create_idevice());
    image->set_project(*m_project);
    msg_require(m_instance->assemble_to_bits(*m_project, *image), "%s", msg_last_error());
    return image;
  }

 private:
  std::unique_ptr<HOST_PROJECT> m_project;
  std::unique_ptr<ASM2_ITYPE_DEVICE> m_type;
  std::unique_ptr<ASM2_IINSTANCE> m_instance;
};

class REGIONS_BENCH {
 public:
  // m_devices is built from m_device, which therefore has to stay declared above it.
  REGIONS_BENCH() : m_device(sample_large_orvik(EDGE, EDGE)), m_devices("regions", {m_device}) {
    m_devices.use();
    const PB::DESIGN plain = sample_large_design(m_device);
    m_plain = std::make_unique<ASSEMBLY>(root(), "plain", plain);

    PB::DESIGN base = plain;
    add_partitions(base, false);
    // The base is needed only for the files it leaves in its folder, so it is assembled once and
    // dropped. Its top.sof has to be written before the verified revision is assembled against it.
    ASSEMBLY base_assembly(root(), "base", base);
    const std::unique_ptr<ASM2_IDEVICE> image = base_assembly.assemble();
    msg_require(image->write_sof(FIO_PATH(root() + "/base/top.sof")), "%s", msg_last_error());

    PB::DESIGN verified = plain;
    add_partitions(verified, true);
    m_verified = std::make_unique<ASSEMBLY>(root(), "verified", verified);
  }

  ASSEMBLY& plain() {
    // The constructor runs only once, so each accessor puts these devices in use again for the run
    // that follows.
    m_devices.use();
    return *m_plain;
  }
  ASSEMBLY& verified() {
    m_devices.use();
    return *m_verified;
  }

  // The bytes of the mask files that the verified revision writes.
  std::size_t mask_file_bytes() const {
    // Counts what is in the folder now, so the verified revision must have been assembled before.
    // The .sof is left out, as it is no mask file.
    std::size_t bytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(root() + "/verified")) {
      if (file.path().extension() != ".sof") {
        bytes += file.file_size();
      }
    }
    return bytes;
  }

  const std::string& root() const { return m_devices.root(); }

 private:
  SAMPLE_DEVICE m_device;
  BENCH_DEVICES m_devices;
  std::unique_ptr<ASSEMBLY> m_plain;
  std::unique_ptr<ASSEMBLY> m_verified;
};

REGIONS_BENCH& regions_bench() {
  // Made on the first call, not at program start, so a run of other figures does not assemble the
  // base. The benchmarks call this ahead of their loops, which keeps it untimed.
  static REGIONS_BENCH s_bench;
  return s_bench;
}

BENCH_TIME s_with_regions("assemble_with_four_pr_regions", [](benchmark::State& state) {
  ASSEMBLY& assembly = regions_bench().verified();
  for (auto _ : state) {
    benchmark::DoNotOptimize(assembly.assemble());
  }
});

BENCH_TIME s_without_regions("assemble_without_regions_on_one_thread", [](benchmark::State& state) {
  ASSEMBLY& assembly = regions_bench().plain();
  // The limit holds for this benchmark alone: the 0 after the loop takes it back, as
  // s_with_regions sets none of its own and would otherwise run on one thread in later turns.
  PUT_PROCESSOR_MANAGER::set_max_threads(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(assembly.assemble());
  }
  PUT_PROCESSOR_MANAGER::set_max_threads(0);
});

// The floor of the files' own cost: their bytes hashed, written and read back, raw.
BENCH_TIME s_raw_files("hash_write_read_mask_bytes", [](benchmark::State& state) {
  REGIONS_BENCH& bench = regions_bench();
  // Writes the mask files in case no other benchmark has done so yet; only their size is wanted,
  // so the image is dropped.
  static_cast<void>(bench.verified().assemble());
  const std::vector<std::uint8_t> bytes(bench.mask_file_bytes(), 0x5A);
  const std::string path = bench.root() + "/raw";
  std::vector<char> back(bytes.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZIZ_COMMON::get_block_sha(bytes.data(), bytes.size(), ZIZ_SHA384_BYTES));
    // The stream is a temporary that closes at the end of this statement, so all bytes are handed
    // over before the next one reads them back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ifstream(path, std::ios::binary).read(back.data(), static_cast<std::streamsize>(back.size()));
    benchmark::DoNotOptimize(back.data());
  }
});

BENCH_TURNS s_regions_turns{&s_with_regions, &s_without_regions, &s_raw_files};

// The indexes follow the order in s_regions_turns. The ratio is taken within each turn, then the
// median of the ratios: times of 3, 1.5 and 0.5 give 3 / (1.5 + 0.5) = 1.5, within the bound of 2.
const BENCH_FIGURE REGIONS_VS_FLOOR("regions_vs_floor", 2, [] {
  return s_regions_turns.median_of([](const std::vector<double>& times) { return times[0] / (times[1] + times[2]); });
});

}  // namespace
