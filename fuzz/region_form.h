// The form of the region target's inputs, which fuzz/region_seeds.cpp also writes. The first byte picks the layout
// (plain or four-CNOC), the prediction and the codebook; each further four bytes are a run: its first byte says
// whether it sets bits of a mask or flips bits of the SOF under it, and which mask of which CORE sector; the next two
// say where it starts, as a share of the mask; the last how long it is. A mask run is up to 256 steps, each a share of
// the mask, so that one run may cover several frames; a flip is up to 256 bits, so that it may change a single one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert_sof.h"
#include "pof_sys.h"

inline constexpr std::size_t FUZZ_RUN_BYTES = 4;
inline constexpr std::uint8_t FUZZ_RUN_FLIPS_SOF = 0x80;
inline constexpr std::uint8_t FUZZ_RUN_MASK_INDEX = 0x7F;
inline constexpr std::uint64_t FUZZ_STEPS_PER_MASK = 4096;
inline constexpr std::uint64_t FUZZ_START_SCALE = 1 << 16;
inline constexpr std::uint64_t FUZZ_MAX_RUN_UNITS = 256;

// A memory of a CORE sector that a region may hold, and its mask.
struct FUZZ_MEMORY {
  POF_SECTION_TYPE m_mask;
  POF_SECTION_TYPE m_bits;
};
inline constexpr std::array FUZZ_MEMORIES{FUZZ_MEMORY{POF_SECTION_TYPE::CRAM_MASK, POF_SECTION_TYPE::CRAM},
                                          FUZZ_MEMORY{POF_SECTION_TYPE::ERAM_MASK, POF_SECTION_TYPE::ERAM}};

// A mask of the PMSF, the PMSF's copy of the memory under it, and the SOF's memory.
struct FUZZ_MASKED {
  POF_ISECTION* m_mask;
  POF_ISECTION* m_bits;
  POF_ISECTION* m_sof_bits;

  // Of the mask, within the memories under it.
  std::uint64_t bits() const {
    return std::min(m_mask->get_type().get_num_bits(), m_sof_bits->get_type().get_num_bits());
  }
  std::uint64_t step() const { return std::max<std::uint64_t>(1, bits() / FUZZ_STEPS_PER_MASK); }
};

// The masks of the region's CORE sectors that the SOF has, in the order of the region's sectors, CRAM before ERAM.
inline std::vector<FUZZ_MASKED> fuzz_masks_of(POF_ISECTORS& region, const CONVERT_SOF& sof) {
  std::vector<FUZZ_MASKED> masks;
  for (int index = 0; index < region.get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = region.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    POF_ISECTIONS* sof_sector =
        id.get_type() == POF_SECTOR_TYPE::CORE
            ? sof.m_sectors->get_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type())
            : nullptr;
    for (const FUZZ_MEMORY& memory : FUZZ_MEMORIES) {
      POF_ISECTION* mask = sof_sector != nullptr ? sector.get_section(memory.m_mask) : nullptr;
      POF_ISECTION* bits = mask != nullptr ? sector.get_section(memory.m_bits) : nullptr;
      POF_ISECTION* sof_bits = bits != nullptr ? sof_sector->get_section(memory.m_bits) : nullptr;
      if (sof_bits != nullptr) {
        masks.push_back({mask, bits, sof_bits});
      }
    }
  }
  return masks;
}

// The bits [m_first, m_end) of one mask that a run covers.
struct FUZZ_RUN {
  const FUZZ_MASKED* m_masked;
  bool m_flips_sof;
  std::uint64_t m_first;
  std::uint64_t m_end;
};

inline std::uint64_t fuzz_run_first(const FUZZ_MASKED& masked, std::uint16_t start) {
  return start * masked.bits() / FUZZ_START_SCALE;
}

inline FUZZ_RUN fuzz_decode_run(const std::vector<FUZZ_MASKED>& masks, const std::uint8_t* run) {
  const FUZZ_MASKED& masked = masks[(run[0] & FUZZ_RUN_MASK_INDEX) % masks.size()];
  const bool flips_sof = (run[0] & FUZZ_RUN_FLIPS_SOF) != 0;
  const std::uint64_t first = fuzz_run_first(masked, static_cast<std::uint16_t>(run[1] | run[2] << 8));
  const std::uint64_t length = (std::uint64_t{run[3]} + 1) * (flips_sof ? 1 : masked.step());
  return {&masked, flips_sof, first, std::min(masked.bits(), first + length)};
}
