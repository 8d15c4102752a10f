// The memories of a sectored bitstream, in the order in which the stream sends them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fbgen_iblock.h"
#include "npcf_enums.h"

// The arrays of the parameter files whose sectors hold the memories. A device with a sector array is sectored.
inline constexpr std::string_view STREAM_SECTOR_ARRAY = "SECTOR_ARRAY";
inline constexpr std::string_view STREAM_IO_ARRAY = "IO_ARRAY";
inline constexpr std::string_view STREAM_HNOC_ARRAY = "HNOC_ARRAY";
inline constexpr std::string_view STREAM_CSSM_ARRAY = "CSSM_ARRAY";
inline constexpr std::string_view STREAM_AIB_ARRAY = "AIB_ARRAY";
inline constexpr std::string_view STREAM_UIB_ARRAY = "UIB_ARRAY";

// A memory that the sectors of an array of the parameter files hold: the block of each sector's generator that takes
// it, that block's type, the kind of data that the block takes, and the frame type whose manager reads that kind.
struct STREAM_MEMORY {
  const char* m_block;
  std::uint32_t m_block_type;
  FBGEN_BLOCK_DATA_TYPE m_kind;
  NPCF_FRAME_TYPE m_frame_type;
  std::string_view m_array;
  // CRAM and ERAM make a CORE sector's image: a region holds bits of them alone, so a partial bitstream sends no other
  // memory.
  bool m_image = false;
};

// In the order of the stream: each memory's codebook and groups follow those of the memory before it.
inline constexpr std::array STREAM_MEMORIES{
    STREAM_MEMORY{"CRAM", NPCF_BLOCK_CRAM, FBGEN_BLOCK_DATA_CRAM, NPCF_FRAME_OV_CRAM, STREAM_SECTOR_ARRAY, true},
    STREAM_MEMORY{"ERAM", NPCF_BLOCK_ERAM, FBGEN_BLOCK_DATA_ERAM, NPCF_FRAME_OV_ERAM, STREAM_SECTOR_ARRAY, true},
    STREAM_MEMORY{"BBUS", NPCF_BLOCK_BBUS, FBGEN_BLOCK_DATA_BBUS, NPCF_FRAME_OV_BBUS, STREAM_SECTOR_ARRAY},
    STREAM_MEMORY{"IO_CSR", NPCF_BLOCK_IO_CSR, FBGEN_BLOCK_DATA_CSR, NPCF_FRAME_OV_CSR, STREAM_IO_ARRAY},
    STREAM_MEMORY{"HNOC_DVMM", NPCF_BLOCK_HNOC_DVMM, FBGEN_BLOCK_DATA_HNOC, NPCF_FRAME_OV_HNOC_DVMM, STREAM_HNOC_ARRAY},
    STREAM_MEMORY{"HNOC_AXI4LITE", NPCF_BLOCK_HNOC_AXI4LITE, FBGEN_BLOCK_DATA_HNOC, NPCF_FRAME_OV_HNOC_AXI4LITE,
                  STREAM_HNOC_ARRAY},
    STREAM_MEMORY{"HIP_DVMM", NPCF_BLOCK_HIP_DVMM, FBGEN_BLOCK_DATA_DVMM, NPCF_FRAME_OV_HIP_DVMM, STREAM_CSSM_ARRAY},
    STREAM_MEMORY{"AIB_CSR", NPCF_BLOCK_AIB_CSR, FBGEN_BLOCK_DATA_CSR, NPCF_FRAME_OV_CSR, STREAM_AIB_ARRAY},
    STREAM_MEMORY{"UIB_CSR", NPCF_BLOCK_UIB_CSR, FBGEN_BLOCK_DATA_CSR, NPCF_FRAME_OV_UIB_CSR, STREAM_UIB_ARRAY},
    STREAM_MEMORY{"IO_AHB", NPCF_BLOCK_IO_AHB, FBGEN_BLOCK_DATA_IOAHB, NPCF_FRAME_OV_IO_AHB, STREAM_UIB_ARRAY},
};

// The firmware that the sector managers download, which the host reads from the device's files and not from a SOF.
// Its groups follow those of every memory of the SOF, which so keep their place in the stream. The block takes its
// files whatever the kind.
inline constexpr STREAM_MEMORY STREAM_SECTOR_FIRMWARE{"CNT_FW", NPCF_BLOCK_CNT_FW, FBGEN_BLOCK_DATA_MAX,
                                                      NPCF_FRAME_OV_FW_FILE, STREAM_SECTOR_ARRAY};

// The memory of the block type `block_type`, which must be one of STREAM_MEMORIES (an internal error otherwise).
const STREAM_MEMORY& stream_memory(std::uint32_t block_type);

// Its position in the stream: the memories before it send their groups first.
std::size_t stream_memory_position(std::uint32_t block_type);

// The memory that a block of the array `array` takes, if the stream sends one of its block type there; null otherwise.
const STREAM_MEMORY* stream_find_memory(std::string_view array, std::uint32_t block_type);
