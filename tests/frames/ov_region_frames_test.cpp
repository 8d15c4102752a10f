// The frames that hold a region's bits, as the CRAM and ERAM frame managers of the two layouts map a mask to them.
#include <algorithm>

#include <fmt/format.h>

#include "frames_fixture.h"
#include "pcf/sample_core_pcf.h"

namespace {

using FRAME_LIST = std::vector<std::uint32_t>;

// A sector of each layout, whose CRAM and ERAM both have spare rows before and between the rows that are sent.
struct LAYOUT {
  const char* name;
  NPCF_FAMILY_TYPE family;
  NPCF_DEVICE_TYPE device;
  FBGEN_MGR_PARAM switches;
  SAMPLE_CRAM_GEOMETRY cram;
  SAMPLE_ERAM_GEOMETRY eram;
};

const LAYOUT LAYOUTS[] = {
    {"plain",
     NPCF_FAMILY_ORVIK,
     NPCF_DEVICE_OV7,
     {.skip_sector_headers = 1, .cram_dr_mode = 0},
     {.rows = 3, .spare_rows = {0, 2}},
     {.block_rows = 2, .spare_rows = {0}}},
    {"four-CNOC",
     NPCF_FAMILY_BRISMARK,
     NPCF_DEVICE_BK6,
     {.skip_sector_headers = 1, .four_cnoc_mode = 1, .cram_dr_mode = 0},
     {.rows = 3, .spare_rows = {2}},
     {.block_rows = 3, .spare_rows = {1}}},
};

// The number of a row among those that are sent, or none for a spare row.
std::optional<std::uint32_t> sent_row(std::uint32_t row, const std::vector<std::uint32_t>& spare_rows) {
  if (std::ranges::count(spare_rows, row) != 0) {
    return std::nullopt;
  }
  return row - static_cast<std::uint32_t>(std::ranges::count_if(spare_rows, [&](std::uint32_t s) { return s < row; }));
}

// The layout's sector, its blocks processed over empty images, as a host has them when it marks a region.
struct REGION_SECTOR {
  explicit REGION_SECTOR(const LAYOUT& layout)
      : layout(layout),
        gen(sample_core_pcfs(layout.family, layout.device, 1, 1, layout.cram, layout.eram), layout.switches) {
    cram.set_data(FBGEN_BLOCK_DATA_CRAM, cram_image.data(), layout.cram.image_bits(), nullptr);
    eram.set_data(FBGEN_BLOCK_DATA_ERAM, eram_image.data(), layout.eram.image_bits(), nullptr);
    if (!gen->do_all_blocks()) {
      throw std::runtime_error("the blocks were not processed: " + msg_last_error());
    }
  }

  // The frames that the block marks for a mask with the one bit set.
  static FRAME_LIST frames_of_bit(const FBGEN_DBLOCK& block, std::uint64_t bits, std::uint64_t bit) {
    BYTES mask(cvtl_bytes_for_bits(bits));
    cvtl_set_bit(mask.data(), bit, true);
    BYTES marked(cvtl_bytes_for_bits(block.get_number_of_potential_frames()));
    if (!block.get_frames_of_bits(mask.data(), bits, marked.data(), static_cast<std::uint32_t>(marked.size()))) {
      throw std::runtime_error("get_frames_of_bits failed: " + msg_last_error());
    }
    FRAME_LIST frames;
    for (std::uint32_t frame = 0; frame < block.get_number_of_potential_frames(); ++frame) {
      if (cvtl_get_bit(marked.data(), frame)) {
        frames.push_back(frame);
      }
    }
    return frames;
  }

  const LAYOUT& layout;
  TEST_GENERATOR gen;
  FBGEN_DBLOCK& cram = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  FBGEN_DBLOCK& eram = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
  const BYTES cram_image = BYTES(cvtl_bytes_for_bits(layout.cram.image_bits()));
  const BYTES eram_image = BYTES(cvtl_bytes_for_bits(layout.eram.image_bits()));
};

// A SOF frame is sent as the frame of its place among the frames of the rows that are sent.
TEST(OvRegionFrames, OfACramBitAreTheFrameOfItsSofFrameAndNoneInASpareRow) {
  for (const LAYOUT& layout : LAYOUTS) {
    const REGION_SECTOR f(layout);
    const SAMPLE_CRAM_GEOMETRY& cram = layout.cram;
    const std::uint32_t across = cram.frames_per_row;
    ASSERT_EQ(f.cram.get_number_of_potential_frames(), cram.rows * across) << layout.name;
    for (std::uint32_t sof_frame = 0; sof_frame < cram.frame_count(); ++sof_frame) {
      const std::optional<std::uint32_t> row = sent_row(sof_frame / across, cram.spare_rows);
      const FRAME_LIST expected = row ? FRAME_LIST{*row * across + sof_frame % across} : FRAME_LIST{};
      for (const std::uint32_t bit : {0U, cram.frame_bits() / 2, cram.frame_bits() - 1}) {
        const std::uint64_t at = std::uint64_t{sof_frame} * cram.frame_bits() + bit;
        EXPECT_EQ(f.frames_of_bit(f.cram, cram.image_bits(), at), expected)
            << layout.name << ": SOF frame " << sof_frame << ", bit " << bit;
      }
    }
  }
}

// A frame is one memory block: the block row among those that are sent, then the block's place across.
TEST(OvRegionFrames, OfAnEramBitAreTheFrameOfItsMemoryBlockAndNoneInASpareBlockRow) {
  for (const LAYOUT& layout : LAYOUTS) {
    const REGION_SECTOR f(layout);
    const SAMPLE_ERAM_GEOMETRY& eram = layout.eram;
    ASSERT_EQ(f.eram.get_number_of_potential_frames(), eram.block_rows * eram.blocks_across) << layout.name;
    std::vector<std::uint32_t> boundary_cols;
    for (std::uint32_t block = 0; block < eram.blocks_across; ++block) {
      boundary_cols.push_back(block * eram.cols_per_block);
      boundary_cols.push_back((block + 1) * eram.cols_per_block - 1);
    }
    for (std::uint32_t row = 0; row < eram.row_count(); ++row) {
      const std::optional<std::uint32_t> block_row = sent_row(row / eram.rows_per_block, eram.spare_rows);
      for (const std::uint32_t col : boundary_cols) {
        const std::uint32_t block = col / eram.cols_per_block;
        const FRAME_LIST expected = block_row ? FRAME_LIST{*block_row * eram.blocks_across + block} : FRAME_LIST{};
        const std::uint64_t at = std::uint64_t{row} * eram.col_count() + col;
        ASSERT_EQ(f.frames_of_bit(f.eram, eram.image_bits(), at), expected)
            << layout.name << ": row " << row << ", column " << col;
      }
    }
  }
}

TEST(OvRegionFrames, OfAMaskOfAnotherSizeThanTheImageAreAnInputError) {
  const REGION_SECTOR f(LAYOUTS[0]);
  const std::uint32_t cram_bits = f.layout.cram.image_bits();
  const std::uint32_t eram_bits = f.layout.eram.image_bits();
  struct CASE {
    const FBGEN_DBLOCK& block;
    std::uint64_t bits;
    std::string error;
  };
  const CASE cases[] = {
      {f.cram, cram_bits - 1, fmt::format("A CRAM mask of {} bits where the CRAM has {}", cram_bits - 1, cram_bits)},
      {f.cram, cram_bits + 8, fmt::format("A CRAM mask of {} bits where the CRAM has {}", cram_bits + 8, cram_bits)},
      {f.cram, eram_bits, fmt::format("A CRAM mask of {} bits where the CRAM has {}", eram_bits, cram_bits)},
      {f.eram, eram_bits - 1, fmt::format("An ERAM mask of {} bits where the ERAM has {}", eram_bits - 1, eram_bits)},
      {f.eram, cram_bits, fmt::format("An ERAM mask of {} bits where the ERAM has {}", cram_bits, eram_bits)},
  };
  for (const CASE& c : cases) {
    const BYTES mask(cvtl_bytes_for_bits(c.bits), 0xFF);
    BYTES marked(cvtl_bytes_for_bits(c.block.get_number_of_potential_frames()));
    EXPECT_FALSE(c.block.get_frames_of_bits(mask.data(), c.bits, marked.data(), marked.size())) << c.error;
    EXPECT_EQ(msg_last_error(), c.error);
    EXPECT_EQ(marked, BYTES(marked.size())) << c.error;
  }
}

// The buffer of frames has a byte for eight potential frames; a byte fewer is refused, and nothing is written.
TEST(OvRegionFrames, OfABufferTooSmallForTheFramesAreAnInputError) {
  const REGION_SECTOR f(LAYOUTS[0]);
  for (const FBGEN_DBLOCK* block : {&f.cram, &f.eram}) {
    const std::uint64_t bits = block == &f.cram ? f.layout.cram.image_bits() : f.layout.eram.image_bits();
    const BYTES mask(cvtl_bytes_for_bits(bits), 0xFF);
    const std::uint32_t frames = block->get_number_of_potential_frames();
    ASSERT_GT(frames, 0U);
    BYTES marked(cvtl_bytes_for_bits(frames), 0xA5);
    const auto short_by_one = static_cast<std::uint32_t>(marked.size() - 1);
    EXPECT_FALSE(block->get_frames_of_bits(mask.data(), bits, marked.data(), short_by_one));
    EXPECT_EQ(msg_last_error(), fmt::format("{} bytes cannot hold the {} frames of block {}", short_by_one, frames,
                                            block == &f.cram ? "CRAM" : "ERAM"));
    EXPECT_EQ(marked, BYTES(marked.size(), 0xA5));
  }
}

}  // namespace
