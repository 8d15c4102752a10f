// Where the converter finds each memory of the stream: the section of a SOF's sector that feeds it, and, for a memory
// of a CORE sector's image, the section of a region's PMSF that masks the region's bits of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "pof_section_type.h"
#include "stream_memories.h"

struct CONVERT_MEMORY_SECTIONS {
  std::uint32_t m_block_type;
  POF_SECTION_TYPE m_section;
  std::optional<POF_SECTION_TYPE> m_region_mask = std::nullopt;
};

// What the SOF calls the CFF section of an IO, AIB or UIB sector is its CSR chains; the hard NoC's DVMM2 and AXI4LITE
// sections are its two register buses; the DVMM2 section of an HSSI sector is its transceiver tile's registers, and the
// AHB section of a UIB sector its AHB bus.
inline constexpr std::array CONVERT_MEMORY_SECTIONS_OF{
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_CRAM, POF_SECTION_TYPE::CRAM, POF_SECTION_TYPE::CRAM_MASK},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_ERAM, POF_SECTION_TYPE::ERAM, POF_SECTION_TYPE::ERAM_MASK},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_BBUS, POF_SECTION_TYPE::BEADBUS},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_IO_CSR, POF_SECTION_TYPE::CFF},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_HNOC_DVMM, POF_SECTION_TYPE::DVMM2},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_HNOC_AXI4LITE, POF_SECTION_TYPE::AXI4LITE},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_HIP_DVMM, POF_SECTION_TYPE::DVMM2},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_AIB_CSR, POF_SECTION_TYPE::CFF},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_UIB_CSR, POF_SECTION_TYPE::CFF},
    CONVERT_MEMORY_SECTIONS{NPCF_BLOCK_IO_AHB, POF_SECTION_TYPE::AHB},
};

// The sections of a memory of the stream.
constexpr const CONVERT_MEMORY_SECTIONS& convert_sections_of(const STREAM_MEMORY& memory) {
  return *std::ranges::find(CONVERT_MEMORY_SECTIONS_OF, memory.m_block_type, &CONVERT_MEMORY_SECTIONS::m_block_type);
}

// Every memory of the stream has its sections, and a region masks exactly those of the image.
static_assert(std::ranges::all_of(STREAM_MEMORIES, [](const STREAM_MEMORY& memory) {
  return std::ranges::count(CONVERT_MEMORY_SECTIONS_OF, memory.m_block_type, &CONVERT_MEMORY_SECTIONS::m_block_type) ==
             1 &&
         convert_sections_of(memory).m_region_mask.has_value() == memory.m_image;
}));
