// What a manager needs of the sector that its block is in: the sector itself, its array and the headers of its packets.
#pragma once

#include <cstdint>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_mblock.h"
#include "blocks/fbgen_sblock.h"

// The sector of a block and that sector's array, whose get_parent() is the generator above. A block outside any sector
// is an internal error.
FBGEN_MBLOCK& fbgen_sector_of(const FBGEN_BLOCK& block);
FBGEN_EBLOCK& fbgen_array_of(const FBGEN_BLOCK& block);

// Lists a block's 2D engine with the generator above its sector. Without an engine or a sector it does nothing.
void fbgen_list_2d_engine(const FBGEN_DBLOCK& block);

// A write to a sector's controller. What the two lengths count is up to the target.
struct FBGEN_CNT_WRITE {
  std::uint32_t cnoc_length = 0;
  std::uint32_t operation = 0;
  std::uint32_t cnt_length = 0;
  std::uint32_t offset = 0;
  std::uint32_t areg = 0;
};

// The two headers in front of such a write: the CNOC header, which routes it to the sector, then the CNT header. They
// are laid out by a generator's static blocks CNOC_HEADER and CNT_HEADER.
class FBGEN_PACKET_HEADERS {
 public:
  FBGEN_PACKET_HEADERS() = default;
  explicit FBGEN_PACKET_HEADERS(const FBGEN_GEN& gen);

  // Whether the generator has both blocks. Everything below requires it.
  bool found() const { return m_cnoc_blk != nullptr && m_cnt_blk != nullptr; }

  FBGEN_SBLOCK* cnoc_block() const { return m_cnoc_blk; }
  FBGEN_SBLOCK* cnt_block() const { return m_cnt_blk; }
  // In bytes.
  std::uint32_t cnoc_size() const { return m_cnoc_blk->get_block_size(); }
  std::uint32_t cnt_size() const { return m_cnt_blk->get_block_size(); }
  std::uint32_t size() const { return cnoc_size() + cnt_size(); }

  // Writes their fields into the size() bytes at `dest`.
  void write(const FBGEN_MBLOCK& sector, const FBGEN_CNT_WRITE& packet, std::uint8_t* dest) const;

 private:
  FBGEN_SBLOCK* m_cnoc_blk = nullptr;
  FBGEN_SBLOCK* m_cnt_blk = nullptr;
};

// The packet headers of the generator above a block's sector, which the managers of the hard blocks and of the
// periphery write with. A block outside any sector, or a generator without them, is an internal error.
FBGEN_PACKET_HEADERS fbgen_array_headers(const FBGEN_BLOCK& block);
