// Blocks with a 2D engine whose frames a test gives byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "prediction/fbgen_2d_engine_factory.h"
#include "prediction/fbgen_ov_2d_engine.h"
#include "test_generator.h"

using BYTES = std::vector<std::uint8_t>;
using FRAMES = std::vector<BYTES>;

inline constexpr std::uint32_t ERAM_FRAME_BYTES = 2560;

// A row of sectors with a CRAM and an ERAM block each. Their manager makes no frames and leaves a test's alone.
inline SAMPLE_PCF_SET predicted_device(std::uint32_t sectors, std::uint32_t rows, std::uint32_t height,
                                       std::vector<std::uint32_t> ip_types) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.add_array(sectors, 1)
      .sector_family()
      .data_block(NPCF_BLOCK_CRAM, {NPCF_FRAME_BK_ESRAM_BBUS})
      .data_block(NPCF_BLOCK_ERAM, {NPCF_FRAME_BK_ESRAM_BBUS});
  pcfs.sector_device()
      .two_d_layout(NPCF_BLOCK_CRAM, rows, height, std::move(ip_types))
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_DRAS, {64, 64})
      .two_d_layout(NPCF_BLOCK_ERAM, rows, 1, {OV_IP_TYPE_ERAM})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COL_COUNT, {100})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, {40});
  return pcfs;
}

class PREDICTED_BLOCK {
 public:
  // Gives a sector's CRAM or ERAM block an engine, and lists it with the generator.
  PREDICTED_BLOCK(const TEST_GENERATOR& gen, std::uint32_t sector, NPCF_BLOCK_TYPE type, const FRAMES& frames = {})
      : m_block(gen.sector(sector, 0).find_block_as<FBGEN_DBLOCK>(type)) {
    m_block->set_2d_engine(fbgen_make_2d_engine(*m_block, type == NPCF_BLOCK_CRAM));
    gen->add_2d_engine(engine());
    set_frames(frames);
  }

  FBGEN_DBLOCK& block() const { return *m_block; }
  FBGEN_OV_2D_ENGINE& engine() const { return dynamic_cast<FBGEN_OV_2D_ENGINE&>(*m_block->get_2d_engine()); }

  void set_frames(const FRAMES& frames) const {
    m_block->clear_frames();
    for (const BYTES& bytes : frames) {
      FBGEN_FRAME frame;
      frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, bytes});
      m_block->insert_frame_at_end(std::move(frame));
    }
  }

  FRAMES frames() const {
    FRAMES frames;
    for (const FBGEN_FRAME& frame : m_block->frames()) {
      const auto bytes = frame.segment_bytes(FBGEN_FRAME_SEGMENT_CORE);
      frames.emplace_back(bytes.begin(), bytes.end());
    }
    return frames;
  }

  // What a decompression thread sends of a frame.
  BYTES sent(std::uint32_t frame) const {
    BYTES bytes(m_block->get_frame_size(frame));
    bytes.resize(m_block->get_frame_2d_segments(frame, bytes.data()));
    return bytes;
  }

  BYTES bit_map() const {
    BYTES map(engine().get_bbm_size(), 0xEE);
    EXPECT_EQ(engine().copy_BBM(map.data()), map.size());
    return map;
  }

  // From the bit map, row by row.
  std::vector<int> codes() const {
    const FBGEN_2D_LAYOUT& layout = engine().layout();
    const BYTES map = bit_map();
    std::vector<int> codes;
    for (std::uint32_t row = 0; row < layout.num_rows(); ++row) {
      for (std::uint32_t ip = 0; ip < layout.num_blocks(); ++ip) {
        const std::size_t nibble = layout.is_cram() ? 2 * row * layout.bbm_row_size() + ip : row;
        codes.push_back(map.at(nibble / 2) >> (nibble % 2 * 4) & 0xF);
      }
    }
    return codes;
  }

 private:
  FBGEN_DBLOCK* m_block;
};

inline BYTES libraries_of(const TEST_GENERATOR& gen) {
  BYTES bytes(gen->get_2d_libs_size());
  EXPECT_TRUE(gen->copy_2d_libs(bytes.data(), gen->get_2d_libs_size()));
  return bytes;
}

inline std::vector<std::uint32_t> library_offsets_of(const TEST_GENERATOR& gen) {
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t area = 0; area < gen->get_2d_ip_libs_count(); ++area) {
    offsets.push_back(gen->get_ip_offset(area));
  }
  return offsets;
}

// The hash of an instance, a bit at a time.
inline std::uint32_t slow_crc(const FRAMES& lines) {
  std::uint32_t crc = 0;
  for (const BYTES& line : lines) {
    for (const std::uint8_t byte : line) {
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc >> 1) ^ (((crc ^ (byte >> bit)) & 1) != 0 ? 0x88010000 : 0);
      }
    }
  }
  return crc;
}
