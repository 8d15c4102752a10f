// The region road of the converter: the masks of a PMSF, made from the fuzzer's bytes, to the partial bitstream of a
// sample SOF. The first byte picks the layout (plain or four-CNOC), the prediction and the codebook; each further four
// bytes set a run of mask bits: which mask of which CORE sector, where the run starts, and how long it is. The PMSF
// holds the SOF's bits under its masks, as the assembly writes them, so that an input reaches the frames rather than a
// refusal. The file reader has its own target (container).

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "convert.h"
#include "convert_sof.h"
#include "dev_sys.h"
#include "fuzz_support.h"
#include "gen_paths.h"
#include "msg_check.h"
#include "pof_io.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

constexpr std::array PARTS{"OV7A1", "BK6A1"};  // the plain layout, and the four-CNOC one
constexpr std::array PREDICTIONS{STREAM_PREDICTION::NONE, STREAM_PREDICTION::ROWS, STREAM_PREDICTION::TARGETED,
                                 STREAM_PREDICTION::ROWS};
constexpr std::size_t RUN_BYTES = 4;
// A run is up to 256 steps long; a step is this share of its mask, so that a run may cover several frames.
constexpr std::uint64_t BITS_PER_STEP_SHARE = 4096;

struct MEMORY {
  POF_SECTION_TYPE m_mask;
  POF_SECTION_TYPE m_bits;
};
constexpr std::array MEMORIES{MEMORY{POF_SECTION_TYPE::CRAM_MASK, POF_SECTION_TYPE::CRAM},
                              MEMORY{POF_SECTION_TYPE::ERAM_MASK, POF_SECTION_TYPE::ERAM}};

std::unique_ptr<POF_IPROTOBUF> read_format(const std::string& part, POF_FILE_KIND kind) {
  const std::string path =
      DEV_PATH::get_part_file_path(part, kind == POF_FILE_KIND::SOF ? "sof_meta.pb" : "pmsf_meta.pb");
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  msg_require(file.is_open() && !file.bad(), "Cannot read %s", path);
  return std::unique_ptr<POF_IPROTOBUF>(pof_get_io_factory()->create_protobuf(content.str(), path, kind));
}

void write_container(const POF_ISECTORS& sectors, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(file));
  msg_require(static_cast<bool>(pof_get_io_factory()->write(*transport, sectors, nullptr)), "Cannot write %s", path);
}

// A part's SOF, with random CRAM and ERAM in every CORE sector, read back as the converter reads it; and the layout
// of its PMSF.
struct DEVICE {
  std::string m_part;
  std::unique_ptr<POF_IPROTOBUF> m_pmsf_format;
  CONVERT_SOF m_sof;
};

DEVICE make_device(const std::string& part) {
  const std::unique_ptr<POF_IPROTOBUF> format = read_format(part, POF_FILE_KIND::SOF);
  const std::unique_ptr<POF_ISECTORS> sof(pof_get_io_factory()->create_sectors(*format));
  sof->set_device(part);
  std::mt19937 random(7);
  for (int index = 0; index < sof->get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = sof->get_sector(index);
    for (const MEMORY& memory : MEMORIES) {
      POF_ISECTION* section =
          sector.get_type().get_id().get_type() == POF_SECTOR_TYPE::CORE ? sector.get_section(memory.m_bits) : nullptr;
      if (section != nullptr) {
        std::ranges::generate(section->bytes(), [&] { return static_cast<std::uint8_t>(random()); });
      }
    }
  }
  const std::string path = fuzz_folder() + "/" + part + ".sof";
  write_container(*sof, path);
  return {.m_part = part, .m_pmsf_format = read_format(part, POF_FILE_KIND::PMSF), .m_sof = convert_read_sof(path)};
}

std::vector<DEVICE>& devices() {
  static std::vector<DEVICE> s_devices;
  return s_devices;
}

// A mask of the PMSF, the PMSF's copy of the memory under it, and the SOF's memory.
struct MASKED {
  POF_ISECTION* m_mask;
  POF_ISECTION* m_bits;
  const POF_ISECTION* m_sof_bits;
};

std::vector<MASKED> masks_of(POF_ISECTORS& region, const CONVERT_SOF& sof) {
  std::vector<MASKED> masks;
  for (int index = 0; index < region.get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = region.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    const POF_ISECTIONS* sof_sector =
        id.get_type() == POF_SECTOR_TYPE::CORE
            ? sof.m_sectors->get_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type())
            : nullptr;
    for (const MEMORY& memory : MEMORIES) {
      POF_ISECTION* mask = sof_sector != nullptr ? sector.get_section(memory.m_mask) : nullptr;
      POF_ISECTION* bits = mask != nullptr ? sector.get_section(memory.m_bits) : nullptr;
      const POF_ISECTION* sof_bits = bits != nullptr ? sof_sector->get_section(memory.m_bits) : nullptr;
      if (sof_bits != nullptr) {
        masks.push_back({mask, bits, sof_bits});
      }
    }
  }
  return masks;
}

void set_run(const MASKED& masked, const std::uint8_t* run) {
  const std::uint64_t bits = masked.m_mask->get_type().get_num_bits();
  const std::uint64_t first = (std::uint64_t{run[1]} | std::uint64_t{run[2]} << 8) * bits >> 16;
  const std::uint64_t length = (std::uint64_t{run[3]} + 1) * std::max<std::uint64_t>(1, bits / BITS_PER_STEP_SHARE);
  for (std::uint64_t bit = first; bit < std::min(bits, first + length); ++bit) {
    cvtl_set_bit(masked.m_mask->get_data(), bit, true);
  }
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
  const DEVICE& device = devices()[data[0] % PARTS.size()];
  const CONVERT_SETTINGS settings{.m_stream = {.m_prediction = PREDICTIONS[(data[0] >> 1) % PREDICTIONS.size()],
                                               .m_codebook = (data[0] & 0x8) == 0}};
  const std::unique_ptr<POF_ISECTORS> region(pof_get_io_factory()->create_sectors(*device.m_pmsf_format));
  region->set_device(device.m_part);
  region->set_region("fuzzed");
  const std::vector<MASKED> masks = masks_of(*region, device.m_sof);
  msg_require(!masks.empty(), "The PMSF of %s has no mask of a CORE sector", device.m_part);
  for (std::size_t at = 1; at + RUN_BYTES <= size; at += RUN_BYTES) {
    set_run(masks[data[at] % masks.size()], data + at);
  }
  for (const MASKED& masked : masks) {
    const std::span<const std::uint8_t> mask = masked.m_mask->bytes();
    const std::span<const std::uint8_t> sof_bits = masked.m_sof_bits->bytes();
    const std::span<std::uint8_t> bits = masked.m_bits->bytes();
    for (std::size_t k = 0; k < bits.size() && k < mask.size() && k < sof_bits.size(); ++k) {
      bits[k] = static_cast<std::uint8_t>(mask[k] & sof_bits[k]);
    }
  }
  const std::string path = fuzz_folder() + "/region.pmsf";
  write_container(*region, path);
  try {
    static_cast<void>(convert_to_partial_bitstream(device.m_sof, path, settings, fuzz_folder() + "/region.rbf"));
  } catch (const MSG_USER_ERROR&) {
  }
  return 0;
}
