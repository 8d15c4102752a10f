// The design hashes, on the large sample.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <openssl/sha.h>

#include "asm2_idevice.h"
#include "asm2_itype_device.h"
#include "assemble/asm2_all_assemble_hashes.h"
#include "bench_figures.h"
#include "fio_output_file.h"
#include "host_project.h"
#include "msg_check.h"
#include "pof_sys.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

// Bytes that were never written would all be read from one page of zeros.
constexpr std::uint8_t FILLER = 0x5A;

const SAMPLE_DEVICE& large_device() {
  static const SAMPLE_DEVICE s_device = sample_large_orvik();
  return s_device;
}

std::size_t cram_bytes() {
  const SAMPLE_DEVICE& device = large_device();
  return device.m_sectors.size() * device.sector_type("default").find_section(SAMPLE_KIND::CRAM)->get_num_bytes();
}

BENCH_TIME s_cram_hash("cram_hash", [](benchmark::State& state) {
  const std::string root = bench_folder() + "/hashes";
  sample_install_devices(root, {large_device()});
  fio_write_file(root + "/design",
                 "part: '" + large_device().m_parts.front().m_user_string + "' project { cram_hash: true }");
  HOST_PROJECT project(root + "/design");
  const std::unique_ptr<ASM2_ITYPE_DEVICE> type(vantor_create_itype_device(true, project.get_part_name()));
  const std::unique_ptr<ASM2_IDEVICE> image(type->create_idevice());
  image->set_project(project);
  POF_ISECTORS& sectors = *image->get_sectors();
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    std::ranges::fill(sectors.get_sector(index).get_section(POF_SECTION_TYPE::CRAM)->bytes(), FILLER);
  }

  for (auto _ : state) {
    msg_require(do_cram_hash(*image) != ASM2_HASH_PATTERN_A, "No CRAM hash was made");
  }
  bench_count_items(state, cram_bytes());
});

BENCH_TIME s_sha256("sha256", [](benchmark::State& state) {
  const std::vector<std::uint8_t> bytes(cram_bytes(), FILLER);
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(SHA256(bytes.data(), bytes.size(), digest.data()));
  }
  bench_count_items(state, bytes.size());
});

BENCH_TURNS s_hash_turns{&s_cram_hash, &s_sha256};

const BENCH_FIGURE HASHES_VS_SHA256("hashes_vs_sha256", 1.3, [] { return s_hash_turns.median_ratio(0, 1); });

}  // namespace
