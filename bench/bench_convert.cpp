// From the CRAM images of a large device to frames, and to the written bitstream on the road of corvane_convert.

#include <algorithm>
#include <memory>

#include <zlib.h>

#include "bench_devices.h"
#include "bench_figures.h"
#include "bench_large_device.h"
#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "fbgen_itop_bitstream.h"
#include "msg_check.h"
#include "sample_devices.h"
#include "stream_memories.h"
#include "stream_plan.h"
#include "stream_region.h"
#include "stream_require.h"
#include "stream_switches.h"
#include "stream_writer.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

constexpr std::uint32_t SIDE = 8;
// A quarter of the device, where deflate makes the run long.
constexpr std::uint32_t QUARTER_SIDE = 4;

// A partial bitstream's region holds the first quarter of each sector's CRAM rows.
constexpr std::uint32_t PARTIAL_SHARE = 4;

// The one memory that the benchmark sends.
const STREAM_MEMORY& CRAM = stream_memory(NPCF_BLOCK_CRAM);

// corvane_convert's road with --prediction off --no-codebook, so that deflate alone compares with it.
const STREAM_SETTINGS SETTINGS{.m_prediction = STREAM_PREDICTION::NONE, .m_codebook = false};

const BENCH_LARGE_DEVICE& whole_device() {
  static const BENCH_LARGE_DEVICE s_device("convert_pcfs", NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, SIDE, SIDE);
  return s_device;
}

const BENCH_LARGE_DEVICE& quarter_device() {
  static const BENCH_LARGE_DEVICE s_device("convert_quarter_pcfs", NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, QUARTER_SIDE,
                                           QUARTER_SIDE);
  return s_device;
}

// The converter asks the part catalogue for the layout of the device's family, so a catalogue that lists the large
// device's type must be the current one.
FBGEN_LAYOUT layout(const BENCH_LARGE_DEVICE& device) {
  static const BENCH_DEVICES s_devices("convert_devices", {sample_orvik()});
  s_devices.use();
  return stream_layout(device.device_name());
}

// The converter's switches for the device, and deflate at level 0 or at its own level.
FBGEN_MGR_PARAM switches(const BENCH_LARGE_DEVICE& device, bool level0, bool partial = false) {
  FBGEN_MGR_PARAM params;
  stream_set_switches(params, SETTINGS, layout(device), partial);
  params.comp_level0 = level0 ? 1 : 0;
  return params;
}

// A region's CRAM mask, as a PMSF gives it for every sector: the bits of the first quarter of the SOF's frames.
BYTES region_mask(const BENCH_LARGE_DEVICE& device) {
  BYTES mask(cvtl_bytes_for_bits(device.sector_image_bits()));
  std::fill_n(mask.begin(), mask.size() / PARTIAL_SHARE, 0xFF);
  return mask;
}

// The CRAM groups as corvane_convert plans them. In a partial bitstream each sector sends the frames of the region's
// mask, which are found before processing, as the converter finds them.
std::vector<STREAM_GROUP> cram_groups(FBGEN_IGEN& gen, const BENCH_LARGE_DEVICE& device, const BYTES* region) {
  std::vector<STREAM_SECTOR> sectors;
  for (std::uint32_t k = 0; k < device.sector_count(); ++k) {
    const auto [x, y] = device.place(k);
    STREAM_SECTOR& sector = sectors.emplace_back(stream_sector(gen, std::string(CRAM.m_array), x, y));
    if (region != nullptr) {
      FBGEN_IBLOCK& cram = *sector.m_block->generator()->get_block(CRAM.m_block, false);
      sector.m_frames = stream_set_region_frames(cram, region->data(), region->size() * 8);
    }
  }
  return stream_plan_groups(std::move(sectors), CRAM.m_block_type, *gen.get_mgr_param());
}

// The groups of every memory in the stream's order: of a partial bitstream, the region's CRAM alone, as the converter
// sends it.
std::vector<std::vector<STREAM_GROUP>> all_groups(FBGEN_IGEN& gen, const BENCH_LARGE_DEVICE& device,
                                                  const BYTES* region) {
  std::vector<std::vector<STREAM_GROUP>> groups;
  for (const STREAM_MEMORY& memory : STREAM_MEMORIES) {
    if (&memory == &CRAM) {
      groups.push_back(cram_groups(gen, device, region));
    } else {
      groups.push_back(region != nullptr ? std::vector<STREAM_GROUP>{}
                                         : stream_plan_groups(device.periphery_sectors(gen, memory),
                                                              memory.m_block_type, *gen.get_mgr_param()));
    }
  }
  return groups;
}

// corvane_convert's road from images in memory to the written file.
void convert(FBGEN_IGEN& gen, const BENCH_LARGE_DEVICE& device, const BYTES* region = nullptr) {
  const std::vector<std::vector<STREAM_GROUP>> groups = all_groups(gen, device, region);
  stream_require(gen.do_all_blocks(), "do_all_blocks");
  STREAM_WRITER writer(gen, SETTINGS);
  writer.add_header();
  for (std::size_t memory = 0; memory < STREAM_MEMORIES.size(); ++memory) {
    writer.add_memory(STREAM_MEMORIES[memory], groups[memory]);
  }
  writer.finish();
  FBGEN_ITOP_BITSTREAM& top = writer.top();
  stream_require(
      top.write_to_file(bench_folder() + "/convert.rbf", FBGEN_OUTPUT_RBF, 0, top.get_bitfield_count() - 1, false) == 1,
      "write_to_file");
}

// The region's mask is read before the timing starts, as the SOF's images are.
void time_conversion(benchmark::State& state, const BENCH_LARGE_DEVICE& device, bool level0, bool partial = false) {
  const BYTES region = partial ? region_mask(device) : BYTES{};
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = device.make_generator(switches(device, level0, partial));
    state.ResumeTiming();
    convert(*gen, device, partial ? &region : nullptr);
    state.PauseTiming();
    gen.reset();
    state.ResumeTiming();
  }
  bench_count_items(state, device.bits_sent());
}

// The compressed threads of a group, inflated again.
void append_raw_threads(FBGEN_IGEN& gen, const char* block, const STREAM_GROUP& planned, std::vector<BYTES>& streams) {
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = stream_collect_group(gen, block, planned);
  for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
    BYTES compressed(group->get_thread_size(thread));
    if (compressed.empty()) {
      continue;
    }
    stream_require(group->get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), thread),
                   "get_thread_data");
    BYTES& raw = streams.emplace_back(compressed.size());
    uLongf size = raw.size();
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = raw.data();
    stream.avail_out = static_cast<uInt>(size);
    msg_require(inflate(&stream, Z_FINISH) == Z_STREAM_END, "A thread does not inflate");
    raw.resize(stream.total_out);
    inflateEnd(&stream);
  }
}

// The threads' streams before deflate: the compressed ones, inflated again.
std::vector<BYTES> raw_thread_streams(const BENCH_LARGE_DEVICE& device) {
  const std::unique_ptr<FBGEN_IGEN> gen = device.make_generator(switches(device, true));
  const std::vector<std::vector<STREAM_GROUP>> groups = all_groups(*gen, device, nullptr);
  stream_require(gen->do_all_blocks(), "do_all_blocks");
  std::vector<BYTES> streams;
  for (std::size_t memory = 0; memory < STREAM_MEMORIES.size(); ++memory) {
    for (const STREAM_GROUP& planned : groups[memory]) {
      append_raw_threads(*gen, STREAM_MEMORIES[memory].m_block, planned, streams);
    }
  }
  return streams;
}

BENCH_TIME s_frames("frames", [](benchmark::State& state) {
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = whole_device().make_generator(switches(whole_device(), false));
    state.ResumeTiming();
    stream_require(gen->do_all_blocks(), "do_all_blocks");
  }
  bench_count_items(state, whole_device().bits_sent());
});

BENCH_TIME s_convert("convert", [](benchmark::State& state) { time_conversion(state, quarter_device(), false); });

// zlib alone, with the converter's parameters, over the same streams.
BENCH_TIME s_deflate("deflate", [](benchmark::State& state) {
  static const std::vector<BYTES> s_streams = raw_thread_streams(quarter_device());
  for (auto _ : state) {
    for (const BYTES& raw : s_streams) {
      BYTES out(raw.size() * 12 / 10 + 16);
      z_stream stream{};
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -13, 8, Z_FIXED);
      stream.next_in = const_cast<std::uint8_t*>(raw.data());
      stream.avail_in = static_cast<uInt>(raw.size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, Z_NO_FLUSH);
      msg_require(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate did not finish");
      deflateEnd(&stream);
      benchmark::DoNotOptimize(out.data());
    }
  }
  bench_count_items(state, quarter_device().bits_sent());
});

// Without deflate's work, which grows with the data alone.
BENCH_TIME s_convert_stored("convert_stored",
                            [](benchmark::State& state) { time_conversion(state, whole_device(), true); });
BENCH_TIME s_convert_stored_quarter("convert_stored_quarter",
                                    [](benchmark::State& state) { time_conversion(state, quarter_device(), true); });

// A region of a quarter of the CRAM rows against the whole, on the same settings, taking turns.
BENCH_TIME s_full("full_bitstream", [](benchmark::State& state) { time_conversion(state, whole_device(), false); });
BENCH_TIME s_partial("partial_bitstream",
                     [](benchmark::State& state) { time_conversion(state, whole_device(), false, true); });
BENCH_TURNS s_partial_turns{&s_full, &s_partial};

BENCH_IN_CHILD s_memory("convert_peak_growth", [] {
  const std::unique_ptr<FBGEN_IGEN> gen = quarter_device().make_generator(switches(quarter_device(), false));
  return bench_peak_growth([&] { convert(*gen, quarter_device()); }) /
         static_cast<double>(quarter_device().image_bytes());
});

BENCH_TIME s_scatter = bench_scatter_beside("frames");
BENCH_TURNS s_frames_turns{&s_frames, &s_scatter};
const BENCH_FIGURE FRAMES_VS_SCATTER("frames_vs_scatter", 1, [] { return s_frames_turns.median_ratio(0, 1); });
BENCH_TURNS s_deflate_turns{&s_convert, &s_deflate};
BENCH_TURNS s_growth_turns{&s_convert_stored, &s_convert_stored_quarter};
const BENCH_FIGURE CONVERT_VS_DEFLATE("convert_vs_deflate", 1.15, [] { return s_deflate_turns.median_ratio(0, 1); });
const BENCH_FIGURE CONVERT_GROWTH("convert_growth", 1.2, [] { return s_growth_turns.median_ratio(0, 1); });
const BENCH_FIGURE PARTIAL_VS_FULL("partial_vs_full", 1.2, [] {
  return s_partial_turns.median_of(
      [](const std::vector<double>& times) { return times[1] / (times[0] / PARTIAL_SHARE); });
});
const BENCH_FIGURE CONVERT_MEMORY("convert_memory", 5, [] { return s_memory.median(); });

}  // namespace
