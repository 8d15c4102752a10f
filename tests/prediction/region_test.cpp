// 2D prediction in a partial bitstream: a block that knows its region's frames takes row history only where each frame
// that the stream sends is rebuilt from frames that it sends too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "cvtl_bits.h"
#include "pcf/sample_core_pcf.h"
#include "prediction_fixture.h"

namespace {

using FRAME_SET = std::vector<bool>;

constexpr std::uint32_t ROW_HISTORY_1 = 8;
constexpr std::uint32_t ROW_HISTORY_2 = 9;

bool is_row_history(std::uint32_t code) { return code == ROW_HISTORY_1 || code == ROW_HISTORY_2; }

// Frame j of a CRAM row is rebuilt from frame j - distance, outside the window; an ERAM frame from the one before it.
struct HISTORY {
  std::uint32_t distance;
  std::uint32_t window_first;
  std::uint32_t window_last;

  bool predicts(std::uint32_t in_row) const {
    return in_row >= distance && (in_row < window_first || in_row > window_last);
  }
};

// Targeted prediction, as a partial bitstream of each layout takes it: whole rows in the plain layout, single frames in
// the four-CNOC one. Row history of CRAM belongs to the four-CNOC layout alone.
struct LAYOUT {
  const char* name;
  NPCF_FAMILY_TYPE family;
  NPCF_DEVICE_TYPE device;
  FBGEN_MGR_PARAM switches;
  HISTORY cram_history;
  SAMPLE_CRAM_GEOMETRY cram;
  SAMPLE_ERAM_GEOMETRY eram;
};

FBGEN_MGR_PARAM targeted_partial(std::uint32_t pr_mode, FBGEN_LAYOUT layout) {
  return {.skip_sector_headers = 1,
          .two_d_enables = FBGEN_2D_CRAM | FBGEN_2D_ERAM | FBGEN_2D_TARGETED,
          .pr_mode = pr_mode,
          .four_cnoc_mode = fbgen_four_cnoc_mode(layout),
          .cram_bbm_mode = 1,
          .cram_dr_mode = 0};
}

// Row history of CRAM needs rows of more than 26 frames.
constexpr std::uint32_t ROW_FRAMES = 32;
constexpr std::uint32_t CRAM_ROWS = 4;
const std::vector<std::uint32_t> IP_TYPES{0, 1, 2, 3, 4, 0, 1, 2};

const LAYOUT LAYOUTS[] = {
    {"plain",
     NPCF_FAMILY_ORVIK,
     NPCF_DEVICE_OV7,
     targeted_partial(FBGEN_OV_PR_ROWS, FBGEN_LAYOUT::PLAIN),
     {4, 40, 59},
     {.rows = CRAM_ROWS, .frames_per_row = ROW_FRAMES, .spare_rows = {0}, .ip_types = IP_TYPES},
     {.block_rows = 2, .spare_rows = {0}}},
    {"four-CNOC",
     NPCF_FAMILY_BRISMARK,
     NPCF_DEVICE_BK6,
     targeted_partial(FBGEN_OV_PR_SPARSE, FBGEN_LAYOUT::FOUR_CNOC),
     {18, 0, 25},
     {.rows = CRAM_ROWS, .frames_per_row = ROW_FRAMES, .spare_rows = {2}, .ip_types = IP_TYPES},
     {.block_rows = 2, .spare_rows = {1}}},
};

// A few random bits, the same in every run.
class RANDOM_BITS {
 public:
  bool next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return (m_state & 1) != 0;
  }

 private:
  std::uint64_t m_state = 0x2545F4914F6CDD1D;
};

// A CRAM whose frames row history rebuilds but for a bit: each frame that it predicts is the one that it predicts it
// from with one bit flipped, and the others are random in the IPs of the types that have libraries.
BYTES history_cram(const SAMPLE_CRAM_GEOMETRY& cram, const HISTORY& history) {
  BYTES image(cvtl_bytes_for_bits(cram.image_bits()));
  const std::vector<std::uint32_t> sof_frames = cram.frame_map();
  const auto first_bit = [&](std::uint32_t frame) { return std::uint64_t{sof_frames[frame]} * cram.frame_bits(); };
  RANDOM_BITS random;
  for (std::uint32_t frame = 0; frame < sof_frames.size(); ++frame) {
    const std::uint32_t in_row = frame % cram.frames_per_row;
    if (history.predicts(in_row)) {
      for (std::uint32_t bit = 0; bit < cram.frame_bits(); ++bit) {
        const bool from = cvtl_get_bit(image.data(), first_bit(frame - history.distance) + bit);
        cvtl_set_bit(image.data(), first_bit(frame) + bit, from != (bit == in_row));
      }
      continue;
    }
    std::uint64_t bit = first_bit(frame);
    for (const std::uint32_t type : cram.ip_types) {
      for (std::uint32_t k = 0; k < SAMPLE_IP_BITS[type]; ++k, ++bit) {
        cvtl_set_bit(image.data(), bit, type < OV_2D_MAX_IP_LIBS && random.next());
      }
    }
  }
  return image;
}

// Bit k of ERAM frame f, which is memory block f mod 2 across in the block row f / 2 among those that are not spare;
// k counts the block's rows, each of its columns.
std::uint64_t eram_bit(const SAMPLE_ERAM_GEOMETRY& eram, std::uint32_t frame, std::uint32_t k) {
  std::vector<std::uint32_t> block_rows;
  for (std::uint32_t row = 0; row < eram.block_rows + eram.spare_rows.size(); ++row) {
    if (std::ranges::count(eram.spare_rows, row) == 0) {
      block_rows.push_back(row);
    }
  }
  const std::uint32_t row = block_rows.at(frame / eram.blocks_across) * eram.rows_per_block + k / eram.cols_per_block;
  return std::uint64_t{row} * eram.col_count() + frame % eram.blocks_across * eram.cols_per_block +
         k % eram.cols_per_block;
}

// An ERAM of four frames: 0 and 3 alike, which makes the library; 1 random; 2 like 1 but for a bit.
BYTES history_eram(const SAMPLE_ERAM_GEOMETRY& eram) {
  BYTES image(cvtl_bytes_for_bits(eram.image_bits()));
  const std::uint32_t block_bits = eram.rows_per_block * eram.cols_per_block;
  const auto bit_of = [&](std::uint32_t frame, std::uint32_t k) { return eram_bit(eram, frame, k); };
  RANDOM_BITS random;
  for (std::uint32_t k = 0; k < block_bits; ++k) {
    const bool alike = random.next();
    const bool copied = random.next();
    cvtl_set_bit(image.data(), bit_of(0, k), alike);
    cvtl_set_bit(image.data(), bit_of(3, k), alike);
    cvtl_set_bit(image.data(), bit_of(1, k), copied);
    cvtl_set_bit(image.data(), bit_of(2, k), copied != (k == 0));
  }
  return image;
}

// A sector of the layout with those images, told its region's frames as a host tells them, from a mask that holds a
// bit of each, before its blocks are made; or told nothing.
class REGION_SECTOR {
 public:
  REGION_SECTOR(const LAYOUT& layout, const std::vector<std::uint32_t>* cram_region,
                const std::vector<std::uint32_t>* eram_region)
      : m_gen(sample_core_pcfs(layout.family, layout.device, 1, 1, layout.cram, layout.eram), layout.switches),
        m_cram_image(history_cram(layout.cram, layout.cram_history)),
        m_eram_image(history_eram(layout.eram)) {
    cram().set_data(FBGEN_BLOCK_DATA_CRAM, m_cram_image.data(), layout.cram.image_bits(), nullptr);
    eram().set_data(FBGEN_BLOCK_DATA_ERAM, m_eram_image.data(), layout.eram.image_bits(), nullptr);
    const std::vector<std::uint32_t> sof_frames = layout.cram.frame_map();
    if (cram_region != nullptr) {
      std::vector<std::uint64_t> bits;
      for (const std::uint32_t frame : *cram_region) {
        bits.push_back(std::uint64_t{sof_frames[frame]} * layout.cram.frame_bits() + layout.cram.frame_bits() - 1);
      }
      tell(cram(), layout.cram.image_bits(), bits, *cram_region);
    }
    if (eram_region != nullptr) {
      std::vector<std::uint64_t> bits;
      for (const std::uint32_t frame : *eram_region) {
        bits.push_back(eram_bit(layout.eram, frame, layout.eram.rows_per_block * layout.eram.cols_per_block - 1));
      }
      tell(eram(), layout.eram.image_bits(), bits, *eram_region);
    }
    EXPECT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  }

  FBGEN_DBLOCK& cram() const { return *m_gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM); }
  FBGEN_DBLOCK& eram() const { return *m_gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM); }

  // The code of each instance, row by row and in a row by IP.
  static std::vector<std::uint32_t> codes(const FBGEN_DBLOCK& block) {
    const auto& engine = dynamic_cast<const FBGEN_OV_2D_ENGINE&>(*block.get_2d_engine());
    std::vector<std::uint32_t> codes;
    for (const FBGEN_OV_2D_ENGINE::INSTANCE& instance : engine.instances()) {
      codes.push_back(instance.code);
    }
    return codes;
  }

 private:
  // The frames of the mask, which the block maps before it has made any, must be the region's.
  static void tell(FBGEN_DBLOCK& block, std::uint64_t bits, const std::vector<std::uint64_t>& set,
                   const std::vector<std::uint32_t>& region) {
    BYTES mask(cvtl_bytes_for_bits(bits));
    for (const std::uint64_t bit : set) {
      cvtl_set_bit(mask.data(), bit, true);
    }
    const std::uint32_t count = block.get_number_of_potential_frames();
    BYTES frames(cvtl_bytes_for_bits(count));
    ASSERT_EQ(block.get_number_of_frames(), 0U);
    ASSERT_TRUE(block.get_frames_of_bits(mask.data(), bits, frames.data(), static_cast<std::uint32_t>(frames.size())))
        << msg_last_error();
    for (std::uint32_t frame = 0; frame < count; ++frame) {
      EXPECT_EQ(cvtl_get_bit(frames.data(), frame), std::ranges::count(region, frame) != 0) << frame;
    }
    ASSERT_TRUE(block.set_region_frames(frames.data(), count)) << msg_last_error();
  }

  TEST_GENERATOR m_gen;
  BYTES m_cram_image;
  BYTES m_eram_image;
};

// What the stream sends of a block with these region frames: in the plain layout all rows from the first that holds
// one to the last, otherwise those frames.
FRAME_SET sent_frames(const LAYOUT& layout, const std::vector<std::uint32_t>& region, std::uint32_t frames,
                      std::uint32_t row_frames) {
  FRAME_SET sent(frames);
  for (const std::uint32_t frame : region) {
    sent[frame] = true;
  }
  if (layout.switches.pr_mode == FBGEN_OV_PR_ROWS) {
    const auto [first, last] = std::ranges::minmax(region);
    std::fill(sent.begin() + first / row_frames * row_frames, sent.begin() + (last / row_frames + 1) * row_frames,
              true);
  }
  return sent;
}

// The instances of CRAM that take row history and would rebuild a frame that is sent from one that is not.
std::vector<std::uint32_t> unsent_histories(const LAYOUT& layout, const FBGEN_DBLOCK& cram, const FRAME_SET& sent) {
  const std::vector<std::uint32_t> codes = REGION_SECTOR::codes(cram);
  const std::size_t ips = IP_TYPES.size();
  std::vector<std::uint32_t> faults;
  for (std::uint32_t instance = 0; instance < codes.size(); ++instance) {
    const std::uint32_t first = instance / ips * ROW_FRAMES;
    for (std::uint32_t in_row = 0; in_row < ROW_FRAMES && is_row_history(codes[instance]); ++in_row) {
      const std::uint32_t frame = first + in_row;
      if (layout.cram_history.predicts(in_row) && sent[frame] && !sent[frame - layout.cram_history.distance]) {
        faults.push_back(instance);
        break;
      }
    }
  }
  return faults;
}

// Frame 59 repeats frame 41 but for a bit in the four-CNOC layout, and so on in every row; the region holds frame 59
// of row 1, and all of row 2. Told, the block keeps row history where it rebuilds sent frames from sent ones only;
// untold, it takes it for frame 59 as well. So in both flows: row history weighed with the libraries, and after them.
TEST(RegionPrediction, TakesCramRowHistoryOnlyFromFramesThatAreSent) {
  const LAYOUT& layout = LAYOUTS[1];
  std::vector<std::uint32_t> region{ROW_FRAMES + 27};
  for (std::uint32_t in_row = 0; in_row < ROW_FRAMES; ++in_row) {
    region.push_back(2 * ROW_FRAMES + in_row);
  }
  const FRAME_SET sent = sent_frames(layout, region, CRAM_ROWS * ROW_FRAMES, ROW_FRAMES);
  const std::size_t ips = IP_TYPES.size();
  for (const char* combined : {"on", "off"}) {
    const SCOPED_SETTING flow("fbgen_use_combined_2dpred_flow", combined);
    const REGION_SECTOR told(layout, &region, nullptr);
    EXPECT_EQ(unsent_histories(layout, told.cram(), sent), std::vector<std::uint32_t>()) << combined;
    const std::vector<std::uint32_t> codes = REGION_SECTOR::codes(told.cram());
    EXPECT_TRUE(std::any_of(codes.begin() + 2 * ips, codes.begin() + 3 * ips, is_row_history)) << combined;

    const REGION_SECTOR untold(layout, nullptr, nullptr);
    EXPECT_NE(unsent_histories(layout, untold.cram(), sent), std::vector<std::uint32_t>()) << combined;
  }
}

// ERAM frame 2 repeats frame 1 but for a bit. It takes row history unless it is sent and frame 1 is not: the plain
// layout sends it with frame 3, its neighbour in the row.
TEST(RegionPrediction, TakesEramRowHistoryOnlyFromAFrameThatIsSent) {
  struct CASE {
    const LAYOUT& layout;
    std::vector<std::uint32_t> region;
    bool history;
  };
  const CASE cases[] = {
      {LAYOUTS[0], {2}, false}, {LAYOUTS[0], {3}, false}, {LAYOUTS[0], {1, 2}, true}, {LAYOUTS[0], {0, 3}, true},
      {LAYOUTS[1], {2}, false}, {LAYOUTS[1], {3}, true},  {LAYOUTS[1], {1, 2}, true}, {LAYOUTS[1], {0, 3}, true},
  };
  for (const CASE& c : cases) {
    const REGION_SECTOR sector(c.layout, nullptr, &c.region);
    const std::vector<std::uint32_t> codes = REGION_SECTOR::codes(sector.eram());
    ASSERT_EQ(codes.size(), 4U) << c.layout.name;
    EXPECT_EQ(is_row_history(codes[2]), c.history) << c.layout.name << ' ' << ::testing::PrintToString(c.region);
    EXPECT_EQ(codes[3], codes[0]) << "frames 0 and 3 take the library";
  }
  const REGION_SECTOR whole(LAYOUTS[0], nullptr, nullptr);
  EXPECT_TRUE(is_row_history(REGION_SECTOR::codes(whole.eram())[2])) << "a full bitstream";
}

TEST(RegionPrediction, IsToldBeforeTheFramesAreMadeAndForEachFrame) {
  const LAYOUT& layout = LAYOUTS[0];
  TEST_GENERATOR gen(sample_core_pcfs(layout.family, layout.device, 1, 1, layout.cram, layout.eram), layout.switches);
  FBGEN_DBLOCK& cram = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const std::uint32_t count = cram.get_number_of_potential_frames();
  const BYTES frames(cvtl_bytes_for_bits(count + 1), 0xFF);
  EXPECT_FALSE(cram.set_region_frames(frames.data(), count + 1));
  EXPECT_EQ(msg_last_error(), fmt::format("A region of {} frames for block CRAM, which has {}", count + 1, count));
  const BYTES image(cvtl_bytes_for_bits(layout.cram.image_bits()));
  cram.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), layout.cram.image_bits(), nullptr);
  ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();
  EXPECT_FALSE(cram.set_region_frames(frames.data(), count));
  EXPECT_EQ(msg_last_error(), "The frames of block CRAM are made already, and cannot take a region");
  EXPECT_TRUE(cram.region_frames().empty());
}

}  // namespace
