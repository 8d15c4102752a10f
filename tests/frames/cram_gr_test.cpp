#include "frames_fixture.h"

namespace {

// Three SOF frames of 20 bits. Each has a phantomless entry: its info word, its count of real bits, and which bits
// are real. Frame 0 is a flash frame of 3 real bits, frame 1 a memory frame, frame 2 a flash frame that asks for a pad.
constexpr std::uint32_t FRAMES_COUNT = 3;
constexpr std::uint32_t SOF_BITS = 20;
constexpr std::uint32_t BS_BITS = 24;

struct GR_ENTRY {
  std::uint32_t info;
  std::vector<std::uint32_t> real;
};

const std::vector<GR_ENTRY> ENTRIES{
    {0x80000015, {0, 5, 7}},
    {0x20000003, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {0xC000007F, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19}},
};

std::uint32_t rbf_of(std::uint32_t j) { return j == 18 ? 0xFFFFFFFE : (j * 7) % BS_BITS; }

SAMPLE_PCF_SET gr_device(std::uint32_t flash_segments = 4) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_GORMANT, NPCF_DEVICE_GORMANT1);
  pcfs.family().data_block(NPCF_BLOCK_CRAM, {.frame_type = NPCF_FRAME_GR_CRAM, .header_words = 2});
  std::vector<std::uint8_t> phantomless;
  for (const GR_ENTRY& e : ENTRIES) {
    BYTES row = little_endian_words({e.info, static_cast<std::uint32_t>(e.real.size()), 0, 0});
    row.resize(16 + 3);
    for (const std::uint32_t j : e.real) {
      cvtl_set_bit(row.data() + 16, j);
    }
    phantomless.insert(phantomless.end(), row.begin(), row.end());
  }
  std::vector<std::uint32_t> sof_to_rbf(SOF_BITS);
  for (std::uint32_t j = 0; j < SOF_BITS; ++j) {
    sof_to_rbf[j] = rbf_of(j);
  }
  const NPCF_BLOCK_TYPE cram = NPCF_BLOCK_CRAM;
  pcfs.device()
      .parameter(cram, NPCF_PARAMETER_CRAM_ALGO, {1})
      .parameter(cram, NPCF_PARAMETER_CRAM_FRAME_COUNT, {FRAMES_COUNT})
      .parameter(cram, NPCF_PARAMETER_CRAM_BIT_COUNT, {SOF_BITS})
      .parameter(cram, NPCF_PARAMETER_DRAS, {flash_segments, 8})
      .row_argument(cram, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, {0, 1, 2})
      .row_argument(cram, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, {0, 1, 2})
      .row_argument(cram, NPCF_ARGUMENT_SOF_TO_RBF_MAP, sof_to_rbf)
      .row_argument(cram, NPCF_ARGUMENT_RBF_TO_SOF_MAP, std::vector<std::uint32_t>(BS_BITS, 0xFFFFFFFF))
      .byte_argument(cram, NPCF_ARGUMENT_PHANTOMLESS_MAP, 19, phantomless);
  return pcfs;
}

// An image whose phantom bits are clear. The frames read bit s + 3 j for bit j of SOF frame s.
BYTES gr_image() {
  BYTES image = random_bits(FRAMES_COUNT * SOF_BITS, 0.6, 51);
  for (std::uint32_t s = 0; s < FRAMES_COUNT; ++s) {
    for (std::uint32_t j = 0; j < SOF_BITS; ++j) {
      if (std::ranges::find(ENTRIES[s].real, j) == ENTRIES[s].real.end()) {
        cvtl_set_bit(image.data(), s + j * FRAMES_COUNT, false);
      }
    }
  }
  return image;
}

// The core as the rule walks it: a segment at a time, each from its highest place down.
BYTES slow_core(const BYTES& image, std::uint32_t s, std::uint32_t segments, std::uint32_t min_words) {
  const std::uint32_t real = static_cast<std::uint32_t>(ENTRIES[s].real.size());
  const std::uint32_t words = (real + 31) / 32;
  const std::uint32_t total = std::max(words, min_words);
  const std::uint32_t length = (real + segments - 1) / segments;
  const std::uint32_t max_length = (words * 32 + segments - 1) / segments;
  std::uint32_t full = real + segments - length * segments;
  BYTES core(4 * total);
  std::uint32_t k = 0;
  std::uint32_t c = 0;
  for (std::uint32_t j = 0; j < SOF_BITS; ++j) {
    if (std::ranges::find(ENTRIES[s].real, j) == ENTRIES[s].real.end()) {
      continue;
    }
    if (cvtl_get_bit(image.data(), s + j * FRAMES_COUNT)) {
      cvtl_set_bit(core.data(), (total - words) * 32 + k + (max_length - 1 - c) * segments);
    }
    ++c;
    if (c == length) {
      ++k;
      c = 0;
      full -= full > 0 ? 1 : 0;
    } else if (full == 0 && c == length - 1) {
      ++k;
      c = 0;
    }
  }
  return core;
}

BYTES gr_frame(const BYTES& image, std::uint32_t s, std::uint32_t segments, std::uint32_t min_words, bool pad) {
  const BYTES core = slow_core(image, s, segments, min_words);
  const BYTES header = little_endian_words(
      {(static_cast<std::uint32_t>(core.size() / 4) + 1) << 24 | (ENTRIES[s].info & 0x7F) << 16, 0});
  return joined({header, core, trailer_of(0, {header, core}), pad ? BYTES(64, 0xFF) : BYTES()});
}

// The image CRC: rows by SOF frame, filled from the last frame and the last bit down, memory frames as zeros.
std::uint32_t slow_image_crc(const BYTES& image) {
  std::vector<BYTES> rows(FRAMES_COUNT, BYTES(3));
  for (std::uint32_t b = 0; b < FRAMES_COUNT * SOF_BITS; ++b) {
    const std::uint32_t target = rbf_of(SOF_BITS - 1 - b % SOF_BITS);
    if (cvtl_get_bit(image.data(), b) && target < BS_BITS) {
      cvtl_set_bit(rows[FRAMES_COUNT - 1 - b / SOF_BITS].data(), target);
    }
  }
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint32_t i = 0; i < FRAMES_COUNT; ++i) {
    for (std::uint32_t bit = 0; bit < BS_BITS; ++bit) {
      const bool value = i != 1 && cvtl_get_bit(rows[i].data(), bit);
      crc = crc >> 1 ^ (((crc ^ static_cast<std::uint32_t>(value)) & 1) != 0 ? 0xEDB88320 : 0);
    }
  }
  return crc;
}

TEST(GrCramFrames, SpreadTheRealBitsOverTheSegmentsOfTheDataRegister) {
  const TEST_GENERATOR gen(gr_device());
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image = gr_image();
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  ASSERT_TRUE(gen->do_block("CRAM"));
  // Flash frames have 4 segments and at least 5 words, the others 8 and 6. Frame 2 is flash like frame 0: its pad.
  EXPECT_EQ(frames_of(block),
            (FRAMES{gr_frame(image, 0, 4, 5, false), gr_frame(image, 1, 8, 6, false), gr_frame(image, 2, 4, 5, true)}));
  EXPECT_EQ(gen->get_mgr_relvox()->cram_image_crc, slow_image_crc(image));
}

TEST(GrCramFrames, CanLeaveOutTheMemoryFrames) {
  FBGEN_MGR_PARAM switches;
  switches.cram_skip_eram_frame = 1;
  const TEST_GENERATOR gen(gr_device(), switches);
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image = gr_image();
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  ASSERT_TRUE(gen->do_partial_block("CRAM", 1, 1));  // before any whole run
  EXPECT_EQ(frames_of(block), FRAMES{gr_frame(image, 2, 4, 5, true)});
  EXPECT_EQ(block.get_number_of_potential_frames(), 2U);
  EXPECT_FALSE(gen->do_partial_block("CRAM", 1, 2));
  EXPECT_EQ(msg_last_error(), "start_frame <= end_frame && end_frame < final_frame_count");
  EXPECT_EQ(gen->get_mgr_relvox()->cram_image_crc, slow_image_crc(image));
}

TEST(GrCramFrames, RefuseAnImageWithAPhantomBitSet) {
  const TEST_GENERATOR gen(gr_device());
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  BYTES image = gr_image();
  cvtl_set_bit(image.data(), 0 + 1 * FRAMES_COUNT);  // bit 1 of SOF frame 0 is a phantom
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  EXPECT_FALSE(gen->do_block("CRAM"));
  EXPECT_EQ(msg_last_error(), "!bit_set");
  EXPECT_EQ(block.get_number_of_frames(), 0U);
}

TEST(GrCramFrames, WithASegmentCountOfNoShapeAreAnInternalError) {
  const TEST_GENERATOR gen(gr_device(6));
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image = gr_image();
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  EXPECT_INTERNAL_ERROR(gen->do_block("CRAM"), "dr_segment == 4 || dr_segment == 8");
}

// Without the memory frames nothing else would notice an SOF frame that is sent twice.
TEST(GrCramFrames, FromAFrameMapThatIsNoPermutationAreAnInternalError) {
  SAMPLE_PCF_SET pcfs = gr_device();
  pcfs.device().row_argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, {0, 2, 2});
  FBGEN_MGR_PARAM switches;
  switches.cram_skip_eram_frame = 1;
  const TEST_GENERATOR gen(pcfs, switches);
  auto& block = *gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image = gr_image();
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), FRAMES_COUNT * SOF_BITS, nullptr);
  EXPECT_INTERNAL_ERROR(gen->do_block("CRAM"), "bs_frame_to_sof_frame_map is a permutation");
}

}  // namespace
