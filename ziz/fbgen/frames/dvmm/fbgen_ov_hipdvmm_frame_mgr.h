#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frames/dvmm/fbgen_dvmm2.h"
#include "frames/dvmm/fbgen_dvmm_frame_mgr.h"

namespace PB {
class BLOCKS_PROGRAMMING_SEQUENCE;
}

// A range of a hard IP's register space: [start_offset, end_offset) of the block's data.
using FBGEN_DVMM_RANGES = std::vector<FBGEN_DVMM_SEG_INFO>;

// Removes each skip from the one range that holds it, leaving the pieces before and after it (which may be empty),
// and sorts the result by start. A skip that lies in no range, or in several, is an internal error.
FBGEN_DVMM_RANGES fbgen_skip_addr_ranges(const FBGEN_DVMM_RANGES& ranges, const FBGEN_DVMM_RANGES& skips);

// The register image of a hard-IP tile, whose kind the host names by its tile type. The tiles of the newer kinds write
// it over the DVMM bus as DVMM2 packets: the ranges of the SOF's programming sequence, of the block's SOF_OFFSETS, or a
// built-in order; the others in plain frames, perhaps with a Fenra header, or as a list of addresses and values. A
// frame with the count of frames made closes the block, except on Fenra type 2 tiles.
//
// A block without data has no frames. Data that is not whole words, a sequence that does not fit the tile, ranges
// beyond the data and a frame size from the settings that leaves no room are input errors.
class FBGEN_OV_HIPDVMM_FRAME_MGR final : public FBGEN_DVMM_FRAME_MGR {
 private:
  struct SOF_SEGMENT {
    std::uint64_t start;
    std::uint64_t end;
  };

  std::span<const std::uint8_t> verify_user_data() const;
  std::vector<FBGEN_FRAME> make_frames() override;
  FBGEN_DVMM2_PACKER packer(const CFG_COUNT& frame_size_setting) const;
  // The segments of the SOF's register image, one a row of SOF_OFFSETS.
  std::vector<SOF_SEGMENT> sof_segments() const;

  // The orders of the DVMM2 tiles. Each answers the packets made.
  std::uint32_t create_dvmm2_frames(std::span<const std::uint8_t> data, FBGEN_DVMM2_PACKER& packer,
                                    std::vector<FBGEN_FRAME>& frames) const;
  std::uint32_t create_dvmm2_frames_frm_progseq(const PB::BLOCKS_PROGRAMMING_SEQUENCE& sequence,
                                                std::span<const std::uint8_t> data, std::uint32_t kind,
                                                FBGEN_DVMM2_PACKER& packer, std::vector<FBGEN_FRAME>& frames) const;
  std::uint32_t create_pxn_dvmm2_frames(std::span<const std::uint8_t> data, FBGEN_DVMM2_PACKER& packer,
                                        std::vector<FBGEN_FRAME>& frames) const;
  // Packs the parts of the ranges that lie in segments of the SOF.
  void generate_dvmm2_frames_from_addr_range(const FBGEN_DVMM_RANGES& ranges, std::span<const std::uint8_t> data,
                                             const std::vector<SOF_SEGMENT>& segments, FBGEN_DVMM2_PACKER& packer,
                                             std::vector<FBGEN_FRAME>& frames) const;

  // The tiles without DVMM2. Answers the frames made.
  std::uint32_t create_plain_frames(std::span<const std::uint8_t> data, std::vector<FBGEN_FRAME>& frames) const;
  FBGEN_FRAME create_plain_frame(std::span<const std::uint8_t> data, std::uint32_t frame, bool last) const;
};
