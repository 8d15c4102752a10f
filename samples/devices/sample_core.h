#pragma once

// The core fabric that all sample families share, in whatever geometry a device gives it.

#include <cstdint>
#include <string>
#include <vector>

#include "sample_device.h"

inline constexpr std::uint32_t SAMPLE_RAM_WORDS = 512;
inline constexpr std::uint32_t SAMPLE_RAM_WORD_BITS = 40;

// A memory that is made of rows of blocks.
struct SAMPLE_MEMORY_GEOMETRY {
  std::uint32_t m_num_rows = 0;  // the spare ones included; 0 when there is no such memory
  std::uint32_t m_frames_per_row = 0;
  std::uint32_t m_frame_bits = 0;
  std::vector<std::uint32_t> m_spare_rows;
  std::vector<std::uint32_t> m_data_registers;

  SAMPLE_SECTION make_section(SAMPLE_KIND kind) const;

  // The first frame of each row that is no spare.
  std::vector<std::uint32_t> get_usable_rows() const;
};

// The blocks need two usable CRAM rows of at least 4 frames of 80 bits, and chains of at least 16 bits.
struct SAMPLE_CORE_GEOMETRY {
  SAMPLE_MEMORY_GEOMETRY m_cram;
  SAMPLE_MEMORY_GEOMETRY m_eram;
  std::vector<std::uint32_t> m_bead_chains;
};

// An ERAM of `num_rows` rows of `num_columns` RAM blocks.
SAMPLE_MEMORY_GEOMETRY sample_eram_geometry(std::uint32_t num_rows, std::uint32_t num_columns,
                                            std::vector<std::uint32_t> spare_rows = {});

void sample_add_core_block_types(SAMPLE_DEVICE& device);

SAMPLE_SECTOR_TYPE& sample_add_core_sector_type(SAMPLE_DEVICE& device, const std::string& name,
                                                const SAMPLE_CORE_GEOMETRY& geometry);

// Adds a CORE sector, and makes its clock spine the lender of its two taps.
void sample_add_core_sector(SAMPLE_DEVICE& device, int x0, int x1, const std::string& sector_type,
                            const std::string& uid_prefix);

// "x1y0_"
std::string sample_core_uid_prefix(int x0, int x1);
