// The design hashes, on the large sample.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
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

// The large sample's image, its CRAM all FILLER, of a project that asks for the CRAM hash. Made once: it writes the
// devices and reads them, which would otherwise come between the two times of each turn.
class HASHED_IMAGE {
 public:
  HASHED_IMAGE()
      : m_project(write_design()),
        m_type(vantor_create_itype_device(true, m_project.get_part_name())),
        m_image(m_type->create_idevice()) {
    m_image->set_project(m_project);
    POF_ISECTORS& sectors = *m_image->get_sectors();
    for (int index = 0; index < sectors.get_n_sectors(); ++index) {
      std::ranges::fill(sectors.get_sector(index).get_section(POF_SECTION_TYPE::CRAM)->bytes(), FILLER);
    }
  }

  ASM2_IDEVICE& image() { return *m_image; }

 private:
  static std::string write_design() {
    const std::string root = bench_folder() + "/hashes";
    sample_install_devices(root, {large_device()});
    fio_write_file(root + "/design",
                   "part: '" + large_device().m_parts.front().m_user_string + "' project { cram_hash: true }");
    return root + "/design";
  }

  HOST_PROJECT m_project;
  std::unique_ptr<ASM2_ITYPE_DEVICE> m_type;
  std::unique_ptr<ASM2_IDEVICE> m_image;
};

BENCH_TIME s_cram_hash("cram_hash", [](benchmark::State& state) {
  static HASHED_IMAGE s_image;
  for (auto _ : state) {
    msg_require(do_cram_hash(s_image.image()) != ASM2_HASH_PATTERN_A, "No CRAM hash was made");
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
