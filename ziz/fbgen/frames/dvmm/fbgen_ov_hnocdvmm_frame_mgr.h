#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames/dvmm/fbgen_dvmm2.h"
#include "frames/dvmm/fbgen_dvmm_frame_mgr.h"

namespace PB {
class BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS;
}

// The registers of a hard NoC at the top or bottom edge of the device, on its DVMM bus (frame type 22) or its AXI4-Lite
// bus (frame type 24). The SOF's programming sequence says which registers of each NoC section are written, a table of
// the edge's sections where each lies on the bus, and the block's data what is written. They go out as DVMM2 packets.
//
// The data is the whole register space, in 32-bit words. A block without data has no frames. Data of another size, a
// sequence that lacks a section or a range beyond the data are input errors.
class FBGEN_OV_HNOCDVMM_FRAME_MGR final : public FBGEN_DVMM_FRAME_MGR {
 private:
  // The data, or none. A size that is not whole words is an input error.
  std::span<const std::uint8_t> verify_user_data() const;
  // The section of a NoC section on the block's bus, and where its data starts in the block's, in words.
  const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& get_pro_seq_info(const std::string& name, bool bottom,
                                                                         std::uint32_t& base) const;
  std::vector<FBGEN_DVMM_SEG_INFO> segments(std::uint64_t data_bytes) const;
  std::vector<FBGEN_FRAME> make_frames() override;
};
