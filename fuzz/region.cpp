// The region road of the converter: the masks of a PMSF, made from the fuzzer's bytes in the form of region_form.h,
// to the partial bitstream of a sample SOF whose bits the same bytes may change. The PMSF holds the SOF's bits under
// its masks, as the assembly writes them, so that an input reaches the frames rather than a refusal. The file reader
// has its own target (container).
//
// The devices, ostrel, each part's SOF and its empty PMSF are made once. An input changes only the bits of its runs,
// and puts them back after its conversion. The converter loads the parameter files for each bitstream, as the host
// does.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

#include "convert.h"
#include "convert_sof.h"
#include "dev_format_files.h"
#include "dev_sys.h"
#include "fuzz_support.h"
#include "gen_paths.h"
#include "msg_check.h"
#include "pof_io.h"
#include "region_form.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

constexpr std::array PARTS{"OV7A1", "BK6A1"};  // the plain layout, and the four-CNOC one
constexpr std::array PREDICTIONS{STREAM_PREDICTION::NONE, STREAM_PREDICTION::ROWS, STREAM_PREDICTION::TARGETED,
                                 STREAM_PREDICTION::ROWS};

std::unique_ptr<POF_IPROTOBUF> read_format(const std::string& part, POF_FILE_KIND kind) {
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM device = parts.get_device_of(dstr_get_dev_part_enum_by_string(part));
  return dev_read_format_file(dstr_get_debug_string(device), kind);
}

void write_container(const POF_ISECTORS& sectors, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(file));
  msg_require(static_cast<bool>(pof_get_io_factory()->write(*transport, sectors, nullptr)), "Cannot write %s", path);
}

// A part's SOF, with random CRAM and ERAM in every CORE sector, read back as the converter reads it; and a PMSF of
// that part, whose masks are empty between inputs.
struct DEVICE {
  std::string m_part;
  std::unique_ptr<POF_IPROTOBUF> m_pmsf_format;
  CONVERT_SOF m_sof;
  std::unique_ptr<POF_ISECTORS> m_region;
  std::vector<FUZZ_MASKED> m_masks;
};

DEVICE make_device(const std::string& part) {
  const std::unique_ptr<POF_IPROTOBUF> format = read_format(part, POF_FILE_KIND::SOF);
  const std::unique_ptr<POF_ISECTORS> sof(pof_get_io_factory()->create_sectors(*format));
  sof->set_device(part);
  std::mt19937 random(7);
  for (int index = 0; index < sof->get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = sof->get_sector(index);
    for (const FUZZ_MEMORY& memory : FUZZ_MEMORIES) {
      POF_ISECTION* section =
          sector.get_type().get_id().get_type() == POF_SECTOR_TYPE::CORE ? sector.get_section(memory.m_bits) : nullptr;
      if (section != nullptr) {
        std::ranges::generate(section->bytes(), [&] { return static_cast<std::uint8_t>(random()); });
      }
    }
  }
  const std::string path = fuzz_folder() + "/" + part + ".sof";
  write_container(*sof, path);
  DEVICE device{
      .m_part = part, .m_pmsf_format = read_format(part, POF_FILE_KIND::PMSF), .m_sof = convert_read_sof(path)};
  device.m_region.reset(pof_get_io_factory()->create_sectors(*device.m_pmsf_format));
  device.m_region->set_device(part);
  device.m_region->set_region("fuzzed");
  device.m_masks = fuzz_masks_of(*device.m_region, device.m_sof);
  msg_require(!device.m_masks.empty(), "The PMSF of %s has no mask of a CORE sector", part);
  return device;
}

std::vector<DEVICE>& devices() {
  static std::vector<DEVICE> s_devices;
  return s_devices;
}

// Sets the mask bits of a run, or flips the SOF's.
void apply(const FUZZ_RUN& run) {
  POF_ISECTION& section = run.m_flips_sof ? *run.m_masked->m_sof_bits : *run.m_masked->m_mask;
  for (std::uint64_t bit = run.m_first; bit < run.m_end; ++bit) {
    cvtl_set_bit(section.get_data(), bit, !run.m_flips_sof || !cvtl_get_bit(section.get_data(), bit));
  }
}

// The bytes of the run's memories that it may have changed.
std::pair<std::size_t, std::size_t> bytes_of(const FUZZ_RUN& run) {
  const std::size_t size = std::min({run.m_masked->m_mask->bytes().size(), run.m_masked->m_bits->bytes().size(),
                                     run.m_masked->m_sof_bits->bytes().size()});
  return {std::min<std::size_t>(run.m_first / 8, size), std::min<std::size_t>(cvtl_bytes_for_bits(run.m_end), size)};
}

// The PMSF's copy of the SOF's bits under its masks, where a run may have changed either.
void copy_sof_bits(const FUZZ_RUN& run) {
  const auto [first, end] = bytes_of(run);
  const std::span<const std::uint8_t> mask = run.m_masked->m_mask->bytes();
  const std::span<const std::uint8_t> sof_bits = run.m_masked->m_sof_bits->bytes();
  const std::span<std::uint8_t> bits = run.m_masked->m_bits->bytes();
  for (std::size_t k = first; k < end; ++k) {
    bits[k] = static_cast<std::uint8_t>(mask[k] & sof_bits[k]);
  }
}

// Puts the run's bits back as they were before the input: the PMSF empty, the SOF as made.
void undo(const FUZZ_RUN& run) {
  if (run.m_flips_sof) {
    apply(run);
    return;
  }
  const auto [first, end] = bytes_of(run);
  std::fill(run.m_masked->m_mask->bytes().begin() + static_cast<std::ptrdiff_t>(first),
            run.m_masked->m_mask->bytes().begin() + static_cast<std::ptrdiff_t>(end), 0);
  std::fill(run.m_masked->m_bits->bytes().begin() + static_cast<std::ptrdiff_t>(first),
            run.m_masked->m_bits->bytes().begin() + static_cast<std::ptrdiff_t>(end), 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sample_install_devices(fuzz_folder() + "/devices", sample_devices());
  // The converter loads ostrel for each bitstream and lets it go after. Held here, it stays loaded, and so do the
  // fuzzer's counters in it.
  const std::string ostrel = gen_get_corvane_path() + "/lib/libostrel.so";
  msg_require(dlopen(ostrel.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr, "Cannot load %s: %s", ostrel, dlerror());
  for (const char* part : PARTS) {
    devices().push_back(make_device(part));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  DEVICE& device = devices()[data[0] % PARTS.size()];
  const CONVERT_SETTINGS settings{.m_stream = {.m_prediction = PREDICTIONS[(data[0] >> 1) % PREDICTIONS.size()],
                                               .m_codebook = (data[0] & 0x8) == 0}};
  std::vector<FUZZ_RUN> runs;
  for (std::size_t at = 1; at + FUZZ_RUN_BYTES <= size; at += FUZZ_RUN_BYTES) {
    runs.push_back(fuzz_decode_run(device.m_masks, data + at));
    apply(runs.back());
  }
  std::ranges::for_each(runs, copy_sof_bits);
  const std::string path = fuzz_folder() + "/region.pmsf";
  write_container(*device.m_region, path);
  try {
    static_cast<void>(convert_to_partial_bitstream(device.m_sof, path, settings, fuzz_folder() + "/region.rbf"));
  } catch (const MSG_USER_ERROR&) {
  }
  std::ranges::for_each(runs, undo);
  return 0;
}
