// The parameters of a core sector's CRAM and ERAM, all derived from a geometry so that they agree in every form of
// frame, with and without 2D prediction:
//
//   const SAMPLE_CRAM_GEOMETRY cram{.rows = 3};
//   SAMPLE_PCF_SET pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 2, 2, cram, {});
//
// Orvik sectors are for the plain layout and Brismark sectors for the four-CNOC one. No bit may be placed in a spare
// row, since those are never sent.
#pragma once

#include <cstdint>
#include <vector>

#include "pcf/sample_pcf.h"

// The image is a stack of rows of frames. A frame is cut into IPs, and each map keeps a bit within its IP, in the same
// way for all IPs of a type: what repeats in the image repeats in the frames.
struct SAMPLE_CRAM_GEOMETRY {
  std::uint32_t rows = 4;            // without the spare ones; below 255
  std::uint32_t frames_per_row = 8;  // below 255; row history in the four-CNOC layout needs more than 26
  // One or two, ascending, counted among all rows of the image. The first is row 0 for Orvik, and never row 1.
  std::vector<std::uint32_t> spare_rows = {0};
  // Their bits must add up to a multiple of 32, and to less than 8 KiB in the widest form.
  std::vector<std::uint32_t> ip_types = {0, 1, 2, 3, 4, 0, 1, 14};
  // A multiple of 32 below the frame's bits; 0 for the multiple of 64 nearest below the middle.
  std::uint32_t dr0_bits = 0;
  // Gives every third frame an S4 bit list. The codes that these change cannot be decoded again.
  bool s4_bit_lists = false;

  // Of the image, with the spare rows.
  std::uint32_t frame_count() const;
  std::uint32_t frame_bits() const;
  std::uint32_t image_bits() const { return frame_count() * frame_bits(); }

  // DR0 and DR1 in bits, then the same for the S4 form by the 4-bit mask.
  std::vector<std::uint32_t> dras() const;
  // The SOF frame of each frame that is sent, ascending.
  std::vector<std::uint32_t> frame_map() const;
  // The SOF bit of each bit of a frame. The plain map keeps pairs together, so that their S4 codes lose nothing.
  std::vector<std::uint32_t> bit_map(bool rev32) const;
  // S4_4BIT_MASK, which names each SOF bit once.
  std::vector<std::uint32_t> s4_mask() const;
};

// The image is a grid of memory blocks.
struct SAMPLE_ERAM_GEOMETRY {
  std::uint32_t block_rows = 2;     // without the spare ones
  std::uint32_t blocks_across = 2;  // at most 4
  // Ascending, counted among all block rows of the image. In the plain layout they start it; in the four-CNOC layout no
  // two are neighbours.
  std::vector<std::uint32_t> spare_rows = {0};
  // 2D prediction knows no other size.
  std::uint32_t rows_per_block = 512;
  std::uint32_t cols_per_block = 40;

  // Of the image, with the spare rows.
  std::uint32_t row_count() const;
  std::uint32_t col_count() const { return blocks_across * cols_per_block; }
  std::uint32_t image_bits() const { return row_count() * col_count(); }
};

// These give a sector's device file all that its block needs.
void sample_add_cram(SAMPLE_DEVICE_PCF& sector, const SAMPLE_CRAM_GEOMETRY& cram,
                     NPCF_BLOCK_TYPE block = NPCF_BLOCK_CRAM);
void sample_add_eram(SAMPLE_DEVICE_PCF& sector, const SAMPLE_ERAM_GEOMETRY& eram);

// This gives the top-level device file what groups ask of its SECTOR_ARRAY: the shape of a CRAM row, the addresses of
// idle packets, a codebook each for CRAM and ERAM and, for Brismark, the S4 set-up.
void sample_add_core_array(SAMPLE_DEVICE_PCF& device, const SAMPLE_CRAM_GEOMETRY& cram);

// A whole device: the header blocks, and an array of like sectors, each with CRAM and ERAM.
SAMPLE_PCF_SET sample_core_pcfs(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, std::uint32_t columns,
                                std::uint32_t rows, const SAMPLE_CRAM_GEOMETRY& cram, const SAMPLE_ERAM_GEOMETRY& eram);
