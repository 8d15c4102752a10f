// The CRAM managers of the flat bitstreams, on an image of 16 Mbit with one bit in ten set.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>

#include "bench_figures.h"
#include "fbgen_iblock.h"
#include "fbgen_igen.h"
#include "msg_check.h"
#include "pcf/sample_pcf.h"

namespace {

using BYTES = std::vector<std::uint8_t>;
using WORDS = std::vector<std::uint32_t>;

constexpr std::uint32_t FRAMES = 4096;
constexpr std::uint32_t FRAME_BITS = 4096;
// One operand is widened first, so the product is taken in std::size_t: 4096 * 4096 = 16777216
// bits, or 2097152 bytes of image.
constexpr std::size_t IMAGE_BITS = std::size_t{FRAMES} * FRAME_BITS;
constexpr double DENSITY = 0.1;
constexpr NPCF_BLOCK_TYPE CRAM = NPCF_BLOCK_CRAM;

// The fixed seed gives each run of the program the same image. Bits fill a byte from its lowest:
// bit 10 is bit 2 of byte 1.
BYTES random_image(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution is_one(DENSITY);
  BYTES image(IMAGE_BITS / 8);
  for (std::size_t bit = 0; bit < IMAGE_BITS; ++bit) {
    image[bit / 8] |= static_cast<std::uint8_t>((is_one(random) ? 1 : 0) << (bit % 8));
  }
  return image;
}

void set_bit(BYTES& bytes, std::size_t bit) { bytes[bit / 8] |= static_cast<std::uint8_t>(1U << (bit % 8)); }

WORDS identity(std::uint32_t count) {
  WORDS words(count);
  std::iota(words.begin(), words.end(), 0);
  return words;
}

// A SOF bit map that scatters the bits over the first `targets` places of a frame.
WORDS scattering(std::uint32_t bits, std::uint32_t targets, std::uint32_t seed) {
  // Shuffling all the targets and then keeping the first `bits` gives each bit a place of its own,
  // which inverse() relies on. `bits` must not exceed `targets`, or resize() would pad the map
  // with zeros and several bits would share place 0.
  WORDS map = identity(targets);
  std::ranges::shuffle(map, std::mt19937(seed));
  map.resize(bits);
  return map;
}

WORDS inverse(const WORDS& map, std::uint32_t size) {
  // Places that no bit maps to keep FBGEN_INVALID_DWORD: the map {2, 0} with size 4 becomes {1,
  // invalid, 0, invalid}. Each value in the map must be below `size`, as it is used as an index
  // unchecked.
  WORDS result(size, FBGEN_INVALID_DWORD);
  for (std::uint32_t i = 0; i < map.size(); ++i) {
    result[map[i]] = i;
  }
  return result;
}

// The first generation: four DRAs of 33 words, 64 address lines a row, eight LUTRAM data lines, all flagged.
constexpr std::uint32_t VS_ADDRESS_LINES = 64;
const WORDS VS_DATALINES{100, 600, 1100, 1600, 2100, 2600, 3100, 3600};

std::vector<NPCF_OB_DATA> vs_options() {
  std::vector<NPCF_OB_DATA> options;
  // The options lie end to end, three bits each: the ten start at bits 0, 3 and so on to 27, and
  // the last ends at bit 29. An eleventh would run past bit 31, beyond the 32 that vs_pcfs()
  // passes along with them.
  std::uint32_t bit = 0;
  for (const NPCF_OB_DATA_TYPE type :
       {NPCF_OB_DATA_USR_READ_13, NPCF_OB_DATA_USR_R2W_10, NPCF_OB_DATA_USR_W2R_9, NPCF_OB_DATA_USR_WRITE_16,
        NPCF_OB_DATA_N_EDCRC_COLUMNS, NPCF_OB_DATA_USR_READ_7, NPCF_OB_DATA_CFG_WRITE_NWB_CNT,
        NPCF_OB_DATA_CFG_WRITE_ADDEN_HIGH, NPCF_OB_DATA_CFG_WRITE_WB_CNT, NPCF_OB_DATA_CFG_WRITE_ADDEN_LOW}) {
    options.push_back(sample_option(type, bit, 3, 1));
    bit += 3;
  }
  return options;
}

SAMPLE_PCF_SET vs_pcfs() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  pcfs.family()
      .static_block(NPCF_BLOCK_OPTION_BITS, 1, {sample_dyn_data(NPCF_DYN_DATA_OPTION_BITS, 32, vs_options())})
      .data_block(CRAM, {.frame_type = NPCF_FRAME_CRAM, .header_words = 3},
                  {{.type = NPCF_INSTRUCTION_FIRST_FRAME, .word = 1},
                   {.type = NPCF_INSTRUCTION_LAST_FRAME, .word = 2},
                   {.type = NPCF_INSTRUCTION_DEFAULT_FRAME, .word = 3}});
  // Four times 33 words of 32 bits make 4224 bits. The 4096 bits of a SOF frame are scattered over
  // the first 4192, so the last word gets none, and inverse() leaves 4224 - 4096 = 128 places
  // invalid. The four 33s given for NPCF_PARAMETER_DRAS below have to change along with this
  // product.
  constexpr std::uint32_t BS_BITS = 4 * 33 * 32;
  const WORDS to_rbf = scattering(FRAME_BITS, BS_BITS - 32, 1);
  WORDS remap = identity(VS_ADDRESS_LINES);
  std::ranges::reverse(remap);
  pcfs.device()
      .parameter(CRAM, NPCF_PARAMETER_CRAM_ALGO, {0})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_BIT_COUNT, {FRAME_BITS})
      .parameter(CRAM, NPCF_PARAMETER_DRAS, {33, 33, 33, 33})
      .parameter(CRAM, NPCF_PARAMETER_DRAS_ORDER, {3, 2, 1, 0})
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_SOF_TO_RBF_MAP, to_rbf)
      .row_argument(CRAM, NPCF_ARGUMENT_RBF_TO_SOF_MAP, inverse(to_rbf, BS_BITS))
      .row_argument(CRAM, NPCF_ARGUMENT_SOF_TO_EDCRC_MAP, to_rbf)
      .row_argument(CRAM, NPCF_ARGUMENT_EDCRC_TO_SOF_MAP, inverse(to_rbf, BS_BITS))
      .byte_argument(CRAM, NPCF_ARGUMENT_DRA_BIT_INFO, 33 * 32, BYTES(33 * 32))
      .byte_argument(CRAM, NPCF_ARGUMENT_DRA_S4_INFO, FRAMES, BYTES(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_LUTRAM_DATALINES, VS_DATALINES)
      .row_argument(CRAM, NPCF_ARGUMENT_LUTRAM_REMAP_ADDRLINES, remap);
  return pcfs;
}

BYTES vs_image() {
  BYTES image = random_image(11);
  for (std::uint32_t row = 0; row < FRAMES / VS_ADDRESS_LINES; ++row) {
    for (const std::uint32_t line : VS_DATALINES) {
      set_bit(image, (std::size_t{row} * VS_ADDRESS_LINES + 50) * FRAME_BITS + line + 16);
    }
  }
  return image;
}

// GR: every bit real, 32 segments.
SAMPLE_PCF_SET gr_pcfs() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_GORMANT, NPCF_DEVICE_GORMANT1);
  pcfs.family().data_block(CRAM, {.frame_type = NPCF_FRAME_GR_CRAM, .header_words = 1});
  // An entry is 16 leading bytes, zero but for the count set below, and then 512 bytes of ones,
  // one bit for each of the frame's 4096.
  BYTES entry(16 + FRAME_BITS / 8, 0xFF);
  std::fill_n(entry.begin(), 16, 0);
  // The frame's bit count, low byte first: 4096 is 0x1000, so byte 4 is 0x00 and byte 5 is 0x10.
  entry[4] = FRAME_BITS & 0xFF;
  entry[5] = FRAME_BITS >> 8;
  BYTES phantomless;
  // Each frame gets the same entry, so the map has 4096 * 528 = 2162688 bytes. The width passed
  // with it below, 16 + FRAME_BITS / 8, is the size of one entry and must follow any change to it.
  for (std::uint32_t f = 0; f < FRAMES; ++f) {
    phantomless.insert(phantomless.end(), entry.begin(), entry.end());
  }
  // As many targets as bits makes this a full permutation, so inverse() leaves no place invalid,
  // unlike in vs_pcfs().
  const WORDS to_rbf = scattering(FRAME_BITS, FRAME_BITS, 2);
  pcfs.device()
      .parameter(CRAM, NPCF_PARAMETER_CRAM_ALGO, {1})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_BIT_COUNT, {FRAME_BITS})
      .parameter(CRAM, NPCF_PARAMETER_DRAS, {32, 32})
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_SOF_TO_RBF_MAP, to_rbf)
      .row_argument(CRAM, NPCF_ARGUMENT_RBF_TO_SOF_MAP, inverse(to_rbf, FRAME_BITS))
      .byte_argument(CRAM, NPCF_ARGUMENT_PHANTOMLESS_MAP, 16 + FRAME_BITS / 8, phantomless);
  return pcfs;
}

// Legacy: 32 data registers of 128 bits, one EDCRC word, no LUTRAM.
SAMPLE_PCF_SET legacy_pcfs() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_PELLIONV, NPCF_DEVICE_PELLIONV1);
  pcfs.family().data_block(CRAM, {.frame_type = NPCF_FRAME_LEGACY_CRAM, .header_words = 1, .edcrc_words = 1});
  // Twice a frame's bits, 8192. Both S4 maps are the identity over this range, so they are each
  // other's inverse, as the two directions have to be.
  constexpr std::uint32_t S4_BITS = 2 * FRAME_BITS;
  const WORDS to_rbf = scattering(FRAME_BITS, FRAME_BITS, 3);
  // WORDS(32, 0) needs its round brackets: it is 32 zeros, one for each data register, where
  // braces would make the two words 32 and 0. The parallel frame size is 4096 / 32 = 128 bits, so
  // the 32 registers together cover a frame.
  pcfs.device()
      .parameter(CRAM, NPCF_PARAMETER_CRAM_ALGO, {2})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_BIT_COUNT, {FRAME_BITS})
      .parameter(CRAM, NPCF_PARAMETER_DRAS, WORDS(32, 0))
      .parameter(CRAM, NPCF_PARAMETER_SOF_CRAM_INCLUDE_EDCRC_BITS, {0})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE, {FRAME_BITS / 32})
      .parameter(CRAM, NPCF_PARAMETER_LUTRAM_BLOCK_COUNT, {1})
      .parameter(CRAM, NPCF_PARAMETER_LUTRAM_BLOCK_BITS, {1})
      .parameter(CRAM, NPCF_PARAMETER_LUTRAM_BLOCK_BITS_OFFSET, {0})
      .parameter(CRAM, NPCF_PARAMETER_LUTRAM_ROW_SIZE, {1})
      .parameter(CRAM, NPCF_PARAMETER_RSCNT26_BIT_COL_OFFSET, {0})
      .parameter(CRAM, NPCF_PARAMETER_RSCNT26_BIT_ROW_OFFSET, {0})
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, identity(FRAMES))
      .row_argument(CRAM, NPCF_ARGUMENT_SOF_TO_RBF_MAP, to_rbf)
      .row_argument(CRAM, NPCF_ARGUMENT_RBF_TO_SOF_MAP, inverse(to_rbf, FRAME_BITS))
      .row_argument(CRAM, NPCF_ARGUMENT_S4_SOF_TO_RBF_MAP, identity(S4_BITS))
      .row_argument(CRAM, NPCF_ARGUMENT_S4_RBF_TO_SOF_MAP, identity(S4_BITS))
      .byte_argument(CRAM, NPCF_ARGUMENT_DRA_S4_INFO, FRAMES / 8, BYTES(FRAMES / 8))
      .byte_argument(CRAM, NPCF_ARGUMENT_MRAM_INFO, FRAMES / 8, BYTES(FRAMES / 8))
      .byte_argument(CRAM, NPCF_ARGUMENT_LUTRAM_INFO, FRAMES, BYTES(FRAMES, 255));
  return pcfs;
}

// MRC: 64 rows of 64 frames, an MLAB location in each row.
SAMPLE_PCF_SET mrc_pcfs() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_MAUDRIC, NPCF_DEVICE_MAUDRIC2);
  pcfs.family().data_block(CRAM, {.frame_type = NPCF_FRAME_MRC_CRAM, .header_words = 1});
  WORDS mlabs;
  for (std::uint32_t row = 0; row < 64; ++row) {
    // The list holds pairs, hence the 2 passed with it below. The first of each pair is the row's
    // first frame: row 2 adds 128 and 200. The 64 rows of 64 frames make up FRAMES, so the three
    // change together.
    mlabs.push_back(row * 64);
    mlabs.push_back(200);
  }
  pcfs.device()
      .parameter(CRAM, NPCF_PARAMETER_CRAM_ALGO, {7})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES})
      .parameter(CRAM, NPCF_PARAMETER_CRAM_BIT_COUNT, {FRAME_BITS})
      .parameter(CRAM, NPCF_PARAMETER_ROW_COUNT, {64})
      .parameter(CRAM, NPCF_PARAMETER_FRAME_COUNT, {63})
      .parameter(CRAM, NPCF_PARAMETER_DRL_LENGTH, {63})
      .parameter(CRAM, NPCF_PARAMETER_DRR_LENGTH, {63})
      .argument(CRAM, NPCF_ARGUMENT_R_NRAM_LOCATION, 2, {0, 8})
      .argument(CRAM, NPCF_ARGUMENT_MLAB_LOCATION, 2, mlabs);
  return pcfs;
}

// A loaded generator whose CRAM block has the image; the CRAM frames are made again at each iteration.
class FLAT_DEVICE {
 public:
  FLAT_DEVICE(const std::string& name, const SAMPLE_PCF_SET& pcfs, BYTES image, const FBGEN_MGR_PARAM& switches)
      : m_image(std::move(image)), m_gen(fbgen_get_factory()->create_generator()) {
    // Each device needs a name of its own, as its family and device files go into the folder of
    // that name.
    const std::string folder = bench_folder() + "/" + name;
    std::filesystem::create_directories(folder);
    // The files must exist before process_pcfs() loads them, and the generator must have their
    // paths by then. The block is looked up only after the loading has succeeded.
    pcfs.write(folder);
    m_gen->set_family_pcf(folder + "/" + pcfs.family_file());
    m_gen->set_device_pcf(folder + "/" + pcfs.device_file());
    *m_gen->get_mgr_param() = switches;
    // Success is 0 here, while do_block() in run() returns a true value for it.
    msg_require(m_gen->process_pcfs(false, false, false, nullptr, 0) == 0, "%s did not load: %s", name,
                msg_last_error());
    m_block = m_gen->get_block("CRAM", false);
    // Taken from m_image, since the parameter has been moved from in the initializer list.
    m_block->set_data(FBGEN_BLOCK_DATA_CRAM, m_image.data(), static_cast<std::uint32_t>(IMAGE_BITS), nullptr);
  }

  void run() const {
    // Comes before each do_block(), so that each iteration makes the frames anew. It is part of
    // the measured time, as the loop in run_device() does not pause.
    m_block->reset_process();
    msg_require(m_gen->do_block("CRAM"), "do_block failed: %s", msg_last_error());
  }

 private:
  // set_data() receives the address of these bytes. Declared before m_gen, they are destroyed
  // after the generator and so outlast it.
  BYTES m_image;
  std::unique_ptr<FBGEN_IGEN> m_gen;
  FBGEN_IBLOCK* m_block = nullptr;
};

void run_device(benchmark::State& state, const FLAT_DEVICE& device) {
  for (auto _ : state) {
    device.run();
  }
  // Counts each bit of the image, set or not, so the time is in nanoseconds per bit, the unit of
  // the floor that it is divided by.
  bench_count_items(state, IMAGE_BITS);
}

// Shared by the four devices, so that they differ in their PCFs and images alone.
FBGEN_MGR_PARAM plain_switches() {
  FBGEN_MGR_PARAM switches;
  switches.arin_enable = 0;
  switches.write_last_enable = 0;
  switches.cram_dr_mode = 0;
  return switches;
}

BENCH_TIME s_vs(
    "flat_frames_vs",
    [](benchmark::State& state) {
      // Built in the first call of the body, before run_device() enters the timed loop, so neither
      // writing and loading the PCFs nor making the image counts. Later repetitions use the same
      // device again.
      static const FLAT_DEVICE s_device("flat_vs", vs_pcfs(), vs_image(), plain_switches());
      run_device(state, s_device);
    },
    3);
BENCH_TIME s_gr(
    "flat_frames_gr",
    [](benchmark::State& state) {
      static const FLAT_DEVICE s_device("flat_gr", gr_pcfs(), random_image(12), plain_switches());
      run_device(state, s_device);
    },
    3);
BENCH_TIME s_legacy(
    "flat_frames_legacy",
    [](benchmark::State& state) {
      static const FLAT_DEVICE s_device("flat_legacy", legacy_pcfs(), random_image(13), plain_switches());
      run_device(state, s_device);
    },
    3);
BENCH_TIME s_mrc(
    "flat_frames_mrc",
    [](benchmark::State& state) {
      static const FLAT_DEVICE s_device("flat_mrc", mrc_pcfs(), random_image(14), plain_switches());
      run_device(state, s_device);
    },
    3);

BENCH_TIME s_scatter = bench_scatter_beside("flat_frames");
// s_vs stands first, so its 3 repetitions set the number of turns for all five. The order also
// fixes the indices that the figure uses: 0 to 3 are the devices and 4 is the floor.
BENCH_TURNS s_turns{&s_vs, &s_gr, &s_legacy, &s_mrc, &s_scatter};

// The slowest device of each turn is divided by that turn's floor, so a different device may count
// in each turn. Times of 0.8, 1.1, 0.9 and 0.7 ns over a floor of 0.6 ns give 1.1 / 0.6, about
// 1.83, within the bound of 2.
const BENCH_FIGURE FLAT_FRAMES_VS_SCATTER("flat_frames_vs_scatter", 2, [] {
  return s_turns.median_of([](const std::vector<double>& times) {
    return std::max({times[0], times[1], times[2], times[3]}) / times[4];
  });
});

}  // namespace
