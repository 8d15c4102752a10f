#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fbgen_mgr_param.h"

class FBGEN_DBLOCK;

// The kind of a column of a frame. Below OV_IP_TYPE_MAX are those of CRAM.
using FBGEN_OV_IP_TYPE = std::uint32_t;
inline constexpr FBGEN_OV_IP_TYPE OV_IP_TYPE_MAX = 15;
inline constexpr FBGEN_OV_IP_TYPE OV_IP_TYPE_ERAM = 16;
inline constexpr std::uint32_t OV_IP_TYPE_TOTAL_CNT = 17;
// The CRAM types below this have libraries, as has ERAM.
inline constexpr std::uint32_t OV_2D_MAX_IP_LIBS = 4;

constexpr bool fbgen_has_libs(FBGEN_OV_IP_TYPE type) { return type < OV_2D_MAX_IP_LIBS || type == OV_IP_TYPE_ERAM; }

// How the decompressor sees a data block: as rows of equally many frames, each frame cut into the same byte ranges, its
// IPs. One IP of one row is an instance, the unit that is predicted.
//
// It follows from the block's arguments and its generator's switches. Where those contradict each other or the
// decompressor, that is an internal error, and so is a type that does not exist.
class FBGEN_2D_LAYOUT {
 public:
  struct IP {
    FBGEN_OV_IP_TYPE type;
    std::uint32_t start;  // bytes
    std::uint32_t width;
  };

  FBGEN_2D_LAYOUT(const FBGEN_DBLOCK& block, bool cram);

  bool is_cram() const { return m_IsCram; }
  // The four-CNOC layout, which has a row history of its own.
  bool four_cnoc_row_history() const { return fbgen_layout_rules(m_Layout).four_cnoc_row_history; }

  std::uint32_t num_rows() const { return m_NumRows; }
  // Frames in a row.
  std::uint32_t ip_height() const { return m_IpHeight; }
  const std::vector<IP>& ips() const { return m_Ips; }
  // The IPs that the decompressor is told of. Only faulty data makes it differ from the length of ips().
  std::uint32_t num_blocks() const { return m_NumBlocks; }
  bool has_type(FBGEN_OV_IP_TYPE type) const;
  // The bytes of a frame that lie in IPs.
  std::uint32_t frame_bytes() const { return m_Ips.empty() ? 0 : m_Ips.back().start + m_Ips.back().width; }
  // Bytes of the bit map for each row; 0 in the ERAM form, where a row takes one nibble.
  std::uint32_t bbm_row_size() const { return m_BBMRowSize; }
  // The frames that a partial bitstream of whole rows sends together: a row of CRAM, the memory blocks across of ERAM.
  std::uint32_t whole_row_frames() const { return m_WholeRowFrames; }

  std::uint32_t get_ip_width(FBGEN_OV_IP_TYPE type) const;
  // A library has an instance's bytes frame by frame. This is the distance from one frame's to the next one's.
  std::uint32_t get_lib_width(FBGEN_OV_IP_TYPE type) const;
  std::size_t get_lib_size(FBGEN_OV_IP_TYPE type) const;

  // The row-history mode (1 or 2) that predicts a byte of an IP, or 0 for none.
  std::uint32_t get_row_lib_index(FBGEN_OV_IP_TYPE type, std::uint32_t byte) const;
  // How many frames back row history looks, and whether it predicts a frame of a row. For ERAM it looks into the row
  // before, which the first row lacks.
  std::uint32_t history_distance(FBGEN_OV_IP_TYPE type) const;
  bool has_history(FBGEN_OV_IP_TYPE type, std::uint32_t frame) const;

 private:
  void read_rows(const FBGEN_DBLOCK& block);
  void read_ip_sizes(const FBGEN_DBLOCK& block, bool doubled);
  void read_ips(const FBGEN_DBLOCK& block, std::uint32_t extra_ip_bit);
  void add_ip(FBGEN_OV_IP_TYPE type, std::uint32_t width);

  bool m_IsCram;
  FBGEN_LAYOUT m_Layout = FBGEN_LAYOUT::PLAIN;
  bool m_S4 = false;
  bool m_PadLibs = false;
  std::uint32_t m_NumRows = 0;
  std::uint32_t m_IpHeight = 0;
  std::uint32_t m_NumBlocks = 0;
  std::uint32_t m_BBMRowSize = 0;
  std::uint32_t m_WholeRowFrames = 0;
  std::array<std::uint32_t, OV_IP_TYPE_TOTAL_CNT> m_ip_widths{};  // bytes, in the form that is in use
  std::vector<IP> m_Ips;
};
