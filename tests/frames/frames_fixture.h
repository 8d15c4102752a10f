// What the tests of the frame managers share: frames as plain bytes, and fields written bit by bit.
#pragma once

#include <cstdint>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "cvtl_bits.h"
#include "test_generator.h"

using BYTES = std::vector<std::uint8_t>;
using FRAMES = std::vector<BYTES>;

// Every frame of the block, its segments back to back.
inline FRAMES frames_of(const FBGEN_DBLOCK& block) {
  FRAMES frames;
  for (std::uint32_t frame = 0; frame < block.get_number_of_frames(); ++frame) {
    BYTES& bytes = frames.emplace_back(block.get_frame_size(frame));
    block.get_frame_data(frame, bytes.data());
  }
  return frames;
}

// Writes the low `width` bits of `value` from bit `at` on.
inline void put_bits(BYTES& bytes, std::uint64_t at, std::uint32_t width, std::uint64_t value) {
  for (std::uint32_t bit = 0; bit < width; ++bit) {
    cvtl_set_bit(bytes.data(), at + bit, (value >> bit & 1) != 0);
  }
}

// The packet headers of the sample families, as their fields are laid out there: a CNOC word, then two CNT words.
inline constexpr std::uint32_t SAMPLE_PACKET_HEADER_BYTES = 12;

inline void put_packet_headers(BYTES& bytes, std::uint32_t cnoc_length, std::uint32_t cnoc_x, std::uint32_t cnoc_y,
                               std::uint32_t operation, std::uint32_t cnt_length, std::uint32_t areg,
                               std::uint32_t offset) {
  put_bits(bytes, 0, 14, cnoc_length);
  put_bits(bytes, 20, 6, cnoc_x);
  put_bits(bytes, 26, 6, cnoc_y);
  put_bits(bytes, 32, 4, operation);
  put_bits(bytes, 36, 12, cnt_length);
  put_bits(bytes, 48, 4, areg);
  put_bits(bytes, 64, 32, offset);
}
