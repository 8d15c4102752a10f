// From the CRAM images of a large device to frames, and to the written bitstream.

#include <algorithm>
#include <deque>
#include <memory>

#include <zlib.h>

#include "bench_figures.h"
#include "bench_large_device.h"
#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "fbgen_itop_bitstream.h"
#include "msg_check.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

constexpr std::uint32_t BLOCK_BYTES = 4096;
constexpr std::uint32_t SIDE = 8;
// A quarter of the device, where deflate makes the run long.
constexpr std::uint32_t QUARTER_SIDE = 4;

// A partial bitstream's region holds the first quarter of each sector's CRAM rows.
constexpr std::uint32_t PARTIAL_SHARE = 4;

FBGEN_MGR_PARAM switches(bool level0, bool partial = false) {
  return {.skip_sector_headers = 1,
          .compress = 1,
          .comp_level0 = level0 ? std::uint8_t{1} : std::uint8_t{0},
          .pr_mode = partial ? FBGEN_OV_PR_ROWS : FBGEN_OV_PR_NONE,
          .cram_dr_mode = 0};
}

const BENCH_LARGE_DEVICE& whole_device() {
  static const BENCH_LARGE_DEVICE s_device("convert_pcfs", NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, SIDE, SIDE);
  return s_device;
}

const BENCH_LARGE_DEVICE& quarter_device() {
  static const BENCH_LARGE_DEVICE s_device("convert_quarter_pcfs", NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, QUARTER_SIDE,
                                           QUARTER_SIDE);
  return s_device;
}

void require(bool success, const char* call) { msg_require(success, "%s failed: %s", call, msg_last_error()); }

// A region's CRAM mask, as a PMSF gives it for every sector: the bits of the first quarter of the SOF's frames.
BYTES region_mask(const BENCH_LARGE_DEVICE& device) {
  BYTES mask(cvtl_bytes_for_bits(device.sector_image_bits()));
  std::fill_n(mask.begin(), mask.size() / PARTIAL_SHARE, 0xFF);
  return mask;
}

// As corvane_convert marks a region: the frames that its CRAM frame manager says hold the mask's bits, run by run.
void mark_region_frames(FBGEN_IMBLOCK_GROUP& group, FBGEN_IMBLOCK& sector, std::uint32_t thread, const BYTES& mask) {
  const FBGEN_IBLOCK& cram = *sector.generator()->get_block("CRAM", false);
  const std::uint32_t frames = cram.get_number_of_potential_frames();
  BYTES marked(cvtl_bytes_for_bits(frames));
  require(cram.get_frames_of_bits(mask.data(), mask.size() * 8, marked.data()), "get_frames_of_bits");
  for (std::uint32_t first = 0; first < frames; ++first) {
    if (!cvtl_get_bit(marked.data(), first)) {
      continue;
    }
    std::uint32_t last = first;
    while (last + 1 < frames && cvtl_get_bit(marked.data(), last + 1)) {
      ++last;
    }
    require(group.set_sector_frame_range(first, last, thread, group.group_num_blocks(thread) - 1, 0, "CRAM", false),
            "set_sector_frame_range");
    first = last;
  }
}

// The groups of the host: four sectors a thread, two threads a group. In a partial bitstream each sector sends the
// frames of the region's mask.
template <typename EACH_GROUP>
void for_each_group(FBGEN_IGEN& gen, const BENCH_LARGE_DEVICE& device, const EACH_GROUP& each_group,
                    const BYTES* region = nullptr) {
  for (std::uint32_t first = 0; first < device.sector_count(); first += 2 * OV_MAX_BLOCKS_PER_THREAD) {
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen.create_group());
    group->set_group_type("CRAM", "");
    group->enable_interleaving(true);
    for (std::uint32_t k = first; k < std::min(first + 2 * OV_MAX_BLOCKS_PER_THREAD, device.sector_count()); ++k) {
      const std::uint32_t thread = (k - first) / OV_MAX_BLOCKS_PER_THREAD;
      require(group->add_mblock(device.sector(gen, k), thread), "add_mblock");
      if (region != nullptr) {
        mark_region_frames(*group, *device.sector(gen, k), thread, *region);
      }
    }
    require(group->collect_data(false), "collect_data");
    each_group(*group);
  }
}

// The host's road from images in memory to the written file, CRAM alone.
void convert(FBGEN_IGEN& gen, const BENCH_LARGE_DEVICE& device, const BYTES* region = nullptr) {
  require(gen.do_all_blocks(), "do_all_blocks");
  const std::unique_ptr<FBGEN_ITOP_BITSTREAM> top(gen.create_top_bitstream());
  std::deque<BYTES> pieces;
  const auto add = [&](BYTES bytes, FBGEN_OV_BLOCK_ROUTING route) {
    BYTES& kept = pieces.emplace_back(std::move(bytes));
    for (std::size_t at = 0; at < kept.size(); at += BLOCK_BYTES) {
      const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(BLOCK_BYTES, kept.size() - at));
      require(top->add_bitfield(kept.data() + at, size, route, true, true) != 0, "add_bitfield");
    }
  };
  for_each_group(
      gen, device,
      [&](FBGEN_IMBLOCK_GROUP& group) {
        BYTES descriptor(group.get_group_descriptor_size());
        require(group.get_group_descriptor_data(descriptor.data(), group.get_group_descriptor_size()), "descriptor");
        BYTES data(group.get_group_full_size() - descriptor.size());
        group.get_group_data(data.data(), static_cast<std::uint32_t>(data.size()));
        add(std::move(descriptor), FBGEN_OV_ROUTE_ACTION);
        add(std::move(data), FBGEN_OV_ROUTE_DATA);
      },
      region);
  require(!top->merge_by_routing(BLOCK_BYTES, 0, top->get_bitfield_count() - 1, true, FBGEN_SHA_256).empty(),
          "merge_by_routing");
  require(top->write_to_file(bench_folder() + "/convert.rbf", FBGEN_OUTPUT_RBF, 0, top->get_bitfield_count() - 1,
                             false) == 1,
          "write_to_file");
}

// The region's mask is read before the timing starts, as the SOF's images are.
void time_conversion(benchmark::State& state, const BENCH_LARGE_DEVICE& device, bool level0, bool partial = false) {
  const BYTES region = partial ? region_mask(device) : BYTES{};
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = device.make_generator(switches(level0, partial));
    state.ResumeTiming();
    convert(*gen, device, partial ? &region : nullptr);
    state.PauseTiming();
    gen.reset();
    state.ResumeTiming();
  }
  bench_count_items(state, device.bits_sent());
}

// The threads' streams before deflate: the compressed ones, inflated again.
std::vector<BYTES> raw_thread_streams(const BENCH_LARGE_DEVICE& device) {
  const std::unique_ptr<FBGEN_IGEN> gen = device.make_generator(switches(true));
  require(gen->do_all_blocks(), "do_all_blocks");
  std::vector<BYTES> streams;
  for_each_group(*gen, device, [&](FBGEN_IMBLOCK_GROUP& group) {
    for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
      BYTES compressed(group.get_thread_size(thread));
      if (compressed.empty()) {
        continue;
      }
      require(group.get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), thread),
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
  });
  return streams;
}

BENCH_TIME s_frames("frames", [](benchmark::State& state) {
  std::unique_ptr<FBGEN_IGEN> gen;
  for (auto _ : state) {
    state.PauseTiming();
    gen = whole_device().make_generator(switches(false));
    state.ResumeTiming();
    require(gen->do_all_blocks(), "do_all_blocks");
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
  const std::unique_ptr<FBGEN_IGEN> gen = quarter_device().make_generator(switches(false));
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
