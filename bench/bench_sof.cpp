// Writing and reading the plain SOF of the large sample.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "asm2_idevice.h"
#include "asm2_itype_device.h"
#include "bench_figures.h"
#include "fio_sys.h"
#include "msg_check.h"
#include "pof_sys.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

// Both measurements make a new file each time: some file systems flush one that replaces another.
class LARGE_IMAGE {
 public:
  // Installs the device before a type is made from its part's name. Each section is then filled,
  // and the same bytes are appended to m_raw, so both measurements move the same payload.
  LARGE_IMAGE() {
    const SAMPLE_DEVICE device = sample_large_orvik();
    sample_install_devices(bench_folder() + "/sof_devices", {device});
    m_type.reset(vantor_create_itype_device(true, device.m_parts.front().m_user_string.c_str()));
    m_image.reset(m_type->create_idevice());

    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(1);
    POF_ISECTORS& sectors = *m_image->get_sectors();
    for (int index = 0; index < sectors.get_n_sectors(); ++index) {
      for (const POF_SECTION_TYPE type : sectors.get_sector(index).get_sections()) {
        const std::span<std::uint8_t> bytes = sectors.get_sector(index).get_section(type)->bytes();
        std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
        m_raw.insert(m_raw.end(), bytes.begin(), bytes.end());
      }
    }
  }

  std::size_t get_num_bytes() const { return m_raw.size(); }

  void write_and_read_sof() {
    const FIO_PATH path(m_path);
    // The read goes back into the image that was just written, and is not tried when the write
    // fails.
    const bool is_done = m_image->write_sof(path) && m_image->read_sof(path);
    msg_require(is_done, "%s", msg_last_error());
    std::remove(m_path.c_str());
  }

  void write_and_read_raw_bytes() {
    char* const bytes = reinterpret_cast<char*>(m_raw.data());
    // The read below overwrites m_raw, which leaves nothing to compare with. The checksum taken
    // before the write stands for the old bytes.
    const uLong written_crc = crc32_z(0, m_raw.data(), m_raw.size());
    // The temporary stream closes the file at the end of this statement, so the next one finds it
    // complete. A failed write shows up there as a short read or a different checksum.
    std::ofstream(m_path, std::ios::binary).write(bytes, std::ssize(m_raw));
    const bool is_read = std::ifstream(m_path, std::ios::binary).read(bytes, std::ssize(m_raw)).good();
    msg_require(is_read && crc32_z(0, m_raw.data(), m_raw.size()) == written_crc, "The copy differs");
    std::remove(m_path.c_str());
  }

 private:
  std::string m_path = bench_folder() + "/large.sof";
  // Declared before the image that it creates, so it is destroyed after it.
  std::unique_ptr<ASM2_ITYPE_DEVICE> m_type;
  std::unique_ptr<ASM2_IDEVICE> m_image;
  std::vector<std::uint8_t> m_raw;
};

void measure(benchmark::State& state, void (LARGE_IMAGE::*operation)()) {
  // Built on the first call, ahead of the timed loop, and shared by both measurements.
  static LARGE_IMAGE s_image;
  for (auto _ : state) {
    (s_image.*operation)();
  }
  bench_count_items(state, s_image.get_num_bytes());
}

BENCH_TIME s_sof_io("sof_io", [](benchmark::State& state) { measure(state, &LARGE_IMAGE::write_and_read_sof); });
BENCH_TIME s_copy("file_copy", [](benchmark::State& state) { measure(state, &LARGE_IMAGE::write_and_read_raw_bytes); });

BENCH_TURNS s_io_turns{&s_sof_io, &s_copy};

const BENCH_FIGURE SOF_IO_VS_COPY("sof_io_vs_copy", 3, [] { return s_io_turns.median_ratio(0, 1); });

}  // namespace
